#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <random>

#include "imaging/Parallel.h"
#include "imaging/routines/AutoWhiteBalance.h"
#include "imaging/routines/Deskew.h"
#include "imaging/routines/PencilSketch.h"
#include "imaging/routines/Posterize.h"
#include "imaging/routines/PrismScreen.h"
#include "imaging/routines/UniqueColors.h"
#include "support/PictureFixtures.h"

namespace {

using fixtures::filled;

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
    double gamma;
    int offset;
    std::vector<QRgb> out;
};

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
    for (const Case& c : cases) {
        const QImage out = imaging::posterize::apply(row({c.in}), c.level);
        EXPECT_EQ(out.pixel(0, 0), c.out) << "level " << c.level;
    }
    // Transparency is lost: every pixel comes out opaque.
    const QImage out = imaging::posterize::apply(filled(2, 2, qRgba(10, 20, 30, 0)), 256);
    EXPECT_EQ(out.pixel(1, 1), qRgb(10, 20, 30));
}

// --- Pencil sketch ---

TEST(PencilSketch, DodgeAndRadius) {
    using imaging::pencil::dodge;
    EXPECT_EQ(dodge(100, 155), 255);
    EXPECT_EQ(dodge(100, 100), 164);
    EXPECT_EQ(dodge(37, 255), 255);
    EXPECT_EQ(dodge(0, 200), 0);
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
    for (const Case& c : cases) {
        const QImage out =
            imaging::pencil::blendWithColor(row({c.drawing}), row({c.colour}), c.weight);
        EXPECT_EQ(out.pixel(0, 0), c.out) << std::hex << c.drawing << " over " << c.colour;
    }
}

TEST(PencilSketch, FlatAreasWhiteEdgesDark) {
    QImage picture = filled(60, 40, qRgb(200, 120, 40));
    QPainter(&picture).fillRect(30, 0, 30, 40, QColor(20, 20, 20));
    const QImage drawing = imaging::pencil::sketch(picture);
    ASSERT_EQ(drawing.size(), picture.size());
    EXPECT_EQ(drawing.pixel(5, 20), qRgb(255, 255, 255));
    EXPECT_EQ(drawing.pixel(55, 20), qRgb(255, 255, 255));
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
        for (size_t i = 0; i < grey.size(); ++i) negative[i] = uint8_t(255 - grey[i]);
        imaging::pencil::gaussianBlurPlane(negative.data(), blurred.data(), w, h,
                                           imaging::pencil::blurRadiusFor(w));
        const QImage drawing = imaging::pencil::sketch(picture);
        int mismatches = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = imaging::pencil::dodge(grey[y * w + x], blurred[y * w + x]);
                mismatches += drawing.pixel(x, y) != qRgb(v, v, v);
            }
        EXPECT_EQ(mismatches, 0) << w << "x" << h;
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
    in[15 * 50 + 25] = 255;
    imaging::pencil::gaussianBlurPlane(in.data(), out.data(), 50, 30, 5);
    EXPECT_EQ(out[15 * 50 + 22], out[15 * 50 + 28]);
    EXPECT_EQ(out[12 * 50 + 25], out[18 * 50 + 25]);
    int total = 0;
    for (uint8_t v : out) total += v;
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
        QImage picture = filled(c.x + 2, c.y + 2, qRgb(9, 9, 9));
        picture.setPixel(c.x, c.y, c.in);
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
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) ramp.setPixel(x, y, qRgb(x, y, (x + y) & 1 ? 255 : 0));
    ramp.setPixel(0, 0, qRgb(255, 255, 255));  // white, black at (0,0) lost
    EXPECT_EQ(imaging::countUniqueColors(ramp), 256 * 256);
    EXPECT_EQ(imaging::countUniqueColors(ramp, 16), 16 * 16);
}

// --- Deskew ---

