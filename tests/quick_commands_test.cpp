// The cheap commands in our own code against GraphicsMagick's operation on the
// same picture: every pixel equal, over pictures of odd sizes, with and without
// transparency, grey, and one with every pair of extreme channel levels.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "imaging/MagickBridge.h"
#include "imaging/QuickCommands.h"
#include "imaging/effects/Effects.h"
#include "support/PictureFixtures.h"

using fixtures::randomPicture;

namespace {

// Every (max, min) pair of levels in red and green, blue in between: the whole
// range of the lightness rounding.
QImage everyLevelPair() {
    QImage p(256, 256, QImage::Format_ARGB32);
    // Since blue is the mean of x and y, red and green are the largest and smallest channels.
    // Alpha varies too: x = 200, y = 100 gives blue 150 and alpha 255 - 172 = 83, and it is 255
    // only on the diagonal.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) p.setPixel(x, y, qRgba(x, y, (x + y) / 2, 255 - (x ^ y)));
    return p;
}

// Single rows, columns and pixels exercise the loop ends. The grey entry comes in as Grayscale8,
// yet the commands must still hand back ARGB32.
std::vector<std::pair<const char*, QImage>> pictures() {
    return {
        {"odd opaque", randomPicture(67, 41, false, 1)},
        {"odd with alpha", randomPicture(45, 71, true, 2)},
        {"one pixel", randomPicture(1, 1, true, 3)},
        {"one row", randomPicture(133, 1, false, 4)},
        {"one column", randomPicture(1, 129, true, 5)},
        {"grey", fixtures::pattern(70, 66).convertToFormat(QImage::Format_Grayscale8)},
        {"every level pair", everyLevelPair()},
    };
}

using Ours = std::function<QImage(const QImage&)>;
using Theirs = std::function<void(Magick::Image&)>;

// One operation in both forms: `ours` returns a new picture, while `theirs` changes the Magick
// image in place.
struct Command {
    const char* name;
    Ours ours;
    Theirs theirs;
};

TEST(QuickCommands, PixelsAreGraphicsMagicksForEveryPicture) {
    // Quarter turns count clockwise, like the degrees given to `rotate`. `modulate` takes
    // percentages of brightness, saturation and hue, so 100, 0, 100 drops only the saturation.
    const Command commands[] = {
        {"vertical flip", imaging::flipVertical, [](Magick::Image& i) { i.flip(); }},
        {"horizontal flip", imaging::flipHorizontal, [](Magick::Image& i) { i.flop(); }},
        {"rotate 90", [](const QImage& p) { return imaging::rotateQuarterTurns(p, 1); },
         [](Magick::Image& i) { i.rotate(90); }},
        {"rotate 180", [](const QImage& p) { return imaging::rotateQuarterTurns(p, 2); },
         [](Magick::Image& i) { i.rotate(180); }},
        {"rotate 270", [](const QImage& p) { return imaging::rotateQuarterTurns(p, 3); },
         [](Magick::Image& i) { i.rotate(270); }},
        {"negative",
         [](const QImage& p) { return imaging::effects::apply(p, imaging::effects::Invert{}); },
         [](Magick::Image& i) { i.negate(false); }},
        {"grey scale", imaging::greyByLightness,
         [](Magick::Image& i) { i.modulate(100.0, 0.0, 100.0); }},
    };
    for (const auto& [pictureName, picture] : pictures()) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) + " on " + pictureName);
            const QImage expected = imaging::withMagick(picture, command.theirs);
            const QImage ours = command.ours(picture);
            // A wrong size ends the whole test here. A quarter turn of 67 x 41 has to come out as
            // 41 x 67.
            ASSERT_EQ(ours.size(), expected.size());
            // QImage's equality also fails on differing formats, so this tells a wrong format from
            // wrong pixels.
            EXPECT_EQ(ours.format(), QImage::Format_ARGB32);
            EXPECT_TRUE(ours == expected);
        }
    }
}

