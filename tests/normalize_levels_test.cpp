// Normalize and Bitone in our own code against GraphicsMagick on the same
// pictures: every pixel equal. The pictures aim at the black and white point
// search: 0.1 % of the pixels exactly at a bound or one more, a single level,
// a channel without contrast, alpha, odd and tiny sizes.
#include <Magick++.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "imaging/MagickBridge.h"
#include "imaging/NormalizeLevels.h"
#include "imaging/effects/Effects.h"
#include "imaging/operations/Bitone.h"
#include "support/PictureFixtures.h"

namespace {

using Pixel = std::function<QRgb(int x, int y, std::mt19937& random)>;

// One generator, seeded alike on each run, feeds the pixels row by row, so a picture depends on
// the visiting order and on how many numbers each pixel draws. Swapping the loops or adding a draw
// changes every later pixel.
QImage makePicture(int w, int h, const Pixel& pixel, unsigned seed = 1) {
    std::mt19937 random(seed);
    // ARGB32 is not premultiplied, so a pixel with alpha 0 keeps its colour and still counts as
    // data in the comparison.
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.setPixel(x, y, pixel(x, y, random));
    return p;
}

// Both ends can occur: between(r, 200, 201) gives two levels. The standard leaves the
// distribution's algorithm open, so the pictures may differ from one standard library to another.
// Both sides of a comparison still get the same picture.
int between(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// 50 x 40 pixels: 0.1 % is two. Pixel i of the first `count` gets `level`.
int outlier(int x, int y, int count, int level, int otherwise) {
    // The row length 50 is fixed here, so this fits only pictures 50 pixels wide. With count 3 the
    // pixels (0,0), (1,0) and (2,0) get the level.
    return y * 50 + x < count ? level : otherwise;
}

// The pictures are built anew at each call, and the name ends up in the trace of a failing test. A
// case added here also enters the threshold tests below, where the adaptive one skips pictures
// wider than 100 pixels.
std::vector<std::pair<const char*, QImage>> pictures() {
    return {
        {"noise", makePicture(67, 41, [](int, int, std::mt19937& r) { return r() | 0xFF000000u; })},
        {"noise with alpha",
         makePicture(45, 71, [](int, int, std::mt19937& r) { return QRgb(r()); })},
        {"narrow levels", makePicture(51, 39,
                                      [](int, int, std::mt19937& r) {
                                          // C++ does not fix the order in which arguments are
                                          // evaluated, so the compiler decides which channel draws
                                          // first. Nothing here relies on it: each channel has its
                                          // own narrow range wherever its number comes from.
                                          return qRgb(between(r, 100, 108), between(r, 30, 33),
                                                      between(r, 200, 201));
                                      })},
        {"flat", makePicture(9, 7, [](int, int, std::mt19937&) { return qRgb(0, 255, 128); })},
        {"flat colour, alpha spread", makePicture(13, 5,
                                                  [](int, int, std::mt19937& r) {
                                                      // The colour is the same in each pixel and only
                                                      // alpha varies, so no colour channel has any
                                                      // contrast to stretch.
                                                      return qRgba(40, 50, 60, between(r, 90, 160));
                                                  })},
        {"one translucent pixel", makePicture(11, 6,
                                              [](int x, int y, std::mt19937&) {
                                                  // x + y is 0 only in the top-left corner, which gets
                                                  // alpha 200. Red and green both end at 200, as 10 *
                                                  // 20 and 5 * 40, so neither leaves the byte range.
                                                  return qRgba(x * 20, y * 40, 7,
                                                               x + y ? 255 : 200);
                                              })},
        {"grey", fixtures::pattern(70, 66).convertToFormat(QImage::Format_Grayscale8)},
        {"one pixel", makePicture(1, 1, [](int, int, std::mt19937&) { return qRgb(10, 20, 30); })},
        {"one pixel with alpha",
         makePicture(1, 1, [](int, int, std::mt19937&) { return qRgba(10, 20, 30, 99); })},
        {"two levels", makePicture(7, 3,
                                   [](int x, int, std::mt19937&) {
                                       // Red differs by a single level, while green and blue span
                                       // the full range in opposite directions. Seven columns make
                                       // four even and three odd, so the levels hold 12 and 9
                                       // pixels.
                                       return x % 2 ? qRgb(101, 0, 255) : qRgb(100, 255, 0);
                                   })},
        // Red: exactly 0.1 % at each end, skipped; green: one more, kept;
        // blue: exactly 0.1 % just inside the ends.
        {"outliers at the threshold",
         makePicture(50, 40,
                     [](int x, int y, std::mt19937& r) {
                         // Drawn for each pixel, outlier or not, and shared by the three channels.
                         // The range 60 to 180 keeps clear of the end levels, so their counts stay
                         // exact.
                         const int mid = between(r, 60, 180);
                         // Index counted from the end: 0 for pixel (49,39), since 1999 - 1999 = 0.
                         const int last = 50 * 40 - 1 - (y * 50 + x);
                         // The first `count` pixels get `dark` and the last `count` get `light`.
                         // With count 3 those are pixels 0 to 2 and 1997 to 1999.
                         const auto end = [&](int count, int dark, int light) {
                             return outlier(x, y, count, dark, last < count ? light : mid);
                         };
                         return qRgb(end(2, 0, 255), end(3, 0, 255), end(2, 5, 250));
                     })},
        // One level holds all but three pixels: no contrast within the
        // threshold, so the search is repeated without it (in every channel,
        // as red decides).
        {"a spike and three strays",
         makePicture(50, 40,
                     [](int x, int y, std::mt19937& r) {
                         const int i = y * 50 + x;
                         // 1997 pixels share level 100, and 0, 30 and 255 hold one each. Below the
                         // spike lie two pixels, exactly 0.1 %, and above it one.
                         const int red = i == 0 ? 0 : i == 1 ? 30 : i == 2 ? 255 : 100;
                         return qRgb(red, between(r, 90, 110), i == 7 ? 0 : 200);
                     })},
        {"red without contrast", makePicture(50, 40,
                                             [](int x, int y, std::mt19937& r) {
                                                 // Red is 77 everywhere. Green has a single 255, less
                                                 // than the two pixels that make 0.1 %, above a band
                                                 // of 90 to 110.
                                                 return qRgb(
                                                     77, outlier(x, y, 1, 255, between(r, 90, 110)),
                                                     between(r, 20, 220));
                                             })},
        {"alpha mostly opaque", makePicture(50, 40,
                                            [](int x, int y, std::mt19937& r) {
                                                // Five transparent pixels of 2000 are 0.25 %, above
                                                // the 0.1 % bound, and they sit at the start of the
                                                // first row.
                                                return qRgba(between(r, 0, 255), 9, 9,
                                                             outlier(x, y, 5, 0, 255));
                                            })},
        {"large skewed", makePicture(1500, 1000,
                                     [](int, int, std::mt19937& r) {
                                         // One draw from 1001 values steers three channels. 997 to
                                         // 1000 give red 250, about 0.4 % of the pixels, and 0 to
                                         // 2 give alpha 0, about 0.3 %. The rest of red lies in
                                         // 120 to 139.
                                         const int v = between(r, 0, 1000);
                                         return qRgba(v < 997 ? 120 + v % 20 : 250,
                                                      between(r, 40, 90), v % 256, v < 3 ? 0 : 255);
                                     })},
    };
}

// The sizes must agree before the loops run, because they read both pictures at the same
// coordinates. A failed ASSERT leaves only this function, so the calling test goes on to its next
// picture.
void expectSamePixels(const QImage& ours, const QImage& theirs) {
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_EQ(ours.format(), QImage::Format_ARGB32);
    int wrong = 0;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x)
            if (ours.pixel(x, y) != theirs.pixel(x, y) && wrong++ < 3)
                ADD_FAILURE() << "at " << x << "," << y << " ours " << std::hex << ours.pixel(x, y)
                              << " theirs " << theirs.pixel(x, y);
    EXPECT_EQ(wrong, 0);
}

// The expected pixels are computed at run time by the linked GraphicsMagick rather than stored, so
// both sides start from the same picture.
TEST(NormalizeLevels, PixelsAreGraphicsMagicksForEveryPicture) {
    for (const auto& [name, picture] : pictures()) {
        SCOPED_TRACE(name);
        expectSamePixels(imaging::normalizeLevels(picture),
                         imaging::withMagick(picture, [](Magick::Image& i) { i.normalize(); }));
    }
}

using imaging::operations::Bitone;

// Bitone as GraphicsMagick did all of it after our grey.
QImage bitoneThroughMagick(const QImage& picture, const Bitone& params) {
    const QImage grey = imaging::effects::apply(picture, imaging::effects::GreyScale{});
    return imaging::withMagick(grey, [&](Magick::Image& image) {
        image.colorSpace(Magick::GRAYColorspace);
        image.normalize();
        // BitoneBasic set to true takes the adaptive branch, and false the single threshold. The
        // test named after the basic threshold therefore passes false.
        if (params.BitoneBasic) {
            image.adaptiveThreshold(unsigned(params.AdaptiveThresholdWidth),
                                    unsigned(params.AdaptiveThresholdHeight),
                                    imaging::levelToQuantum(double(params.AdaptiveThreshold)));
            // With false the call inverts all pixels, not just the grey ones, which swaps black
            // and white. Only the adaptive branch does this.
            image.negate(false);
        } else {
            image.threshold(imaging::levelToQuantum(double(params.Threshhold)));
        }
        image.depth(1);
    });
}

TEST(BitoneLevels, BasicThresholdIsGraphicsMagicksForEveryPictureAndLevel) {
    for (const auto& [name, picture] : pictures())
        for (int threshold : {0, 1, 127, 128, 254, 255}) {
            SCOPED_TRACE(testing::Message() << name << " threshold " << threshold);
            // The values are matched to the fields by position. Four of them are integers, so
            // reordering those fields would still compile but test other settings.
            const Bitone params{false, threshold, 0, 0, 0};
            expectSamePixels(imaging::operations::apply(picture, params),
                             bitoneThroughMagick(picture, params));
        }
}

TEST(BitoneLevels, AdaptiveThresholdIsGraphicsMagicksForEveryNeighbourhood) {
    struct Neighbourhood {
        int width, height;
    };
    const Neighbourhood sizes[] = {{1, 1}, {1, 4}, {2, 2}, {3, 3}, {4, 7}, {5, 1}, {9, 6}};
    for (const auto& [name, picture] : pictures())
        for (const Neighbourhood& n : sizes)
            for (int offset : {0, 1, 40, 255}) {
                // Such sizes make apply throw, which has a test of its own below. The one-pixel
                // pictures run only with 1 x 1, and the 7 x 3 one leaves out 4 x 7 and 9 x 6.
                if (picture.width() < n.width || picture.height() < n.height) continue;
                if (picture.width() > 100) continue;  // the large one: below
                SCOPED_TRACE(testing::Message() << name << " neighbourhood " << n.width << "x"
                                                << n.height << " offset " << offset);
                const Bitone params{true, 0, offset, n.width, n.height};
                expectSamePixels(imaging::operations::apply(picture, params),
                                 bitoneThroughMagick(picture, params));
            }
}

TEST(BitoneLevels, AdaptiveThresholdOnALargePictureAcrossThreads) {
    const QImage picture = makePicture(1200, 900, [](int x, int y, std::mt19937& r) {
        return qRgba((x * y) & 255, between(r, 0, 255), y & 255, x < 5 ? 128 : 255);
    });
    // One neighbourhood is taller than wide and covers many rows, the other is barely more than a
    // pixel. Their heights, 40 and 2, tell them apart in the trace.
    for (const Bitone& params : {Bitone{true, 0, 3, 15, 40}, Bitone{true, 0, 0, 1, 2}}) {
        SCOPED_TRACE(params.AdaptiveThresholdHeight);
        expectSamePixels(imaging::operations::apply(picture, params),
                         bitoneThroughMagick(picture, params));
    }
}

TEST(BitoneLevels, ANeighbourhoodLargerThanThePictureIsRefused) {
    const QImage picture = makePicture(4, 3, [](int, int, std::mt19937& r) { return QRgb(r()); });
    // Each call exceeds one side by one, 5 over 4 and then 4 over 3, and keeps the other at 1, so
    // width and height are checked separately.
    EXPECT_THROW(imaging::operations::apply(picture, Bitone{true, 0, 0, 5, 1}), std::runtime_error);
    EXPECT_THROW(imaging::operations::apply(picture, Bitone{true, 0, 0, 1, 4}), std::runtime_error);
}

}  // namespace
