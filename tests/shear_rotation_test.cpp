/*
 * Checks the shear rotation against GraphicsMagick, which serves as the reference. A computed
 * opaque pattern is turned by both, and the results are compared in size and then channel by
 * channel, with one level of tolerance. The free rotation operation is held to a stricter rule,
 * exact equality, and the last test covers the refusal of an oversized turn.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "imaging/MagickBridge.h"
#include "imaging/ShearRotation.h"
#include "imaging/operations/FreeRotation.h"

namespace {

// Neighbouring pixels differ strongly, so a shift of even one pixel shows as a large channel
// difference. qRgb sets alpha to 255, which keeps the picture opaque.
QImage textured(int w, int h) {
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y,
                       qRgb((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (x ^ y) * 5 % 256));
    return p;
}

QImage magickRotation(const QImage& picture, double degrees) {
    return imaging::withMagick(picture, [&](Magick::Image& image) {
        // Must stay the same white that the test passes to rotateByShears, or the corners
        // uncovered by the turn would differ.
        image.backgroundColor(Magick::ColorRGB(1.0, 1.0, 1.0));
        image.rotate(degrees);
    });
}

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

}  // namespace

TEST(ShearRotation, MatchesGraphicsMagickWithinOneLevel) {
    // Each quarter-turn part, both shear directions, whole and fractional steps.
    const QSize sizes[] = {{37, 23}, {9, 90}, {201, 150}, {1, 1}};
    const double angles[] = {-300, -180, -135, -90, -46, -37, -1, 0, 1, 30, 45, 89, 91, 179, 270};
    for (const QSize size : sizes) {
        const QImage picture = textured(size.width(), size.height());
        for (const double degrees : angles) {
            const QImage ours = imaging::rotateByShears(picture, degrees, qRgb(255, 255, 255));
            const QImage theirs = magickRotation(picture, degrees);
            const std::string where = std::to_string(size.width()) + "x" +
                                      std::to_string(size.height()) + " by " +
                                      std::to_string(degrees);
            // Stops the test on a mismatch, because largestDifference takes its bounds from the
            // first picture and reads the second at the same coordinates.
            ASSERT_EQ(ours.size(), theirs.size()) << where;
            EXPECT_LE(largestDifference(ours, theirs), 1) << where;
        }
    }
}

TEST(ShearRotation, TheFreeRotationIsGraphicsMagicksOwnForEveryPicture) {
    namespace ops = imaging::operations;
    QImage see = textured(40, 30);
    for (const int degrees : {-37, 30}) {
        const QImage byMagick =
            imaging::withMagick(see, [&](Magick::Image& image) { image.rotate(degrees); });
        EXPECT_EQ(ops::apply(see, ops::FreeRotation{degrees}), byMagick) << degrees;
    }
    // One translucent pixel among 1200 is enough to make the picture no longer opaque.
    see.setPixel(3, 3, qRgba(10, 20, 30, 128));  // transparency: GraphicsMagick's own turn
    const QImage byMagick =
        imaging::withMagick(see, [&](Magick::Image& image) { image.rotate(30); });
    EXPECT_EQ(ops::apply(see, ops::FreeRotation{30}), byMagick);
}

TEST(ShearRotation, RefusesATurnLargerThanGraphicsMagickWouldMake) {
    // 20000 x 10000 turned by 45 degrees needs some 460 million working pixels.
    const QImage huge(20000, 10000, QImage::Format_ARGB32);
    // QImage is null when its allocation fails, here about 800 million bytes at four a pixel. The
    // pixels stay unset, since only the size matters.
    if (huge.isNull()) GTEST_SKIP() << "no memory for the picture itself";
    EXPECT_THROW(imaging::rotateByShears(huge, 45, qRgb(255, 255, 255)), std::runtime_error);
}
