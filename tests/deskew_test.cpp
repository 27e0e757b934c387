#include "imaging/routines/Deskew.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <functional>
#include <random>

#include "imaging/Parallel.h"
#include "imaging/routines/DeskewSearch.h"
#include "support/PictureFixtures.h"

using fixtures::filled;

namespace {

// A font the setup script installs, at a size in pixels; the test stops when
// the system gives another family, whose letters would test something else.
QFont systemFont(const char* family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    EXPECT_EQ(QFontInfo(font).family(), family) << "font missing: run scripts/setup";
    return font;
}

// Words of ordinary prose, a different run for each seed.
QString prose(unsigned seed, int count) {
    static const char* const words[] = {
        "the",     "of",      "and",     "to",       "in",       "is",        "that",
        "for",     "with",    "was",     "on",       "which",    "from",      "have",
        "picture", "window",  "history", "delivery", "quickly",  "agreement", "invoice",
        "summer",  "Monday",  "Vienna",  "payment",  "results",  "printer",   "garden",
        "page",    "journey", "figure",  "document", "analysis", "quality",   "London"};
    std::mt19937 random(seed);
    QString text;
    for (int i = 0; i < count; ++i) {
        text += words[random() % std::size(words)];
        text += random() % 9 == 0 ? ". " : " ";
    }
    return text;
}

// Paragraphs of prose wrapped into `box` from its top, with a blank line
// between paragraphs.
void paragraphs(QPainter& painter, const QRectF& box, const QFont& font, unsigned seed) {
    painter.setFont(font);
    const double gap = QFontMetricsF(font).height();
    for (double top = box.top(); top < box.bottom(); ++seed) {
        QRectF used;
        painter.drawText(QRectF(box.left(), top, box.width(), box.bottom() - top), Qt::TextWordWrap,
                         prose(seed, 50 + int(seed % 5) * 10), &used);
        top += used.height() + gap;
    }
}

// A picture of `size` filled with `ground`, whose content `paint` draws
// upright in `ink` and which is then turned clockwise by `degrees`.
QImage turnedPage(QSize size, double degrees, QColor ground, QColor ink,
                  const std::function<void(QPainter&)>& paint) {
    QImage page = filled(size.width(), size.height(), ground.rgb());
    QPainter painter(&page);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(degrees);
    painter.translate(-size.width() / 2.0, -size.height() / 2.0);
    painter.setPen(ink);
    paint(painter);
    return page;
}

QImage jpegAtQuality(const QImage& picture, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_ARGB32);
}

// What a scanner adds: grain, a shade darkening toward one corner, specks of
// dust, and the blocks of a JPEG at quality 40.
QImage scanned(QImage page) {
    std::mt19937 random(5);
    std::normal_distribution<double> grain(0, 18);
    const int w = page.width(), h = page.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double shade = 1 - 0.35 * x / w * y / h, noise = grain(random);
            const auto level = [&](int v) { return std::clamp(int(v * shade + noise), 0, 255); };
            line[x] = qRgb(level(qRed(line[x])), level(qGreen(line[x])), level(qBlue(line[x])));
        }
    }
    for (int i = 0; i < w * h / 400; ++i) {
        const int x = int(random() % (w - 2)), y = int(random() % (h - 2));
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) page.setPixel(x + dx, y + dy, qRgb(20, 20, 20));
    }
    return jpegAtQuality(page, 40);
}

QImage photo(const char* name) {
    const QImage picture(QStringLiteral(VEXLO_TEST_FIXTURES "/photos/") + name);
    EXPECT_FALSE(picture.isNull()) << name;
    return picture.convertToFormat(QImage::Format_ARGB32);
}

// The pages of text the tests turn, each drawn with real fonts.
enum class Page {
    Paragraphs,  // a page of paragraphs
    Scanned,     // the same as a scanner gives it
    TwoColumns,  // whose lines do not line up across
    TwoLines,    // a sparse page
    Title,       // one line of large letters
    WhiteOnDark,
    PhotoInset,  // a photo over 40 % of the page
    Receipt,     // 600 x 8000, a column of items and prices
    Strip,       // 8000 x 400, three long lines
    Table,       // ruled, a few words in each cell
};

struct PageCase {
    const char* name;
    Page page;
    const char* family;
    int pixels;
    double degrees;
};

