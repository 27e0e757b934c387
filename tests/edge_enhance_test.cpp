// Edge enhancement in our own code against GraphicsMagick's edge on the same
// pictures, for each radius the commands use and a fractional one.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <random>

#include "imaging/EdgeEnhance.h"
#include "imaging/MagickBridge.h"
#include "support/PictureFixtures.h"

using fixtures::randomPicture;

namespace {

// Both results start from the same QImage, one through GraphicsMagick's edge and one through
// edgeEnhance, and must match exactly, without tolerance.
TEST(EdgeEnhance, PixelsAreGraphicsMagicksForEveryRadius) {
    const std::pair<const char*, QImage> pictures[] = {
        {"odd opaque", randomPicture(67, 41, false, 1)},
        {"with alpha", randomPicture(45, 71, true, 2)},
        {"smooth with a translucent band", fixtures::pattern(40, 33, true)},
        {"grey", fixtures::pattern(70, 66).convertToFormat(QImage::Format_Grayscale8)},
        {"just the neighbourhood", randomPicture(7, 7, true, 3)},
        {"large, across threads", randomPicture(1100, 700, true, 4)},
    };
    for (const auto& [name, picture] : pictures)
        for (double radius : {1.0, 2.0, 3.0, 0.4, 2.5}) {
            // The neighbourhood is 2 * ceil(radius) + 1 pixels wide: 3 for radius 0.4, and 7 for
            // both 2.5 and 3, which the 7 x 7 picture just meets. A picture narrower than this
            // would make edgeEnhance throw.
            if (picture.width() < 2 * std::ceil(radius) + 1) continue;
            SCOPED_TRACE(testing::Message() << name << " radius " << radius);
            const QImage expected =
                imaging::withMagick(picture, [radius](Magick::Image& i) { i.edge(radius); });
            const QImage ours = imaging::edgeEnhance(picture, radius);
            ASSERT_EQ(ours.size(), expected.size());
            EXPECT_EQ(ours.format(), QImage::Format_ARGB32);
            EXPECT_TRUE(ours == expected);
        }
}

TEST(EdgeEnhance, APictureSmallerThanTheNeighbourhoodIsRefused) {
    // Width decides here: radius 2 needs 5 columns and the picture has 4, though its 9 rows would
    // do. Radius 1 needs 3 and fits.
    const QImage picture = randomPicture(4, 9, false, 5);
    EXPECT_THROW(imaging::edgeEnhance(picture, 2), std::runtime_error);
    EXPECT_NO_THROW(imaging::edgeEnhance(picture, 1));
}

}  // namespace
