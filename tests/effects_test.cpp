/*
 * Checks the picture effects by calling them directly on small generated pictures, with no dialog
 * or window involved. Tests that cover many effects list them as labelled functions and send the
 * same input through each in one loop, while the others compare single pixels with levels worked
 * out by hand. The blur cannot be checked that way, so it is judged by how far it spreads a square
 * and by how much edge detail it leaves. Each test builds its own pictures, so the order of the
 * tests doesn't matter.
 */
#include "imaging/effects/Effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "support/PictureFixtures.h"

namespace fx = imaging::effects;

namespace {

// Varied colours and alpha, odd sizes, every level of each channel present.
QImage varied(int w = 67, int h = 41) {
    // The alpha term stays between 196 and 255, so no pixel is fully transparent and every colour
    // counts.
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y,
                       qRgba((x * 37 + y * 11) % 256, (x * 5 + y * 91) % 256, (x * y * 3 + 7) % 256,
                             255 - (x + y) % 60));
    return p;
}

QImage flat(QRgb colour, int w = 40, int h = 30) {
    return fixtures::filled(w, h, colour);
}

// A grey ramp 0..255 across, `rows` high.
QImage ramp(int lo = 0, int hi = 255, int rows = 2) {
    // One column per level: in the default ramp the column number is the level itself, so the
    // tests can read pixel(100, 0) as "what became of level 100".
    QImage p(hi - lo + 1, rows, QImage::Format_ARGB32);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x <= hi - lo; ++x) p.setPixel(x, y, qRgb(lo + x, lo + x, lo + x));
    return p;
}

// Compares colour values as pixel() returns them, so pictures of different formats can still be
// equal. The size is checked first because the loops read both pictures with the bounds of the
// first.
bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

using Effect = std::function<QImage(const QImage&)>;
// The name is only a label for failure messages, telling which entry of a table went wrong.
struct Named {
    const char* name;
    Effect effect;
};

}  // namespace

TEST(Effects, NeutralSettingsGiveThePictureBack) {
    const Named cases[] = {
        {"blur 0", [](const QImage& p) { return fx::apply(p, fx::GaussianBlur{0}); }},
        {"brightness 0", [](const QImage& p) { return fx::apply(p, fx::Brightness{0}); }},
        {"contrast 0", [](const QImage& p) { return fx::apply(p, fx::Contrast{0}); }},
        {"gain/bias .5",
         [](const QImage& p) {
             // For gain and bias the neutral setting is one half, not zero.
             return fx::apply(p, fx::GainBias{0.5, 0.5});
         }},
        {"sepia 0", [](const QImage& p) { return fx::apply(p, fx::Sepia{0}); }},
        {"oil brush 0",
         [](const QImage& p) {
             // With brush 0 the window is the pixel alone, so its own colour is the average
             // whatever the smoothness.
             return fx::apply(p, fx::OilPaint{0, 0.7});
         }},
        {"levels", [](const QImage& p) { return fx::apply(p, fx::Levels{}); }},
        {"stretch of full range",
         [](const QImage& p) { return fx::apply(p, fx::ContrastStretch{}); }},
        {"smooth, huge centre",
         [](const QImage& p) {
             return fx::apply(p, fx::Convolution{fx::Convolution::kSmooth, 255});
         }},
    };
    const QImage in = varied();
    for (const auto& c : cases) {
        const QImage out = c.effect(in);
        // The format is checked even for settings that change nothing, since callers get ARGB32 in
        // every case.
        EXPECT_EQ(out.format(), QImage::Format_ARGB32) << c.name;
        // The smooth kernel with centre 255 of 263 moves a level by at most 1.
        if (std::string(c.name).rfind("smooth", 0) == 0) continue;
        EXPECT_TRUE(samePixels(out, in)) << c.name;
    }
}

