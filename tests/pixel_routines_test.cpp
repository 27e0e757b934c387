/*
 * Checks the exact output of white balance, posterize, pencil sketch, prism and colour counting on
 * pictures built in memory. Tables of cases send single pixels or short rows through an effect and
 * compare the result with values worked out by hand. The sketch and the prism are also run on
 * large random pictures and compared with a plain calculation made here from the same input, which
 * shows errors that appear only when work is carried along rows or split into bands. The tests
 * share no state, and the random pictures take fixed seeds.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <random>

#include "imaging/routines/AutoWhiteBalance.h"
#include "imaging/routines/PencilSketch.h"
#include "imaging/routines/Posterize.h"
#include "imaging/routines/PrismScreen.h"
#include "imaging/routines/UniqueColors.h"
#include "support/PictureFixtures.h"

namespace {

using fixtures::filled;

// Lays the pixels left to right in a picture one row high. ARGB32 is not premultiplied, so
// setPixel stores each value as given, alpha included.
QImage row(std::initializer_list<QRgb> pixels) {
    QImage image(int(pixels.size()), 1, QImage::Format_ARGB32);
    int x = 0;
    for (QRgb p : pixels) image.setPixel(x++, 0, p);
    return image;
}

QImage randomPicture(int w, int h, unsigned seed) {
    return fixtures::randomPicture(w, h, false, seed);
}

}  // namespace

// --- Auto white balance ---

struct AwbCase {
    const char* name;
    std::vector<QRgb> in;
    // Acts as the power 1 / gamma on the 0 to 1 range: a balanced grey of 116.7 at gamma 2 gives
    // 255 * sqrt(116.7 / 255) = 172.5, expected as 172.
    double gamma;
    // Added to each channel before the clamp to 0..255: white plus 60 stays 255, white minus 100
    // is 155.
    int offset;
    std::vector<QRgb> out;
};

// Each channel is scaled so that its mean meets the mean of all three. In "two pixels" the channel
// means are 105, 85 and 65 and their mean is 85, so red 200 becomes 200 * 85 / 105 = 161.9. The
// expected 161 shows that fractions are cut, not rounded.
TEST(AutoWhiteBalance, GreyWorldGammaOffsetAndClamps) {
    const AwbCase cases[] = {
        {"single colour", {qRgb(200, 100, 50)}, 1.0, 0, {qRgb(116, 116, 116)}},
        {"gamma 2", {qRgb(200, 100, 50)}, 2.0, 0, {qRgb(172, 172, 172)}},
        {"two pixels",
         {qRgb(10, 20, 30), qRgb(200, 150, 100)},
         1.0,
         0,
         {qRgb(8, 20, 39), qRgb(161, 150, 130)}},
        {"white clamps high", {qRgb(255, 255, 255)}, 1.0, 60, {qRgb(255, 255, 255)}},
        {"white darkened", {qRgb(255, 255, 255)}, 1.0, -100, {qRgb(155, 155, 155)}},
        // A channel that is 0 everywhere keeps scale 1 instead of dividing by 0.
        {"no blue",
         {qRgb(100, 50, 0), qRgb(50, 100, 0)},
         1.0,
         0,
         {qRgb(66, 33, 0), qRgb(33, 66, 0)}},
        {"black with offset", {qRgb(0, 0, 0)}, 1.0, 20, {qRgb(20, 20, 20)}},
        {"black", {qRgb(0, 0, 0)}, 1.0, 0, {qRgb(0, 0, 0)}},
    };
    for (const AwbCase& c : cases) {
        QImage in(int(c.in.size()), 1, QImage::Format_ARGB32);
        for (size_t i = 0; i < c.in.size(); ++i) in.setPixel(int(i), 0, c.in[i]);
        const QImage out = imaging::awb::apply(in, {c.gamma, c.offset});
        for (size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(out.pixel(int(i), 0), c.out[i]) << c.name << " pixel " << i;
    }
}

// --- Posterize ---

TEST(Posterize, StepsRoundingAndClamp) {
    // The step is 255 / (level - 1) in whole numbers: 255 / 2 gives 127 at level 3, and 255 / 128
    // gives 1 at level 129, from where on colours pass unchanged.
    EXPECT_EQ(imaging::posterize::stepFor(2), 255);
    EXPECT_EQ(imaging::posterize::stepFor(3), 127);
    EXPECT_EQ(imaging::posterize::stepFor(16), 17);
    EXPECT_EQ(imaging::posterize::stepFor(128), 2);
    EXPECT_EQ(imaging::posterize::stepFor(129), 1);
    struct Case {
        int level;
        QRgb in, out;
    } cases[] = {
        {2, qRgb(127, 128, 255), qRgb(0, 255, 255)},
        {3, qRgb(255, 63, 64), qRgb(254, 0, 127)},
        {4, qRgb(42, 43, 200), qRgb(0, 85, 170)},
        // Steps that overshoot 255 (260 at level 20, 256 at 128) stay white.
        {20, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {128, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {200, qRgb(1, 128, 254), qRgb(1, 128, 254)},
    };
    // A channel goes to the nearest multiple of the step. At level 4 the step is 85, so 42 falls
    // to 0, 43 rises to 85 and 200 becomes 170. At level 3 white ends at 2 * 127 = 254, not 255.
    for (const Case& c : cases) {
        const QImage out = imaging::posterize::apply(row({c.in}), c.level);
        EXPECT_EQ(out.pixel(0, 0), c.out) << "level " << c.level;
    }
    // Transparency is lost: every pixel comes out opaque.
    const QImage out = imaging::posterize::apply(filled(2, 2, qRgba(10, 20, 30, 0)), 256);
    // Level 256 has step 1, so the colour itself is kept and alpha is the one thing that can
    // differ.
    EXPECT_EQ(out.pixel(1, 1), qRgb(10, 20, 30));
}

// --- Pencil sketch ---

TEST(PencilSketch, DodgeAndRadius) {
    using imaging::pencil::dodge;
    EXPECT_EQ(dodge(100, 155), 255);
    // The arguments are the grey value and the blurred negative: 100 * 255 / (255 - 100) = 164.5,
    // cut to 164.
    EXPECT_EQ(dodge(100, 100), 164);
    // A blurred value of 255 would make the divisor 0; the result has to be white instead.
    EXPECT_EQ(dodge(37, 255), 255);
    EXPECT_EQ(dodge(0, 200), 0);
    // The radius depends on the picture's width and changes between 800 and 801, so both sides of
    // the limit are checked.
    EXPECT_EQ(imaging::pencil::blurRadiusFor(800), 5);
    EXPECT_EQ(imaging::pencil::blurRadiusFor(801), 8);
}

TEST(PencilSketch, BlendWhiteLimitWeightsAndClamp) {
    struct Case {
        QRgb drawing, colour;
        double weight;
        QRgb out;
    } cases[] = {
        {qRgb(246, 246, 246), qRgb(0, 0, 0), 6.0, qRgb(255, 255, 255)},
        {qRgb(245, 246, 246), qRgb(0, 0, 0), 1.5, qRgb(0, 0, 0)},  // mean 245: blended
        {qRgb(60, 60, 60), qRgb(50, 50, 50), 1.5, qRgb(67, 67, 67)},
        {qRgb(10, 10, 10), qRgb(50, 50, 50), 1.5, qRgb(69, 69, 69)},
        {qRgb(30, 30, 30), qRgb(50, 50, 50), 1.5, qRgb(69, 69, 69)},
        // 1030, 478 and -14 before the clamp.
        {qRgb(100, 100, 100), qRgb(200, 100, 50), 6.0, qRgb(255, 255, 0)},
    };
    // With colour 50 and weight 1.5, drawings of 10 and 30 both give 69 while 60 gives 67, so a
    // lighter drawing value does not mean a lighter result until its mean passes 245 and the pixel
    // turns white.
    for (const Case& c : cases) {
        const QImage out =
            imaging::pencil::blendWithColor(row({c.drawing}), row({c.colour}), c.weight);
        EXPECT_EQ(out.pixel(0, 0), c.out) << std::hex << c.drawing << " over " << c.colour;
    }
}

// In a flat area the blurred negative is 255 - grey, so the dodge is grey * 255 / grey = 255,
// whatever the colour. Near an edge the blur mixes in the other side and the quotient changes.
TEST(PencilSketch, FlatAreasWhiteEdgesDark) {
    QImage picture = filled(60, 40, qRgb(200, 120, 40));
    QPainter(&picture).fillRect(30, 0, 30, 40, QColor(20, 20, 20));
    const QImage drawing = imaging::pencil::sketch(picture);
    ASSERT_EQ(drawing.size(), picture.size());
    EXPECT_EQ(drawing.pixel(5, 20), qRgb(255, 255, 255));
    EXPECT_EQ(drawing.pixel(55, 20), qRgb(255, 255, 255));
    // Column 30 is the first dark one. Its negative is 235, but the blur pulls that down towards
    // the lower negative of the lighter side, so the divisor grows well past the grey value 20 and
    // the result turns dark.
    EXPECT_LT(qRed(drawing.pixel(30, 20)), 128);  // the dark side of the edge
    const QRgb p = drawing.pixel(30, 20);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
}

TEST(PencilSketch, RowPipelineEqualsWholePlanes) {
    // The drawing is made row by row with a ring of blurred rows; it must equal
    // the dodge of whole planes, at both radii, for pictures lower than the blur
    // and for one large enough to be made in bands of rows at once.
    for (QSize size : {QSize(97, 61), QSize(805, 23), QSize(40, 3), QSize(1700, 1300)}) {
        const QImage picture = randomPicture(size.width(), size.height(), 11);
        const int w = size.width(), h = size.height();
        std::vector<uint8_t> grey(size_t(w) * h), negative(grey.size()), blurred(grey.size());
        imaging::pencil::greyPlane(picture, grey.data());
        // The blur runs on the negative, so this plane has to be complete before the call below.
        for (size_t i = 0; i < grey.size(); ++i) negative[i] = uint8_t(255 - grey[i]);
        imaging::pencil::gaussianBlurPlane(negative.data(), blurred.data(), w, h,
                                           imaging::pencil::blurRadiusFor(w));
        const QImage drawing = imaging::pencil::sketch(picture);
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = imaging::pencil::dodge(grey[y * w + x], blurred[y * w + x]);
                // Differences are counted so that a failure gives one line for each size instead
                // of one for each pixel.
                mismatches += drawing.pixel(x, y) != qRgb(v, v, v);
            }
        EXPECT_EQ(mismatches, 0) << w << "x" << h;
        // Colouring in one call must match sketching first and blending afterwards, so a change to
        // either path has to be made in both.
        EXPECT_EQ(imaging::pencil::applyColor(picture, 4.2),
                  imaging::pencil::blendWithColor(drawing, picture, 4.2));
    }
}

TEST(PencilSketch, GaussianBlurKeepsFlatPlanesAndMass) {
    std::vector<uint8_t> in(50 * 30, 77), out(in.size());
    imaging::pencil::gaussianBlurPlane(in.data(), out.data(), 50, 30, 8);
    for (uint8_t v : out) ASSERT_EQ(v, 77);
    // One bright dot spreads symmetrically and keeps its total (within rounding).
    std::fill(in.begin(), in.end(), 0);
    // The dot sits at column 25, row 15, away from the borders, so the blur of radius 5 has room
    // on each side.
    in[15 * 50 + 25] = 255;
    imaging::pencil::gaussianBlurPlane(in.data(), out.data(), 50, 30, 5);
    EXPECT_EQ(out[15 * 50 + 22], out[15 * 50 + 28]);
    EXPECT_EQ(out[12 * 50 + 25], out[18 * 50 + 25]);
    int total = 0;
    for (uint8_t v : out) total += v;
    // Every output byte is rounded on its own and those errors add up over the whole spot, hence
    // the wide margin.
    EXPECT_NEAR(total, 255, 40);
}

// --- Prism screen effect ---

TEST(PrismScreen, WavesOnSinglePixels) {
    struct Case {
        int x, y;
        QRgb in, out;
    } cases[] = {
        {30, 40, qRgb(200, 100, 50), qRgb(181, 41, 26)},
        {10, 10, qRgb(255, 255, 255), qRgb(157, 223, 214)},
        {15, 0, qRgb(200, 255, 10), qRgb(168, 0, 0)},
        {0, 7, qRgb(255, 255, 255),
         qRgb(0, 0, 0) | (uint32_t(std::abs(int(std::cos(0.35) * 255)) % 255) << 8)},
        {33, 21, qRgb(0, 0, 0), qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        // The picture is just large enough to hold the tested position, since the waves depend on
        // x and y. The other pixels get a different colour, so reading a neighbour by mistake
        // would show.
        QImage picture = filled(c.x + 2, c.y + 2, qRgb(9, 9, 9));
        picture.setPixel(c.x, c.y, c.in);
        // For x 30, y 40 and red 200: sin(30 / 15) * 200 = 181.9, cut to 181. Green is cos(2) *
        // 100 = -41.6, cut towards zero and made positive, 41.
        EXPECT_EQ(imaging::prism::apply(picture).pixel(c.x, c.y), c.out) << c.x << "," << c.y;
    }
}

TEST(PrismScreen, MatchesTheDirectFormulaEverywhere) {
    // The blue wave is advanced along each row; it must agree with the formula,
    // also when bands of rows are made at once.
    const QImage picture = randomPicture(1700, 1300, 7);
    const QImage out = imaging::prism::apply(picture);
    int mismatches = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            // The remainder by 255 turns a full 255 into 0: at y = 0 the cosine is 1, so green 255
            // comes out black.
            auto wave = [](double v) { return int(std::abs(int64_t(v) % 255)); };
            const QRgb want =
                qRgb(wave(std::sin(x / 15.0) * qRed(p)), wave(std::cos(y / 20.0) * qGreen(p)),
                     wave(std::sin(double(x * y) / 100.0) * qBlue(p)));
            mismatches += out.pixel(x, y) != want;
        }
    EXPECT_EQ(mismatches, 0);
}

// --- Unique colours ---

TEST(UniqueColors, AlphaIgnoredAndEveryColourOnce) {
    QImage picture = filled(4, 4, qRgba(10, 20, 30, 255));
    picture.setPixel(1, 1, qRgba(10, 20, 30, 0));
    picture.setPixel(2, 2, qRgba(10, 20, 30, 128));
    EXPECT_EQ(imaging::countUniqueColors(picture), 1);
    EXPECT_EQ(imaging::countUniqueColors(filled(1, 1, qRgb(0, 0, 0))), 1);

    QImage ramp(256, 256, QImage::Format_ARGB32);
    // Red and green alone make each of the 65536 pixels different; blue alternates like a
    // chessboard.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) ramp.setPixel(x, y, qRgb(x, y, (x + y) & 1 ? 255 : 0));
    ramp.setPixel(0, 0, qRgb(255, 255, 255));  // white, black at (0,0) lost
    // The total stays the same because white is new here: the pixel at (255, 255) has an even sum
    // and so blue 0.
    EXPECT_EQ(imaging::countUniqueColors(ramp), 256 * 256);
    // Equals the pixels on a grid of every 16th column and row. No two of them share a colour, so
    // 16 * 16 remain.
    EXPECT_EQ(imaging::countUniqueColors(ramp, 16), 16 * 16);
}