QImage pageOf(const PageCase& c) {
    const QFont font = systemFont(c.family, c.pixels, c.page == Page::Title);
    const auto onWhite = [&](QSize size, const std::function<void(QPainter&)>& paint) {
        return turnedPage(size, c.degrees, Qt::white, Qt::black, paint);
    };
    const QRectF page(0, 0, 1000, 1300), block(100, 100, 800, 1100);
    switch (c.page) {
        case Page::Paragraphs:
        case Page::Scanned: {
            const QImage drawn =
                onWhite(page.size().toSize(), [&](QPainter& p) { paragraphs(p, block, font, 1); });
            return c.page == Page::Scanned ? scanned(drawn) : drawn;
        }
        case Page::TwoColumns:
            return onWhite({1400, 1000}, [&](QPainter& p) {
                paragraphs(p, {80, 80, 580, 840}, font, 2);
                paragraphs(p, {740, 80 + c.pixels * 0.4, 580, 840}, font, 9);
            });
        case Page::TwoLines:
            return onWhite({1240, 1754}, [&](QPainter& p) {
                p.setFont(font);
                p.drawText(QPointF(150, 400), prose(3, 9));
                p.drawText(QPointF(150, 400 + c.pixels * 1.3), prose(4, 9));
            });
        case Page::Title:
            return onWhite({1600, 500}, [&](QPainter& p) {
                p.setFont(font);
                p.drawText(QRectF(0, 0, 1600, 500), Qt::AlignCenter, "Annual General Meeting");
            });
        case Page::WhiteOnDark:
            return turnedPage(page.size().toSize(), c.degrees, QColor(25, 30, 40), Qt::white,
                              [&](QPainter& p) { paragraphs(p, block, font, 4); });
        case Page::PhotoInset:
            return onWhite({1240, 1754}, [&](QPainter& p) {
                paragraphs(p, {120, 100, 1000, 1550}, font, 5);
                p.drawImage(QRectF(120, 450, 1000, 870), photo("coffee.jpg"));
            });
        case Page::Receipt:
            return onWhite({600, 8000}, [&](QPainter& p) {
                p.setFont(font);
                const double line = QFontMetricsF(font).height() * 1.15;
                for (int i = 0; 80 + i * line < 7920; ++i) {
                    p.drawText(QPointF(30, 80 + i * line), prose(unsigned(i), 3).left(22));
                    p.drawText(QPointF(470, 80 + i * line),
                               QString::number((i * 7919) % 10000 / 100.0, 'f', 2));
                }
            });
        case Page::Strip:
            return onWhite({8000, 400}, [&](QPainter& p) {
                p.setFont(font);
                for (int i = 0; i < 3; ++i)
                    p.drawText(QPointF(100, 130 + i * c.pixels * 1.3), prose(unsigned(i), 140));
            });
        case Page::Table:
            return onWhite({1200, 1600}, [&](QPainter& p) {
                const QRectF table(120, 240, 960, 1120);
                const int rows = 14, columns = 4;
                p.setPen(QPen(Qt::black, 2));
                for (int r = 0; r <= rows; ++r) {
                    const double y = table.top() + table.height() * r / rows;
                    p.drawLine(QPointF(table.left(), y), QPointF(table.right(), y));
                }
                for (int k = 0; k <= columns; ++k) {
                    const double x = table.left() + table.width() * k / columns;
                    p.drawLine(QPointF(x, table.top()), QPointF(x, table.bottom()));
                }
                p.setFont(font);
                for (int r = 0; r < rows; ++r)
                    for (int k = 0; k < columns; ++k)
                        p.drawText(QPointF(table.left() + table.width() * k / columns + 10,
                                           table.top() + table.height() * (r + 0.7) / rows),
                                   prose(unsigned(r * columns + k), 2));
            });
    }
    return {};
}

// Lines of ink across a white picture, turned clockwise by `degrees` about
// its centre and decided pixel by pixel straight in the bits: a painter takes
// seconds on the largest of these pictures. Thin ruled lines, or broken into
// dashes of 15 to 74 pixels with gaps of 8 to 13.
struct LineStyle {
    int thickness;  // pixels across a line
    int spacing;    // from the top of one line to the top of the next
    bool dashes;
    int margin;  // blank border of the unturned picture; 0 draws lines everywhere
};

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
                // The pixel's place on the picture before it was turned.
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

}  // namespace