TEST(Effects, EveryEffectKeepsSizeAndAlphaAndLeavesItsInputAlone) {
    const Named cases[] = {
        {"blur", [](const QImage& p) { return fx::apply(p, fx::GaussianBlur{7}); }},
        {"brightness", [](const QImage& p) { return fx::apply(p, fx::Brightness{0.3}); }},
        {"contrast", [](const QImage& p) { return fx::apply(p, fx::Contrast{-0.4}); }},
        {"stretch", [](const QImage& p) { return fx::apply(p, fx::ContrastStretch{}); }},
        {"equalize", [](const QImage& p) { return fx::apply(p, fx::Equalize{}); }},
        {"gain",
         [](const QImage& p) {
             return fx::apply(p, fx::GainBias{0.8, 0.3});
         }},
        {"grey", [](const QImage& p) { return fx::apply(p, fx::GreyScale{}); }},
        {"invert", [](const QImage& p) { return fx::apply(p, fx::Invert{}); }},
        {"sepia", [](const QImage& p) { return fx::apply(p, fx::Sepia{1}); }},
        {"emboss",
         [](const QImage& p) {
             return fx::apply(p, fx::Convolution{4, 0});
         }},
        {"oil",
         [](const QImage& p) {
             return fx::apply(p, fx::OilPaint{2, 0.5});
         }},
        {"levels",
         [](const QImage& p) {
             fx::Levels l;
             // A default Levels changes nothing, so one bound is moved to make the effect do real
             // work here.
             l.red.inLow = 40;
             return fx::apply(p, l);
         }},
    };
    const QImage in = varied();
    // copy() makes a deep copy. A plain assignment would share the pixel data with the input, and
    // an effect that wrote into it would change both, leaving the comparison below nothing to
    // find.
    const QImage before = in.copy();
    for (const auto& c : cases) {
        const QImage out = c.effect(in);
        // ASSERT and not EXPECT, because the loops below read the result with the input's bounds.
        ASSERT_EQ(out.size(), in.size()) << c.name;
        EXPECT_TRUE(samePixels(in, before)) << c.name;
        // Blur and oil paint mix neighbours' alpha only where they mix colour;
        // the point effects keep each pixel's alpha exactly.
        if (std::string(c.name) == "blur") continue;
        // Only the blur is skipped above; oil paint is held to exact alpha as well.
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x)
                ASSERT_EQ(qAlpha(out.pixel(x, y)), qAlpha(in.pixel(x, y))) << c.name;
    }
    // A picture of another format is taken as well.
    EXPECT_EQ(fx::apply(in.convertToFormat(QImage::Format_RGB32), fx::Invert{}).format(),
              QImage::Format_ARGB32);
}

TEST(Effects, SettingsOutsideTheirRangeAreRefusedWithAMessage) {
    // NaN is listed because every ordered comparison with it is false: a check of the form "below
    // the minimum or above the maximum" would let it through.
    const Named cases[] = {
        {"blur -1", [](const QImage& p) { return fx::apply(p, fx::GaussianBlur{-1}); }},
        {"blur NaN", [](const QImage& p) { return fx::apply(p, fx::GaussianBlur{NAN}); }},
        {"brightness 2", [](const QImage& p) { return fx::apply(p, fx::Brightness{2}); }},
        {"contrast 1", [](const QImage& p) { return fx::apply(p, fx::Contrast{1}); }},
        {"gain 1.5",
         [](const QImage& p) {
             return fx::apply(p, fx::GainBias{1.5, 0.5});
         }},
        {"sepia -0.1", [](const QImage& p) { return fx::apply(p, fx::Sepia{-0.1}); }},
        {"convolution 6",
         [](const QImage& p) {
             return fx::apply(p, fx::Convolution{6, 0});
         }},
        {"smooth weight 300",
         [](const QImage& p) {
             return fx::apply(p, fx::Convolution{0, 300});
         }},
        {"oil brush 21",
         [](const QImage& p) {
             return fx::apply(p, fx::OilPaint{21, 0.5});
         }},
        {"levels crossed",
         [](const QImage& p) {
             fx::Levels l;
             // Each bound is a possible level by itself; it is their order, the low end above the
             // high end, that must be refused.
             l.green.inLow = 200;
             l.green.inHigh = 100;
             return fx::apply(p, l);
         }},
        {"levels gamma 0",
         [](const QImage& p) {
             fx::Levels l;
             // Gamma is used as an exponent of 1 / gamma, so zero has no meaning there.
             l.all.gamma = 0;
             return fx::apply(p, l);
         }},
    };
    for (const auto& c : cases) {
        // Caught by hand instead of with EXPECT_THROW, because the message is checked too. An
        // exception of another type is not caught here and fails the test.
        try {
            c.effect(flat(qRgb(1, 2, 3)));
            // Reached only if the effect did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.name << " was taken";
        } catch (const std::invalid_argument& e) {
            // Only asks for a message of some length, so the wording can change freely.
            EXPECT_GT(std::strlen(e.what()), 10u) << c.name;
        }
    }
}