namespace {

// A white page with lines of "words" (black bars), turned clockwise by `degrees`.
QImage textPage(int w, int h, double degrees, unsigned seed = 1) {
    QImage page = filled(w, h, qRgb(255, 255, 255));
    {
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(w / 2.0, h / 2.0);
        painter.rotate(degrees);  // clockwise on the screen
        painter.translate(-w / 2.0, -h / 2.0);
        std::mt19937 random(seed);
        for (int y = h / 8; y < h * 7 / 8; y += 28) {
            for (int x = w / 8; x < w * 7 / 8;) {
                const int word = 15 + int(random() % 60);
                painter.fillRect(QRectF(x, y, std::min(word, w * 7 / 8 - x), 10), Qt::black);
                x += word + 8 + int(random() % 6);
            }
        }
    }
    return page;
}

// How the lines of a turnedLines() picture look before they are turned.
struct LineStyle {
    int thickness;  // pixels across a line
    int spacing;    // from the top of one line to the top of the next
    bool dashes;    // broken into dashes of 15 to 74 pixels with gaps of 8 to 13, like words
    int margin;     // blank border of the unturned page; 0 draws lines everywhere
};

// A white picture whose black lines are turned clockwise by `degrees` about its
// centre, decided pixel by pixel straight in the bits: a painter takes seconds
// on the largest of these pictures.
QImage turnedLines(int w, int h, double degrees, const LineStyle& style) {
    const double radians = degrees * M_PI / 180, c = std::cos(radians), s = std::sin(radians);
    // Where the dashes of a line lie along it; the lines take eight patterns in turn.
    const int reach = int(std::hypot(w, h)) + 2;
    std::vector<std::vector<uint8_t>> dashPatterns(8, std::vector<uint8_t>(size_t(2 * reach), 1));
    std::mt19937 random(7);
    for (auto& pattern : dashPatterns)
        for (size_t at = 0; style.dashes && at < pattern.size();) {
            at += 15 + random() % 60;
            for (const size_t gapEnd = at + 8 + random() % 6; at < gapEnd && at < pattern.size();
                 ++at)
                pattern[at] = 0;
        }
    QImage picture(w, h, QImage::Format_ARGB32);
    uchar* const bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    // Distances across are taken from a line 8 * 65536 spacings before the
    // first, farther than any pixel, so that a truncation gives the line a
    // pixel lies on and the eight patterns keep their turn.
    const double fromFar = 8.0 * 65536 * style.spacing - style.margin;
    imaging::parallelFor(h, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
            const double dy = y + 0.5 - h * 0.5;
            for (int x = 0; x < w; ++x) {
                // The pixel's place on the page before it was turned.
                const double dx = x + 0.5 - w * 0.5;
                const double along = dx * c + dy * s + w * 0.5, across = dy * c - dx * s + h * 0.5;
                const bool onPage =
                    style.margin == 0 || (along >= style.margin && along < w - style.margin &&
                                          across >= style.margin && across < h - style.margin);
                const double fromFarLine = across + fromFar;
                const auto lineIndex = int64_t(fromFarLine / style.spacing);
                const bool dark =
                    onPage && fromFarLine - double(lineIndex) * style.spacing < style.thickness &&
                    dashPatterns[size_t(lineIndex & 7)][size_t(along + reach)];
                line[x] = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
        }
    });
    return picture;
}

