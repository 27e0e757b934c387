// Scaling pictures down for pages and PDF files.
#include <gtest/gtest.h>

#include "imaging/PictureDownscale.h"

TEST(PictureDownscale, HalvingAveragesEachBlock) {
    // Odd sizes: the last row and column are dropped; wide enough for the vector path and its tail.
    QImage picture(23, 5, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 40, (x + y) % 2 ? 200 : 0));
    const QImage half = halvePicture(picture);
    ASSERT_EQ(half.size(), QSize(11, 2));
    EXPECT_EQ(half.format(), QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 11; ++x) {
            const QRgb p = half.pixel(x, y);
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_NEAR(qRed(p), (4 * x + 1) * 5, 1);  // mean of 20x and 20x+10
            EXPECT_NEAR(qGreen(p), (4 * y + 1) * 20, 1);
            EXPECT_NEAR(qBlue(p), 100, 1);  // checkerboard of 0 and 200
        }
}

TEST(PictureDownscale, FitsTheLimitAndKeepsSeeThroughEdgesClean) {
    // Opaque red left of x = 201, fully transparent (black) right of it.
    QImage picture(800, 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 201; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));

    const QImage small = downscaleToFit(picture, QSize(200, 200));
    ASSERT_EQ(small.size(), QSize(200, 10));
    const QImage straight = small.convertToFormat(QImage::Format_ARGB32);
    // Where the edge blends, the colour stays red and only the alpha falls.
    for (int x = 48; x <= 51; ++x) {
        const QRgb p = straight.pixel(x, 5);
        if (qAlpha(p) > 0) {
            EXPECT_GT(qRed(p), 240) << x;
        }
    }
    EXPECT_EQ(qAlpha(straight.pixel(10, 5)), 255);
    EXPECT_EQ(qAlpha(straight.pixel(150, 5)), 0);

    // A picture that already fits comes back untouched.
    EXPECT_EQ(downscaleToFit(picture, QSize(800, 40)).cacheKey(), picture.cacheKey());
}