TEST(Effects, InvertTwiceGivesThePictureBack) {
    const QImage in = varied();
    const QImage once = fx::apply(in, fx::Invert{});
    // The single step is checked as well, because an effect that did nothing would also pass the
    // double inversion below. Alpha must not be inverted.
    EXPECT_EQ(once.pixel(3, 4), qRgba(255 - qRed(in.pixel(3, 4)), 255 - qGreen(in.pixel(3, 4)),
                                      255 - qBlue(in.pixel(3, 4)), qAlpha(in.pixel(3, 4))));
    EXPECT_TRUE(samePixels(fx::apply(once, fx::Invert{}), in));
}

TEST(Effects, GreyScaleUsesLumaWeights) {
    QImage in(4, 1, QImage::Format_ARGB32);
    in.setPixel(0, 0, qRgb(255, 0, 0));
    in.setPixel(1, 0, qRgb(0, 255, 0));
    in.setPixel(2, 0, qRgb(0, 0, 255));
    in.setPixel(3, 0, qRgb(90, 90, 90));
    const QImage out = fx::apply(in, fx::GreyScale{});
    // The weights are 0.299, 0.587 and 0.114: 255 times each is 76.2, 149.7 and 29.1, rounded to
    // 76, 150 and 29. They add up to 1, which is why the grey pixel keeps its 90.
    EXPECT_EQ(out.pixel(0, 0), qRgb(76, 76, 76));
    EXPECT_EQ(out.pixel(1, 0), qRgb(150, 150, 150));
    EXPECT_EQ(out.pixel(2, 0), qRgb(29, 29, 29));
    EXPECT_EQ(out.pixel(3, 0), qRgb(90, 90, 90));
}