// A photo-like picture: smooth value noise in several octaves, from broad
// shapes `cell` pixels across down to fine grain, in a brownish tint.
QImage photoLike(int w, int h, int cell, unsigned seed) {
    std::mt19937 random(seed);
    struct Octave {
        int cell, columns;
        std::vector<float> values;
    };
    std::vector<Octave> octaves;
    for (; cell >= 4; cell /= 2) {
        Octave octave{cell, w / cell + 2, {}};
        octave.values.resize(size_t(octave.columns) * (h / cell + 2));
        for (float& v : octave.values) v = float(random() % 1000) / 1000;
        octaves.push_back(std::move(octave));
    }
    QImage picture(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float sum = 0, weight = 1, weights = 0;
            for (const Octave& o : octaves) {
                const float fx = float(x) / o.cell, fy = float(y) / o.cell;
                const int ix = int(fx), iy = int(fy);
                const float sx = fx - ix, sy = fy - iy;
                const auto at = [&](int dx, int dy) {
                    return o.values[size_t(iy + dy) * o.columns + size_t(ix + dx)];
                };
                const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
                const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
                sum += weight * (top + (bottom - top) * sy);
                weights += weight;
                weight *= 0.55f;
            }
            const int grey = int(sum / weights * 255);
            line[x] = qRgb(grey, std::min(255, grey + 20), std::max(0, grey - 20));
        }
    }
    return picture;
}

// White with dark pixels scattered at the given density.
QImage noise(int w, int h, double density, unsigned seed) {
    QImage picture = filled(w, h, qRgb(255, 255, 255));
    std::mt19937 random(seed);
    std::bernoulli_distribution dark(density);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark(random)) picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

// White with a few black ellipses of random sizes and places.
QImage blobs(int w, int h, int count, unsigned seed) {
    QImage picture = filled(w, h, qRgb(255, 255, 255));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        const double rx = w * (0.03 + (random() % 100) / 1000.0);
        const double ry = h * (0.03 + (random() % 100) / 1000.0);
        painter.drawEllipse(QPointF(random() % w, random() % h), rx, ry);
    }
    return picture;
}

// What a scanned page may hold besides lines of words.
enum class PageExtra { ThreeLinesOnly, NoiseAndPhoto, Table };

// A white page turned clockwise by `degrees`: three lines of words only, a
// page of words around a photo with specks of dirt over it all, or a ruled
// table with a word in each cell.
QImage scannedPage(int w, int h, double degrees, PageExtra extra) {
    QImage page = filled(w, h, qRgb(255, 255, 255));
    std::mt19937 random(4);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(w / 2.0, h / 2.0);
    painter.rotate(degrees);
    painter.translate(-w / 2.0, -h / 2.0);
    const QRectF photo(w * 0.5, h * 0.2, w * 0.35, h * 0.35);
    if (extra == PageExtra::Table) {
        const QRectF table(w * 0.1, h * 0.15, w * 0.8, h * 0.7);
        const int rows = 12, columns = 5;
        painter.setPen(QPen(Qt::black, 3));
        for (int r = 0; r <= rows; ++r) {
            const double y = table.top() + table.height() * r / rows;
            painter.drawLine(QPointF(table.left(), y), QPointF(table.right(), y));
        }
        for (int c = 0; c <= columns; ++c) {
            const double x = table.left() + table.width() * c / columns;
            painter.drawLine(QPointF(x, table.top()), QPointF(x, table.bottom()));
            for (int r = 0; c < columns && r < rows; ++r)
                painter.fillRect(QRectF(x + 10, table.top() + table.height() * (r + 0.35) / rows,
                                        20 + random() % 80, 12),
                                 Qt::black);
        }
        return page;
    }
    if (extra == PageExtra::NoiseAndPhoto)
        painter.drawImage(photo, photoLike(int(photo.width()), int(photo.height()), 64, 2));
    const int lines = extra == PageExtra::ThreeLinesOnly ? 3 : h;
    for (int y = h / 8, line = 0; y < h * 7 / 8 && line < lines; y += 36, ++line)
        for (int x = w / 8; x < w * 7 / 8;) {
            const int word = 20 + int(random() % 80);
            const QRectF rect(x, y, std::min(word, w * 7 / 8 - x), 13);
            if (extra != PageExtra::NoiseAndPhoto ||
                !rect.intersects(photo.adjusted(-10, -10, 10, 10)))
                painter.fillRect(rect, Qt::black);
            x += word + 10 + int(random() % 8);
        }
    painter.end();
    if (extra == PageExtra::NoiseAndPhoto) {
        std::mt19937 specks(11);
        for (int i = 0; i < w * h / 200; ++i)
            page.setPixel(int(specks() % w), int(specks() % h), qRgb(0, 0, 0));
    }
    return page;
}

}  // namespace