// Pages of real letters are levelled to within half a degree, and a second
// Deskew of the levelled page finds nothing left to do. Letters scored one by
// one look like noise: a confidence taken on them left most of these pages
// turned.
TEST(Deskew, LevelsPagesOfText) {
    const PageCase cases[] = {
        {"paragraphs", Page::Paragraphs, "DejaVu Sans", 14, -3.3},
        {"paragraphs", Page::Paragraphs, "Liberation Serif", 24, 7.8},
        {"paragraphs", Page::Paragraphs, "DejaVu Serif", 40, -17.7},
        {"scanned", Page::Scanned, "Liberation Sans", 18, 1.7},
        {"two columns", Page::TwoColumns, "DejaVu Sans", 18, -8.6},
        {"two columns", Page::TwoColumns, "DejaVu Serif", 18, 24.4},
        {"two lines", Page::TwoLines, "Liberation Serif", 24, 12.2},
        {"title", Page::Title, "DejaVu Sans", 80, -2.6},
        {"white on dark", Page::WhiteOnDark, "Liberation Sans", 18, 5.2},
        {"photo inset", Page::PhotoInset, "DejaVu Serif", 18, 3.3},
        {"receipt", Page::Receipt, "DejaVu Sans Mono", 16, -30.1},
        {"strip", Page::Strip, "Liberation Serif", 40, -1.2},
        {"steep", Page::Paragraphs, "Liberation Sans", 18, 34.0},
        {"table", Page::Table, "DejaVu Sans", 18, -34.7},
    };
    for (const PageCase& c : cases) {
        const QImage page = pageOf(c);
        const double found = imaging::deskew::detectSkewAngle(page);
        EXPECT_NEAR(found, c.degrees, 0.5) << c.name << " " << c.family << " " << c.degrees;
        EXPECT_EQ(
            imaging::deskew::detectSkewAngle(imaging::deskew::rotateKeepingSize(page, -found)), 0.0)
            << c.name << " " << c.family << " levelled";
    }
}