TEST(QuickCommands, LargePictureTurnsAcrossTilesAndThreads) {
    // Both sides are odd, 1024 + 7 and 512 + 5, so tiles with an even side leave a partial one at
    // the edges.
    const QImage picture = randomPicture(1031, 517, true, 9);
    for (int turns : {1, 3}) {
        const QImage expected =
            imaging::withMagick(picture, [turns](Magick::Image& i) { i.rotate(90.0 * turns); });
        EXPECT_TRUE(imaging::rotateQuarterTurns(picture, turns) == expected) << turns;
    }
    // Turns wrap round at four.
    EXPECT_TRUE(imaging::rotateQuarterTurns(picture, 4) == picture);
    // In C++ -1 % 4 is -1, so a plain remainder would not bring this count to 3.
    EXPECT_TRUE(imaging::rotateQuarterTurns(picture, -1) ==
                imaging::rotateQuarterTurns(picture, 3));
}

}  // namespace

namespace {

TEST(QuickCommands, FrameIsGraphicsMagicksForEveryBevelAndColour) {
    struct Frame {
        int width, inner, outer;
        QRgb colour;
    };
    // In each entry inner + outer is at most the width; where they are equal, no flat band remains
    // between the bevels.
    const Frame kFrames[] = {{1, 0, 0, qRgb(10, 200, 30)},   {6, 2, 3, qRgb(0, 0, 0)},
                             {7, 3, 4, qRgb(255, 255, 255)}, {9, 0, 4, qRgb(128, 64, 250)},
                             {5, 5, 0, qRgb(1, 254, 77)},    {12, 2, 2, qRgb(200, 100, 50)}};
    std::vector<Frame> frames(std::begin(kFrames), std::end(kFrames));
    // Blue meets every level as well, because 7 is odd: v = 37 gives 259 & 255 = 3.
    for (int v = 0; v < 256; ++v)  // every level in each channel, for the shades' rounding
        frames.push_back({2, 1, 1, qRgb(v, 255 - v, (v * 7) & 255)});
    // Kept small, as each is framed 6 + 256 = 262 times.
    const std::pair<const char*, QImage> pictures[] = {
        {"odd opaque", randomPicture(13, 7, false, 1)},
        {"with alpha", randomPicture(6, 11, true, 2)},
        {"one pixel", randomPicture(1, 1, false, 3)},
    };
    for (const auto& [name, picture] : pictures)
        for (const Frame& f : frames) {
            SCOPED_TRACE(testing::Message()
                         << name << " width " << f.width << " inner " << f.inner << " outer "
                         << f.outer << " colour " << std::hex << f.colour);
            const QImage expected = imaging::withMagick(picture, [&](Magick::Image& i) {
                // The matte colour must be set before `frame`, which paints with it. ColorRGB
                // takes channels from 0 to 1, hence the division.
                i.matteColor(Magick::ColorRGB(qRed(f.colour) / 255.0, qGreen(f.colour) / 255.0,
                                              qBlue(f.colour) / 255.0));
                i.frame(unsigned(f.width), unsigned(f.width), f.inner, f.outer);
            });
            const QImage ours = imaging::addFrame(picture, f.width, f.inner, f.outer, f.colour);
            // The loops below read both pictures at the same coordinates, so they may only run
            // when the sizes agree.
            ASSERT_EQ(ours.size(), expected.size());
            // Counts every differing pixel but reports the first three: ten wrong pixels give
            // three messages and a final count of 10.
            int wrong = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x)
                    if (ours.pixel(x, y) != expected.pixel(x, y) && wrong++ < 3)
                        ADD_FAILURE() << "at " << x << "," << y << " ours " << std::hex
                                      << ours.pixel(x, y) << " theirs " << expected.pixel(x, y);
            EXPECT_EQ(wrong, 0);
        }
}

}  // namespace