// Long strips and large pages, their lines turned by angles within about a
// tenth of a degree of a half degree, so that the half degree nearest is the
// one answer. A strip 300 pixels wide once lost its lines in a search copy of
// square cells each about one line spacing tall. Near 0 degrees, where the
// histogram's counters and the picture's rows line up, the way a cell is
// counted between counters decides: counted whole, pages turned by 0.45 were
// taken for straight; shared between two counters, a straight page was taken
// for half a degree off.
TEST(Deskew, FindsTheAngleOfStripsAndLargePages) {
    const LineStyle thinLines{3, 40, false, 0};
    const LineStyle textDashes{10, 28, true, 60};
    const LineStyle thinDashes{3, 40, true, 300};
    struct Case {
        const char* name;
        int w, h;
        LineStyle style;
        double degrees;
        double found;
    };
    const Case cases[] = {
        // Each line drops 15 pixels across the strip's width.
        {"tall strip", 300, 32767, thinLines, std::atan(15.0 / 300) * 180 / M_PI, 3.0},
        {"tall strip turned back", 300, 32767, thinLines, -7.4, -7.5},
        {"wide strip", 32767, 300, thinLines, -4.45, -4.5},
        {"tall page of text", 1080, 20000, textDashes, 5.5, 5.5},
        {"straight tall page", 1080, 20000, textDashes, 0.0, 0.0},
        {"large page of thin dashes", 6000, 4000, thinDashes, 0.45, 0.5},
        {"large page of thin dashes turned back", 6000, 4000, thinDashes, -7.41, -7.5},
        {"large page of large text", 6000, 4000, {35, 90, true, 400}, 0.1, 0.0},
    };
    for (const Case& c : cases) {
        const QImage picture = turnedLines(c.w, c.h, c.degrees, c.style);
        EXPECT_EQ(imaging::deskew::detectSkewAngle(picture), c.found) << c.name;
    }
}

// Ink is what looks dark over white: the mean of red, green and blue 127 or
// less, and a transparent pixel shows none whatever colour it keeps. Lines on
// a transparent black ground were lost in their ground.
TEST(Deskew, InkIsWhatLooksDarkOverWhite) {
    struct Case {
        const char* name;
        QRgb ink, ground;
        double found;
    };
    const Case cases[] = {
        {"mean 127", qRgb(128, 128, 127), qRgb(255, 255, 255), -6.0},
        {"mean 128", qRgb(128, 128, 128), qRgb(255, 255, 255), 0.0},
        {"transparent black ground", qRgb(0, 0, 0), qRgba(0, 0, 0, 0), -6.0},
    };
    const QImage lines = turnedLines(900, 700, -6.0, {3, 20, true, 50});
    for (const Case& c : cases) {
        QImage picture = lines;
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = line[x] == qRgb(0, 0, 0) ? c.ink : c.ground;
        }
        EXPECT_EQ(imaging::deskew::detectSkewAngle(picture), c.found) << c.name;
    }
}

// The corners a turn leaves uncovered are transparent black, and on a tall
// strip they are most of the picture: a second Deskew turned the straightened
// strip by 35 degrees.
TEST(Deskew, AStraightenedStripStaysStraight) {
    const QImage strip = turnedLines(300, 12000, 3.0, {3, 40, false, 0});
    EXPECT_EQ(imaging::deskew::detectSkewAngle(imaging::deskew::apply(strip)), 0.0);
}