// Pictures without lines are left as they are, though the search alone finds
// an angle in each: the ink of a photo, noise, a shade or a few blobs lines up
// about as well at any angle. Photos were turned by 35 degrees while any
// spread of ink scored higher toward the ends of the range. The others score
// under 3; the scattered blobs score about 4.6, close enough to the least
// confidence that turns a picture to fail if that least were lowered.
TEST(Deskew, LeavesPicturesWithoutLinesAlone) {
    struct Case {
        const char* name;
        QImage picture;
        double scoresAbove = 0;  // below this, the case would no longer hold the gate up
    };
    // Sparse specks, one pixel in a thousand.
    QImage noise = filled(1000, 800, qRgb(255, 255, 255));
    std::mt19937 random(1);
    for (int i = 0; i < 1000 * 800 / 1000; ++i)
        noise.setPixel(int(random() % 1000), int(random() % 800), qRgb(0, 0, 0));
    // White shading to black along a diagonal of 45 or 60 degrees: at 0
    // degrees its black reaches the top and bottom edges as a sharp step.
    const auto shade = [](double degrees) {
        QImage picture = filled(1200, 800, qRgb(255, 255, 255));
        const double c = 600 * std::cos(degrees * M_PI / 180),
                     s = 600 * std::sin(degrees * M_PI / 180);
        QLinearGradient diagonal(600 - c, 400 - s, 600 + c, 400 + s);
        diagonal.setColorAt(0, Qt::white);
        diagonal.setColorAt(1, Qt::black);
        QPainter(&picture).fillRect(picture.rect(), diagonal);
        return picture;
    };
    QImage blobs = filled(1200, 800, qRgb(255, 255, 255));
    {
        QPainter painter(&blobs);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int i = 0; i < 5; ++i)
            painter.drawEllipse(QPointF(random() % 1200, random() % 800), 20 + random() % 150,
                                20 + random() % 150);
    }
    // Six discs and ellipses of 20 to 170 pixels scattered over a page.
    QImage scattered = filled(1200, 800, qRgb(255, 255, 255));
    {
        std::mt19937 scatter(155);
        QPainter painter(&scattered);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (int i = 0; i < 6; ++i) {
            const double x = scatter() % 1200, y = scatter() % 800;
            const double rx = 20 + scatter() % 150, ry = 20 + scatter() % 150;
            painter.drawEllipse(QPointF(x, y), rx, ry);
        }
    }
    const Case cases[] = {
        {"camera", photo("camera.jpg")},
        {"hubble deep field", photo("hubble_deep_field.jpg")},
        {"retina", photo("retina.jpg")},
        {"noise", noise},
        {"shade at 45 degrees", shade(45)},
        {"shade at 60 degrees", shade(60)},
        {"blobs", blobs},
        {"scattered blobs", scattered, 4},
    };
    for (const Case& c : cases) {
        const imaging::deskew::SkewFinding found = imaging::deskew::findSkew(c.picture);
        EXPECT_NE(found.halfDegrees, 0.0)
            << c.name << ": the search alone leaves it, so it tests nothing";
        EXPECT_GT(found.confidence, c.scoresAbove) << c.name << ": too low to hold the gate";
        EXPECT_EQ(imaging::deskew::detectSkewAngle(c.picture), 0.0)
            << c.name << ", confidence " << found.confidence;
    }
}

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
    struct Case {
        const char* name;
        QSize size;
        double degrees;
        double found;
        int letters;  // pixels; 0 for ruled lines
    };
    const Case cases[] = {
        // Each line drops 15 pixels across the strip's width.
        {"tall strip", {300, 32767}, std::atan(15.0 / 300) * 180 / M_PI, 3.0, 0},
        {"tall strip turned back", {300, 32767}, -7.4, -7.5, 0},
        {"wide strip", {32767, 300}, -4.45, -4.5, 0},
        {"tall page of text", {1080, 20000}, 5.5, 5.5, 16},
        {"straight tall page", {1080, 20000}, 0.0, 0.0, 16},
        {"large page", {6000, 4000}, 0.45, 0.5, 36},
        {"large page turned back", {6000, 4000}, -7.41, -7.5, 36},
        {"large page, large letters", {6000, 4000}, 0.1, 0.0, 90},
    };
    for (const Case& c : cases) {
        const QImage picture =
            c.letters
                ? turnedPage(c.size, c.degrees, Qt::white, Qt::black,
                             [&](QPainter& p) {
                                 const double margin = c.size.width() / 12.0;
                                 paragraphs(p,
                                            QRectF(margin, margin, c.size.width() - 2 * margin,
                                                   c.size.height() - 2 * margin),
                                            systemFont("Liberation Serif", c.letters), 7);
                             })
                : turnedLines(c.size.width(), c.size.height(), c.degrees, thinLines);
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

TEST(Deskew, StraightensAPageKeepingItsSize) {
    const auto page = [](double degrees) {  // odd sides, reduced search copy
        return turnedPage({1301, 977}, degrees, Qt::white, Qt::black, [](QPainter& p) {
            paragraphs(p, {160, 120, 980, 740}, systemFont("DejaVu Sans", 20), 3);
        });
    };
    const QImage reference = page(0.0);
    for (double angle : {5.0, -7.0}) {
        const QImage straight = imaging::deskew::apply(page(angle));
        ASSERT_EQ(straight.size(), reference.size());
        // The middle of the page stays in the middle: the text block is not moved.
        int differing = 0;
        for (int y = 400; y < 577; ++y)
            for (int x = 550; x < 750; ++x)
                differing +=
                    std::abs(qRed(straight.pixel(x, y)) - qRed(reference.pixel(x, y))) > 128;
        EXPECT_LT(differing, 200 * 177 / 10) << angle;
    }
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
             painter.drawEllipse(QPointF(500, 650), 250, 250);
         }},
        {"shade darkening to the right",
         [](QPainter& painter) {
             QLinearGradient shade(0, 0, 1000, 0);
             shade.setColorAt(0, Qt::white);
             shade.setColorAt(1, Qt::black);
             painter.setCompositionMode(QPainter::CompositionMode_Multiply);
             painter.fillRect(0, 0, 1000, 1300, shade);
         }},
    };
    for (const Case& c : cases)
        for (double degrees : {3.0, -8.0}) {
            QImage page = pageOf({c.name, Page::Paragraphs, "DejaVu Serif", 18, degrees});
            QPainter painter(&page);
            c.paint(painter);
            painter.end();
            EXPECT_EQ(imaging::deskew::detectSkewAngle(page), degrees)
                << c.name << " turned " << degrees;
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