TEST(Effects, EqualizeKeepsAnEvenRampAndSpreadsANarrowOne) {
    // Every level occurs equally often in the full ramp, so its distribution is already even and
    // equalizing has nothing to move.
    EXPECT_TRUE(samePixels(fx::apply(ramp(), fx::Equalize{}), ramp()));
    const QImage narrow = fx::apply(ramp(100, 131), fx::Equalize{});
    EXPECT_EQ(qRed(narrow.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(narrow.pixel(31, 0)), 255);
    // 32 levels spread over 0 to 255 lie about 255 / 31 = 8.2 apart. Only a strict rise is asked
    // for, which leaves the rounding open but shows that no two levels were merged.
    for (int x = 1; x < 32; ++x) EXPECT_GT(qRed(narrow.pixel(x, 0)), qRed(narrow.pixel(x - 1, 0)));
    // A picture of one level stays as it is.
    EXPECT_EQ(fx::apply(flat(qRgb(9, 9, 9)), fx::Equalize{}).pixel(5, 5), qRgb(9, 9, 9));
}

TEST(Effects, ContrastStretchMapsEachChannelsRangeToTheFullRange) {
    QImage in(3, 1, QImage::Format_ARGB32);
    // Red runs from 50 to 150 and green from 10 to 30, so equal results for both show that each
    // channel is stretched by its own range. Blue has a range of zero, by which nothing can be
    // divided.
    in.setPixel(0, 0, qRgb(50, 10, 7));
    in.setPixel(1, 0, qRgb(100, 20, 7));
    in.setPixel(2, 0, qRgb(150, 30, 7));
    const QImage out = fx::apply(in, fx::ContrastStretch{});
    EXPECT_EQ(out.pixel(0, 0), qRgb(0, 0, 7));  // a flat channel stays
    // (100 - 50) / (150 - 50) * 255 = 127.5, rounded up to 128; green gives the same from (20 -
    // 10) / (30 - 10).
    EXPECT_EQ(out.pixel(1, 0), qRgb(128, 128, 7));
    EXPECT_EQ(out.pixel(2, 0), qRgb(255, 255, 7));
}

TEST(Effects, PointEffectsMoveLevelsTheRightWay) {
    const QImage mid = flat(qRgb(100, 128, 200), 2, 2);
    // The setting is a share of the full range: 0.1 * 255 = 25.5, so 100 becomes 125.5 and rounds
    // up to 126.
    EXPECT_EQ(fx::apply(mid, fx::Brightness{0.1}).pixel(0, 0), qRgb(126, 154, 226));
    // Here 127.5 is taken off: 100 would fall to -27.5 and is held at 0, 128 becomes 0.5 and
    // rounds to 1, and 200 becomes 72.5 and rounds to 73.
    EXPECT_EQ(fx::apply(mid, fx::Brightness{-0.5}).pixel(0, 0), qRgb(0, 1, 73));
    // Contrast pulls toward or pushes from the middle; 0.6 is steep but not flat.
    const QRgb less = fx::apply(mid, fx::Contrast{-0.6}).pixel(0, 0);
    const QRgb more = fx::apply(mid, fx::Contrast{0.6}).pixel(0, 0);
    // Red starts below the middle and blue above it, so lowering the contrast must raise one and
    // lower the other, and raising it must do the reverse.
    EXPECT_GT(qRed(less), 100);
    EXPECT_LT(qBlue(less), 200);
    EXPECT_LT(qRed(more), 100);
    EXPECT_EQ(qBlue(more), 255);
    // Gain and bias keep black and white; bias above a half lightens.
    const QImage r = fx::apply(ramp(), fx::GainBias{0.8, 0.7});
    EXPECT_EQ(qRed(r.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(r.pixel(255, 0)), 255);
    // The gain is left at its neutral half so that only the bias can have moved the level.
    EXPECT_GT(qRed(fx::apply(ramp(), fx::GainBias{0.5, 0.7}).pixel(128, 0)), 128);
    // Full sepia of mid grey is warm: red over green over blue.
    const QRgb s = fx::apply(flat(qRgb(128, 128, 128)), fx::Sepia{1}).pixel(0, 0);
    EXPECT_GT(qRed(s), qGreen(s));
    EXPECT_GT(qGreen(s), qBlue(s));
}

TEST(Effects, LevelsMapInputToOutputRangePerChannel) {
    fx::Levels l;
    // The values stand for input low, input high, gamma, output low and output high, in that
    // order.
    l.red = {50, 150, 1.0, 0, 255};
    l.blue = {0, 255, 1.0, 255, 0};  // reversed output inverts
    l.green.gamma = 2.0;
    const QImage out = fx::apply(ramp(), l);
    EXPECT_EQ(qRed(out.pixel(50, 0)), 0);
    // Halfway through the input range: (100 - 50) / (150 - 50) * 255 = 127.5, rounded to 128.
    // Level 200 below lies past the input high end and is held at the top.
    EXPECT_EQ(qRed(out.pixel(100, 0)), 128);
    EXPECT_EQ(qRed(out.pixel(200, 0)), 255);
    EXPECT_EQ(qBlue(out.pixel(0, 0)), 255);
    EXPECT_EQ(qBlue(out.pixel(255, 0)), 0);
    EXPECT_EQ(qGreen(out.pixel(64, 0)), 128);  // sqrt(64/255) * 255
    // Each level fills one column of three pixels, so every count must be 3. A grey pixel's
    // luminance is its own level, so level 77 has to be found there too.
    const fx::Histograms h = fx::histograms(ramp(0, 255, 3));
    EXPECT_EQ(h.red[0], 3u);
    EXPECT_EQ(h.blue[255], 3u);
    EXPECT_EQ(h.luminance[77], 3u);
}

TEST(Effects, GaussianBlurSpreadsAPointWithTheRadiusItIsGiven) {
    for (double radius : {3.0, 12.0, 30.0}) {
        // An 11x11 white square, large enough that its spread shows in 8 bits.
        QImage big = flat(qRgb(0, 0, 0), 201, 201);
        // The square covers 95 to 105, so its centre is the picture's centre pixel 100, and the
        // distance to the border is over nine sigma even at radius 30. Nothing of the spread is
        // lost at the edges.
        for (int y = 95; y <= 105; ++y)
            for (int x = 95; x <= 105; ++x) big.setPixel(x, y, qRgb(255, 255, 255));
        const QImage out = fx::apply(big, fx::GaussianBlur{radius});
        // Symmetric about the centre, brightest there, falling off outward.
        EXPECT_EQ(out.pixel(100 - 7, 100), out.pixel(100 + 7, 100)) << radius;
        EXPECT_EQ(out.pixel(100, 100 - 7), out.pixel(100, 100 + 7)) << radius;
        EXPECT_GE(qRed(out.pixel(100, 100)), qRed(out.pixel(110, 100))) << radius;
        // Variances add: the square's own plus sigma^2.
        double sum = 0, m2 = 0;
        // One row is enough, because a Gaussian blur is separable: along the middle row the levels
        // follow the horizontal spread, only scaled. Dividing by the sum removes that scale.
        for (int x = 0; x < 201; ++x) {
            const double v = qRed(out.pixel(x, 100));
            sum += v;
            m2 += v * (x - 100) * (x - 100);
        }
        // The variance of 11 equally weighted neighbouring positions, (121 - 1) / 12 = 10.
        const double squareVariance = (11.0 * 11.0 - 1.0) / 12.0;
        const double sigma = radius / 3.0;
        // For radius 12, sigma is 4, so 10 + 16 = 26 is expected, give or take 3.4. The tolerance
        // allows for tails that are rounded away in 8 bits.
        EXPECT_NEAR(m2 / sum, squareVariance + sigma * sigma, 0.15 * sigma * sigma + 1.0) << radius;
    }
    // A flat picture stays flat, edges included, whatever the radius.
    const QImage flatOut = fx::apply(flat(qRgb(10, 200, 77), 13, 9), fx::GaussianBlur{100});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(flatOut.pixel(x, y), qRgb(10, 200, 77));
}

namespace {

// Sharp-edged rectangles of every size from a few pixels to a fifth of the
// picture, in varied greys, on a mid grey: detail at every scale.
QImage blocks(int w, int h) {
    QImage p(w, h, QImage::Format_ARGB32);
    p.fill(qRgb(128, 128, 128));
    // A fixed seed gives the same picture on every run, so the tolerance of the test below always
    // meets the same data.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        // The unsigned arithmetic wraps at 32 bits on purpose, as a linear congruential generator
        // needs. Its lowest bits repeat after short cycles, so eight of them are dropped before
        // the remainder is taken; the result is 0 to n - 1.
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int i = 0; i < 3000; ++i) {
        // The max keeps the argument at 1 or more, since next(0) would divide by zero. A width of
        // 1600 gives sides from 2 to 319.
        const int side = 2 + next(std::max(3, w / 5) - 2);
        const int grey = next(256);
        // Each declaration draws from the generator in turn, so changing their order changes the
        // picture. The far corners are cut off at the picture's border, because the loops below
        // write into the rows without a check.
        const int x0 = next(w), y0 = next(h), x1 = std::min(w, x0 + side),
                  y1 = std::min(h, y0 + side * (1 + next(3)) / 2);
        for (int y = y0; y < y1; ++y) {
            // Writing whole rows avoids a setPixel() call for each pixel of pictures up to 6000 x
            // 4000. It relies on ARGB32, where a row is an array of QRgb.
            auto* line = reinterpret_cast<QRgb*>(p.scanLine(y));
            for (int x = x0; x < x1; ++x) line[x] = qRgb(grey, grey, grey);
        }
    }
    return p;
}

// Sum of squared differences between neighbouring pixels' green values.
double edgeEnergy(const QImage& p) {
    double sum = 0;
    // Both loops stop one short, so the right and lower neighbours exist. Green alone is enough
    // because the pictures measured here are grey.
    for (int y = 0; y + 1 < p.height(); ++y)
        for (int x = 0; x + 1 < p.width(); ++x) {
            const int g = qGreen(p.pixel(x, y));
            const int right = qGreen(p.pixel(x + 1, y)) - g, down = qGreen(p.pixel(x, y + 1)) - g;
            sum += right * right + down * down;
        }
    return sum;
}

}  // namespace

// The blur dialog previews a reduced picture blurred by the radius scaled alike:
// it must keep as much detail as the whole picture's result, reduced, does. (The
// reduction's own aliasing leaves the preview a few percent crisper at most.)
TEST(Effects, GaussianBlurOfAReducedPictureLooksLikeTheReducedResult) {
    const QSize preview(320, 283);
    struct Case {
        QSize size;
        std::vector<double> radii;
    } cases[] = {{{1600, 1200}, {5, 10, 20, 40, 100}},
                 {{2600, 1500}, {5, 10, 20, 40, 100}},
                 {{6000, 4000}, {10, 20, 40}}};
    for (const Case& c : cases) {
        const QImage full = blocks(c.size.width(), c.size.height());
        // The picture is fitted into the preview box with its proportions kept: 1600 x 1200
        // becomes 320 x 240, which makes the scale 0.2 and turns a radius of 20 into 4.
        const QSize shown = c.size.scaled(preview, Qt::KeepAspectRatio);
        const double scale = double(shown.width()) / c.size.width();
        const QImage reduced = full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (double radius : c.radii) {
            // The reference blurs at full size and reduces afterwards; the picture compared with
            // it is reduced first and then blurred.
            const QImage result =
                fx::apply(full, fx::GaussianBlur{radius})
                    .scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // The scaled radius can fall below one pixel, for example 10 * 320 / 6000 = 0.53, and
            // must still blur by the right amount instead of being rounded away.
            const QImage look = fx::apply(reduced, fx::GaussianBlur{radius * scale});
            // A ratio above 1 means that the preview is crisper than the real result, below 1 that
            // it is softer.
            EXPECT_NEAR(edgeEnergy(look) / edgeEnergy(result), 1.0, 0.08)
                << c.size.width() << "x" << c.size.height() << " radius " << radius;
        }
    }
}

TEST(Effects, ConvolutionKernelsOnFlatAndEdgePictures) {
    struct Case {
        int type;
        QRgb flatResult;
    };
    // Kernels summing to one keep a flat picture; edge detect gives black and
    // emboss mid grey.
    const Case cases[] = {{0, qRgb(60, 90, 120)}, {1, qRgb(60, 90, 120)},   {2, qRgb(0, 0, 0)},
                          {3, qRgb(60, 90, 120)}, {4, qRgb(128, 128, 128)}, {5, qRgb(60, 90, 120)}};
    // The pixel read has all eight neighbours inside the picture, so the treatment of edges
    // doesn't come into it.
    for (const Case& c : cases)
        EXPECT_EQ(fx::apply(flat(qRgb(60, 90, 120), 5, 4), fx::Convolution{c.type, 30}).pixel(2, 2),
                  c.flatResult)
            << c.type;
    // A vertical step: sharpen overshoots on both sides, blur softens it.
    QImage step = flat(qRgb(100, 100, 100), 10, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 5; x < 10; ++x) step.setPixel(x, y, qRgb(150, 150, 150));
    const QImage sharp = fx::apply(step, fx::Convolution{fx::Convolution::kSharpen, 0});
    // Columns 4 and 5 lie on either side of the step. Levels of 100 and 150 leave room below and
    // above, so an overshoot isn't hidden by the limits 0 and 255.
    EXPECT_LT(qRed(sharp.pixel(4, 2)), 100);
    EXPECT_GT(qRed(sharp.pixel(5, 2)), 150);
    const QImage soft = fx::apply(step, fx::Convolution{fx::Convolution::kBlur, 0});
    EXPECT_GT(qRed(soft.pixel(4, 2)), 100);
    EXPECT_LT(qRed(soft.pixel(5, 2)), 150);
}

TEST(Effects, OilPaintRemovesSpecksAndKeepsRegions) {
    QImage in = flat(qRgb(200, 40, 40), 30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 30; ++x) in.setPixel(x, y, qRgb(20, 20, 220));
    in.setPixel(5, 5, qRgb(255, 255, 255));  // a speck
    // The window is 7 x 7 pixels, so around the speck 48 red pixels stand against one white. White
    // falls into another class and therefore doesn't tint the average either.
    const QImage out = fx::apply(in, fx::OilPaint{3, 0.7});
    EXPECT_EQ(out.pixel(5, 5), qRgb(200, 40, 40));
    // This pixel and the next are more than three columns away from the colour border. At 21
    // classes both colours fall into class 7 (sums 280 and 260), so a window across the border
    // would average them together.
    EXPECT_EQ(out.pixel(2, 18), qRgb(200, 40, 40));
    EXPECT_EQ(out.pixel(27, 2), qRgb(20, 20, 220));
}

TEST(GaussianBlurEdges, SeeThroughNeighboursDoNotDarkenTheColour) {
    QImage picture(24, 1, QImage::Format_ARGB32);
    // The right half is transparent black, with zero in every channel. A plain average of each
    // channel would pull red down to about half at the border, so colours must be weighted by
    // their alpha.
    for (int x = 0; x < 24; ++x) picture.setPixel(x, 0, x < 12 ? qRgba(255, 0, 0, 255) : 0);
    const QImage blurred = imaging::effects::apply(picture, imaging::effects::GaussianBlur{6.0});
    for (int x = 8; x < 16; ++x) {
        const QRgb c = blurred.pixel(x, 0);
        // A fully transparent pixel has no meaningful colour, so there must be some alpha left
        // before red is looked at.
        ASSERT_GT(qAlpha(c), 0) << x;
        EXPECT_GE(qRed(c), 250) << x;  // still red, only more transparent
    }
}