TEST(Deskew, FindsTheAngleOfTextLines) {
    for (double angle : {5.0, -7.0, 0.0, 2.5, -12.0, 20.0}) {
        const QImage page = textPage(900, 700, angle);
        EXPECT_NEAR(imaging::deskew::detectSkewAngle(page), angle, 0.5) << angle;
    }
}

TEST(Deskew, StraightensAPageKeepingItsSize) {
    for (double angle : {5.0, -7.0}) {
        const QImage page = textPage(1301, 977, angle, 3);  // odd sides, reduced search copy
        const QImage straight = imaging::deskew::apply(page);
        ASSERT_EQ(straight.size(), page.size());
        EXPECT_NEAR(imaging::deskew::detectSkewAngle(straight), 0.0, 0.5) << angle;
        // The middle of the page stays in the middle: the text block is not moved.
        const QImage reference = textPage(1301, 977, 0.0, 3);
        int differing = 0;
        for (int y = 400; y < 577; ++y)
            for (int x = 550; x < 750; ++x)
                differing +=
                    std::abs(qRed(straight.pixel(x, y)) - qRed(reference.pixel(x, y))) > 128;
        EXPECT_LT(differing, 200 * 177 / 10) << angle;
    }
}

// Sparse pages, tables and pages with a photo and specks of dirt are levelled
// to the nearest half degree, at small angles and near the ends of the range.
TEST(Deskew, FindsTheAngleOfSparsePagesTablesAndPagesWithAPhoto) {
    struct Case {
        const char* name;
        PageExtra extra;
        int w, h;
    };
    const Case cases[] = {
        {"three lines", PageExtra::ThreeLinesOnly, 1200, 1600},
        {"photo and specks", PageExtra::NoiseAndPhoto, 1500, 1000},
        {"table", PageExtra::Table, 1200, 1600},
    };
    for (const Case& c : cases)
        for (const auto& [degrees, found] :
             {std::pair{-34.7, -34.5}, {-0.3, -0.5}, {12.2, 12.0}, {35.0, 35.0}})
            EXPECT_EQ(imaging::deskew::detectSkewAngle(scannedPage(c.w, c.h, degrees, c.extra)),
                      found)
                << c.name << " turned " << degrees;
}

// Text beside a large dark area, a disc or a shade that darkens toward one
// side, is levelled all the same. While the steeper angles squeezed the
// spread-out ink into fewer counters and scored higher for it, the search
// settled at the end of the range, where no lines stand out, and the page was
// left turned.
TEST(Deskew, LevelsTextBesideALargeDarkArea) {
    struct Case {
        const char* name;
        void (*paint)(QPainter&);
    };
    const Case cases[] = {
        {"black disc",
         [](QPainter& painter) {
             painter.setPen(Qt::NoPen);
             painter.setBrush(Qt::black);
             painter.drawEllipse(QPointF(450, 350), 250, 250);
         }},
        {"shade darkening to the right",
         [](QPainter& painter) {
             QLinearGradient shade(0, 0, 900, 0);
             shade.setColorAt(0, Qt::white);
             shade.setColorAt(1, Qt::black);
             painter.setCompositionMode(QPainter::CompositionMode_Multiply);
             painter.fillRect(0, 0, 900, 700, shade);
         }},
    };
    for (const Case& c : cases)
        for (double degrees : {3.0, -8.0}) {
            QImage page = textPage(900, 700, degrees);
            QPainter painter(&page);
            c.paint(painter);
            painter.end();
            EXPECT_EQ(imaging::deskew::detectSkewAngle(page), degrees)
                << c.name << " turned " << degrees;
        }
}

// A page turned 3.3 degrees is found at 3.5, and what is left after turning it
// back (a fifth of a degree the other way) reads as straight, so a second
// Deskew leaves it alone. Searched only to the half degree, 0.2 degrees off
// was read as half a degree.
TEST(Deskew, ASecondDeskewLeavesAStraightenedPageAlone) {
    for (const auto& [degrees, found] : {std::pair{3.3, 3.5}, {-0.3, -0.5}, {-12.2, -12.0}}) {
        const QImage page = textPage(900, 700, degrees);
        ASSERT_EQ(imaging::deskew::detectSkewAngle(page), found) << degrees;
        EXPECT_EQ(imaging::deskew::detectSkewAngle(imaging::deskew::apply(page)), 0.0) << degrees;
    }
}

