// Scaling pictures down for pages and PDF files.
#include <gtest/gtest.h>

#include <vector>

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

// The one-pass copy: each pixel the mean of what it covers, pixels cut by its
// edges by their share, see-through ones by their opacity.
TEST(PictureDownscale, TheOnePassCopyAveragesWhatEachPixelCovers) {
    struct Case {
        const char* what;
        QImage picture;
        QSize size;
        std::vector<QRgb> expected;  // row by row, straight colours
    };
    const auto row = [](const std::vector<QRgb>& pixels) {
        QImage picture(int(pixels.size()), 1, QImage::Format_ARGB32);
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, 0, pixels[size_t(x)]);
        return picture;
    };
    QImage blocks(6, 4, QImage::Format_RGB32);  // 3 x 2 blocks of one value each, but one pixel
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) blocks.setPixel(x, y, qRgb(x < 3 ? 30 : 90, y < 2 ? 60 : 0, 0));
    blocks.setPixel(5, 3, qRgb(90, 60, 0));
    const Case cases[] = {
        {"whole blocks",
         blocks,
         {2, 2},
         {qRgb(30, 60, 0), qRgb(90, 60, 0), qRgb(30, 0, 0), qRgb(90, 10, 0)}},
        {"a pixel cut in two",
         row({qRgb(0, 0, 0), qRgb(100, 0, 0), qRgb(200, 0, 50), qRgb(250, 0, 0), qRgb(250, 0, 0)}),
         {2, 1},
         {qRgb(80, 0, 10), qRgb(240, 0, 10)}},
        {"half see-through beside opaque",
         row({qRgb(0, 0, 255), qRgba(255, 0, 0, 128)}),
         {1, 1},
         {qRgba(85, 0, 170, 192)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage copy = averageDownTo(c.picture, c.size);
        ASSERT_EQ(copy.size(), c.size);
        const QImage straight = copy.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                const QRgb got = straight.pixel(x, y);
                const QRgb want = c.expected[size_t(y * c.size.width() + x)];
                SCOPED_TRACE(testing::Message() << x << "," << y);
                EXPECT_NEAR(qRed(got), qRed(want), 1);
                EXPECT_NEAR(qGreen(got), qGreen(want), 1);
                EXPECT_NEAR(qBlue(got), qBlue(want), 1);
                EXPECT_NEAR(qAlpha(got), qAlpha(want), 1);
            }
    }
}