// Pictures without lines of text stay as they are: photos, noise, plain
// colour and a few blobs all read as 0. Photos were turned by 35 degrees, the
// end of the range: a steeper angle squeezes each histogram into fewer
// counters, which scored any spread of ink higher.
TEST(Deskew, LeavesPicturesWithoutLinesAlone) {
    struct Case {
        const char* name;
        QImage picture;
    };
    const Case cases[] = {
        {"photo", photoLike(600, 400, 128, 1)},
        {"grainy photo", photoLike(600, 400, 32, 2)},
        {"photo 1500x1000", photoLike(1500, 1000, 256, 3)},
        {"sparse noise", noise(600, 400, 0.001, 5)},
        {"noise", noise(600, 400, 0.3, 6)},
        {"black", filled(600, 400, qRgb(0, 0, 0))},
        {"grey", filled(600, 400, qRgb(100, 100, 100))},
        {"three blobs", blobs(600, 400, 3, 3)},
        {"five blobs", blobs(600, 400, 5, 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imaging::deskew::detectSkewAngle(c.picture), 0.0) << c.name;
        EXPECT_TRUE(imaging::deskew::apply(c.picture) == c.picture) << c.name;
    }
}

TEST(Deskew, BlankPageAndTinyPictureStayAsTheyAre) {
    const QImage blank = filled(120, 80, qRgb(255, 255, 255));
    EXPECT_EQ(imaging::deskew::detectSkewAngle(blank), 0.0);
    EXPECT_EQ(imaging::deskew::apply(blank), blank);
    const QImage dot = filled(1, 1, qRgb(0, 0, 0));
    EXPECT_EQ(imaging::deskew::detectSkewAngle(dot), 0.0);
    EXPECT_EQ(imaging::deskew::apply(dot).size(), QSize(1, 1));
}

// Turned by 35 degrees, a strip 300 pixels wide and 32767 tall has bounds of
// far more pixels than the program makes (the first answer was "larger than
// this program opens"); the result, of the strip's own size, is made all the
// same, with the uncovered corners transparent.
TEST(Deskew, TurnsAStripAsTallAsPicturesMayBe) {
    QImage strip = filled(300, 32767, qRgb(255, 255, 255));
    for (int y = 16379; y < 16388; ++y)  // a mark 100 pixels right of the centre
        for (int x = 246; x < 255; ++x) strip.setPixel(x, y, qRgb(0, 0, 0));
    const QImage turned = imaging::deskew::rotateKeepingSize(strip, 35.0);
    ASSERT_EQ(turned.size(), strip.size());
    // (100.5, 0) from the centre goes to (82.3, 57.6) from it.
    EXPECT_LT(qRed(turned.pixel(232, 16441)), 64);
    EXPECT_GT(qRed(turned.pixel(250, 16383)), 192);
    EXPECT_EQ(qAlpha(turned.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(turned.pixel(150, 16383)), 255);
}

TEST(Deskew, RotationIsClockwiseForPositiveAngles) {
    // A dot right of the centre goes below it when turned 90 degrees clockwise.
    QImage picture = filled(41, 41, qRgb(255, 255, 255));
    picture.setPixel(35, 20, qRgb(0, 0, 0));
    const QImage turned = imaging::deskew::rotateKeepingSize(picture, 90.0);
    ASSERT_EQ(turned.size(), picture.size());
    EXPECT_LT(qRed(turned.pixel(20, 35)), 64);
    EXPECT_GT(qRed(turned.pixel(35, 20)), 192);
}
