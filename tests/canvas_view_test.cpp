// The view mapping, the picture layer and what the canvas paints.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

#include "app/DocumentState.h"
#include "canvas/AnnotationLabels.h"
#include "canvas/CustomCanvas.h"
#include "canvas/PictureLayer.h"
#include "canvas/ViewMapping.h"
#include "imaging/PictureDownscale.h"
#include "support/MainWindowFixture.h"

namespace {

// A picture whose every pixel is different, so a wrong pixel shows.
QImage patterned(int w, int h, int alpha = 255) {
    // Red holds the column, green the row and blue a mix of both, each modulo 256, so a wrong
    // colour also tells in which direction the sample was off. Pixel (60, 20) is (60, 20, 184), as
    // 60 * 7 + 20 = 440 wraps to 184.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x % 256, y % 256, (x * 7 + y) % 256, alpha));
    return image;
}

}  // namespace

TEST(ViewMappingTest, PixelUnderThePointer) {
    struct Case {
        double zoom;
        int64_t scrollX;
        QPoint view;
        std::optional<QPoint> pixel;
    };
    const QSize picture(100, 50);
    // The expected pixel is (view + scroll) / zoom, cut to a whole number: view 10 at zoom 1.5 is
    // 6.67 and gives column 6. The right and bottom limits are exclusive, so in this 100 x 50
    // picture column 99 is a hit while column 100 and row 50 give no pixel.
    const Case cases[] = {
        {1.0, 0, {10, 20}, QPoint(10, 20)},
        {2.0, 100, {51, 0}, QPoint(75, 0)},  // (51 + 100) / 2 = 75.5
        {0.5, 0, {3, 2}, QPoint(6, 4)},
        {1.5, 0, {10, 0}, QPoint(6, 0)},
        {1.0, 0, {99, 49}, QPoint(99, 49)},
        {1.0, 0, {100, 0}, std::nullopt},
        {1.0, 0, {0, 50}, std::nullopt},
        {1.0, 0, {-5, 3}, QPoint(0, 3)},  // left of the canvas counts as column 0
    };
    for (const Case& c : cases) {
        const ViewMapping m{c.zoom, c.scrollX, 0};
        const auto got = m.pixelAt(c.view, picture);
        EXPECT_EQ(got, c.pixel) << c.zoom << " " << c.view.x() << "," << c.view.y();
    }
}

TEST(ViewMappingTest, ScrollMaximumIsTheOverhangInWholeViewPixels) {
    // The result is picture length times zoom minus view length: 1000 * 1.5 - 850 = 650. A picture
    // shorter than the view, such as 570 against 850, gives 0 and not a negative maximum.
    EXPECT_EQ(scrollMaximum(1000, 1.5, 850), 650);
    EXPECT_EQ(scrollMaximum(800, 1.5, 585), 615);
    EXPECT_EQ(scrollMaximum(1000, 0.57, 850), 0);
    // Half a view pixel of overhang is cut off, so 2.5 becomes 2.
    EXPECT_EQ(scrollMaximum(341, 2.5, 850), 2);      // 852.5 - 850
    EXPECT_EQ(scrollMaximum(1000, 0.8495, 850), 0);  // -0.5
}

TEST(ViewMappingTest, PictureAndViewPointsRoundTrip) {
    const ViewMapping m{2.5, 30, 12};
    const QPointF picture(17.25, 3.5);
    // A picture point is multiplied by the zoom before the scroll is subtracted: x is 43.125 - 30
    // = 13.125 and y is 8.75 - 12 = -3.25. Points keep their fractions and may be negative, unlike
    // the whole pixels from pixelAt.
    const QPointF view = m.toView(picture);
    EXPECT_DOUBLE_EQ(view.x(), 17.25 * 2.5 - 30);
    EXPECT_DOUBLE_EQ(m.toPicture(view).x(), picture.x());
    EXPECT_DOUBLE_EQ(m.toPicture(view).y(), picture.y());
    // The rectangle starts at minus the scroll position, and its size is cut to whole view pixels:
    // 401 * 2.5 = 1002.5 becomes 1002.
    EXPECT_EQ(m.pictureRect(QSize(401, 300)), QRect(-30, -12, 1002, 750));
}

// Every painted view pixel at a zoom of 1 or more is the picture pixel that the
// pointer tracking names for it.
TEST(PictureLayerTest, PaintedPixelsAreThePixelsUnderThePointer) {
    const QImage picture = patterned(300, 200);
    struct Case {
        double zoom;
        int64_t sx, sy;
    };
    for (const Case c : {Case{1.0, 0, 0}, Case{1.0, 37, 11}, Case{1.5, 5, 0}, Case{2.5, 13, 7},
                         Case{4.0, 300, 100}, Case{7.3, 1000, 900}}) {
        // A new layer for each case keeps anything cached at one zoom from helping or spoiling the
        // next.
        PictureLayer layer;
        QImage surface(160, 120, QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::black);
        const ViewMapping m{c.zoom, c.sx, c.sy};
        {
            // The inner scope ends the painter before the surface is read back.
            QPainter painter(&surface);
            layer.draw(painter, picture, m, surface.rect());
        }
        // Mismatches are counted and checked once, so a wrong mapping reports one failure per zoom
        // instead of up to 19200, one for each surface pixel.
        int mismatches = 0;
        for (int y = 0; y < surface.height(); ++y)
            for (int x = 0; x < surface.width(); ++x) {
                const auto pixel = m.pixelAt(QPoint(x, y), picture.size());
                // Pixels beside the picture have nothing to compare with. The pictures listed
                // cover the whole 160 x 120 surface at their scroll positions, so this matters
                // once a smaller case is added.
                if (!pixel || !m.pictureRect(picture.size()).contains(x, y)) continue;
                // Exact equality works because the picture is opaque: premultiplying by alpha 255
                // changes no colour. At zoom 7.3 and scroll (1000, 900), view (0, 0) must show
                // picture pixel (136, 123).
                if (surface.pixel(x, y) != picture.pixel(*pixel)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << "zoom " << c.zoom;
    }
}

TEST(PictureLayerTest, OnlyTheAreaAskedForIsPainted) {
    const QImage picture = patterned(100, 100);
    PictureLayer layer;
    QImage surface(100, 100, QImage::Format_ARGB32_Premultiplied);
    surface.fill(Qt::black);
    {
        QPainter painter(&surface);
        // The rectangle covers columns and rows 10 to 29. The probes below lie inside it, before
        // it and beyond it, and the black fill must survive at the last two.
        layer.draw(painter, picture, ViewMapping{}, QRect(10, 10, 20, 20));
    }
    EXPECT_EQ(surface.pixel(15, 15), picture.pixel(15, 15));
    EXPECT_EQ(surface.pixel(5, 5), qRgb(0, 0, 0));
    EXPECT_EQ(surface.pixel(50, 50), qRgb(0, 0, 0));
}

TEST(PictureLayerTest, PaintFormatIsMadeOncePerPicture) {
    PictureLayer layer;
    const QImage opaque = patterned(64, 32);
    const QImage& paint = layer.paintImage(opaque);
    EXPECT_EQ(paint.format(), QImage::Format_RGB32);
    // constBits() does not detach, so equal pointers prove that both images use one pixel buffer.
    // This is possible because opaque 32-bit pixels have the same layout in both formats.
    EXPECT_EQ(paint.constBits(), opaque.constBits());  // shared, not converted
    EXPECT_EQ(&layer.paintImage(opaque), &paint);

    const QImage translucent = patterned(64, 32, 128);
    EXPECT_EQ(layer.paintImage(translucent).format(), QImage::Format_ARGB32_Premultiplied);

    // A picture changed in place is a new picture to the cache.
    QImage changed = opaque;
    // The copy shares its pixels with `opaque` until this write detaches it. A cache that went by
    // size and format alone would return the old first pixel.
    changed.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(layer.paintImage(changed).pixel(0, 0), qRgb(1, 2, 3));
}

TEST(PictureLayerTest, ZoomBelowOneDrawsTheScaledCopyAveraged) {
    // Alternating black and white columns average to grey at 50 %.
    QImage stripes(400, 200, QImage::Format_ARGB32);
    // Each view pixel at 50 % covers one black and one white column, which average to 127.5, hence
    // 127 with a tolerance of 2. Picking single columns would give 0 or 255 instead.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    PictureLayer layer;
    QImage surface(300, 150, QImage::Format_ARGB32_Premultiplied);
    // Red is far from the expected grey in both channels checked below, so an unpainted surface
    // cannot pass.
    surface.fill(Qt::red);
    {
        QPainter painter(&surface);
        layer.draw(painter, stripes, ViewMapping{0.5, 0, 0}, surface.rect());
    }
    EXPECT_NEAR(qRed(surface.pixel(50, 50)), 127, 2);
    EXPECT_NEAR(qGreen(surface.pixel(50, 50)), 127, 2);
    EXPECT_EQ(surface.pixel(200, 50), qRgb(255, 0, 0));  // beside the 200-wide picture
}

TEST(PictureLayerTest, LargePictureBelowOneIsScaledAroundTheView) {
    // Too large at 90 % to be scaled whole: the part around the view is, and
    // again when the view moves beyond it.
    QImage gradient(3000, 2000, QImage::Format_ARGB32);
    // The colour changes by less than one step per eight columns or seven rows, so averaging
    // neighbours stays within the tolerance of 2 used below. Writing through scanLine avoids six
    // million setPixel calls.
    for (int y = 0; y < gradient.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(gradient.scanLine(y));
        for (int x = 0; x < gradient.width(); ++x)
            line[x] = qRgb(x * 255 / 3000, y * 255 / 2000, 0);
    }
    // One layer serves all the scroll positions on purpose: the second is a small move, the third
    // jumps far away and the fourth goes back to the top, so a scaled part kept from an earlier
    // view must not be used where it doesn't reach.
    PictureLayer layer;
    QImage surface(200, 150, QImage::Format_ARGB32_Premultiplied);
    for (const QPoint scroll :
         {QPoint(0, 0), QPoint(30, 20), QPoint(2400, 1600), QPoint(1200, 0)}) {
        const ViewMapping m{0.9, scroll.x(), scroll.y()};
        // Refilling removes what the previous position painted. As the gradient has no blue, any
        // blue left at a probe means that it was not painted.
        surface.fill(Qt::blue);
        {
            QPainter painter(&surface);
            layer.draw(painter, gradient, m, surface.rect());
        }
        for (const QPoint view : {QPoint(0, 0), QPoint(199, 149), QPoint(100, 70)}) {
            // The optional can be dereferenced because every probe lies within the scaled 2700 x
            // 1800 picture. View (199, 149) at scroll (2400, 1600) is picture pixel (2887, 1943),
            // with red 245 and green 247.
            const QRgb expected = gradient.pixel(*m.pixelAt(view, gradient.size()));
            const QRgb got = surface.pixel(view);
            EXPECT_NEAR(qRed(got), qRed(expected), 2) << scroll.x() << " " << view.x();
            EXPECT_NEAR(qGreen(got), qGreen(expected), 2) << scroll.y() << " " << view.y();
            EXPECT_EQ(qBlue(got), 0);
        }
    }
}

TEST(PictureLayerTest, HalvingAveragesBlocks) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 0, qRgb(100, 200, 40));
    image.setPixel(0, 1, qRgb(100, 200, 40));
    image.setPixel(1, 1, qRgb(0, 0, 0));
    // The third column has no partner and is dropped, leaving a width of 1. Its white would
    // brighten the result if it were counted.
    image.setPixel(2, 0, qRgb(255, 255, 255));
    image.setPixel(2, 1, qRgb(255, 255, 255));
    const QImage half = halvePicture(image);
    ASSERT_EQ(half.size(), QSize(1, 1));
    // Each channel is the mean of four pixels: green is (0 + 200 + 200 + 0) / 4 = 100.
    EXPECT_EQ(half.pixel(0, 0), qRgb(50, 100, 20));
}

TEST(AnnotationLabelsTest, RulerLengthIsCutNotRounded) {
    // The root of 99 * 99 + 5 * 5 is about 99.13, and the text keeps only the 99.
    EXPECT_EQ(rulerLengthText(0, 0, 99, 5), "99 px");
    EXPECT_EQ(rulerLengthText(0, 0, 3, 4), "5 px");
    EXPECT_EQ(rulerLengthText(7, 7, 7, 7), "0 px");
    EXPECT_EQ(rulerLengthText(10, 0, 0, 0), "10 px");
}

namespace {

// Whether any point of the segment a-b comes within `margin` of the rectangle.
bool touches(const QRectF& r, QPointF a, QPointF b, double margin) {
    const QRectF grown = r.adjusted(-margin, -margin, margin, margin);
    // The segment is sampled at 401 points instead of being intersected exactly. The longest one
    // in these tests is about 361 pixels, so samples are less than a pixel apart; a much longer
    // segment would need more steps.
    for (int i = 0; i <= 400; ++i)
        if (grown.contains(a + (b - a) * (i / 400.0))) return true;
    return false;
}

}  // namespace

TEST(AnnotationLabelsTest, RulerLabelSitsBesideTheMiddleClearOfTheLine) {
    const QSize canvas(850, 585);
    const QSizeF text(42, 17);
    struct Case {
        QPointF s, e;
        const char* side;  // where the label lies from the middle
    } cases[] = {
        {{100, 100}, {300, 120}, "above"}, {{100, 400}, {300, 300}, "above"},  // rising right
        {{100, 300}, {400, 100}, "above"}, {{300, 100}, {100, 100}, "above"},
        {{100, 100}, {120, 300}, "right"}, {{120, 300}, {100, 100}, "right"},
        {{200, 300}, {230, 100}, "right"}, {{100, 100}, {200, 200}, "above"},
        {{100, 200}, {200, 100}, "above"}, {{100, 100}, {130, 110}, "above"},
    };
    for (const Case& c : cases) {
        const QRectF r = rulerLabelRect(c.s, c.e, text, canvas);
        const QPointF mid = (c.s + c.e) * 0.5;
        EXPECT_FALSE(touches(r, c.s, c.e, 1.5)) << c.s.x() << "," << c.s.y();
        EXPECT_EQ(r.size(), text);
        // The upper limit stops a label from meeting the clearance check simply by being placed
        // far away.
        EXPECT_LT(QLineF(r.center(), mid).length(), 45.0) << c.s.x() << "," << c.s.y();
        if (QLatin1String(c.side) == QLatin1String("above")) {
            EXPECT_LT(r.center().y(), mid.y()) << c.s.x() << "," << c.s.y();
        } else {
            EXPECT_GT(r.center().x(), mid.x()) << c.s.x() << "," << c.s.y();
        }
    }
    // A ruler of length 0: up and right of its point.
    EXPECT_EQ(rulerLabelRect({200, 200}, {200, 200}, text, canvas),
              QRectF(QPointF(205, 195 - 17), text));
    // Kept inside the canvas, the left edge winning on a canvas too narrow.
    EXPECT_EQ(rulerLabelRect({0, 300}, {0, 300}, text, canvas).left(), 5);
    // QRectF::right() is left plus width, without the minus one of QRect, so the 5 pixel border
    // gives exactly 845. The ruler point at 900 lies outside the canvas and its label is pulled
    // back in.
    EXPECT_EQ(rulerLabelRect({900, 300}, {900, 300}, text, canvas).right(), 850 - 5);
    EXPECT_EQ(rulerLabelRect({100, 0}, {300, 0}, text, canvas).top(), 5);
    EXPECT_EQ(rulerLabelRect({100, 700}, {100, 700}, text, canvas).bottom(), 585 - 5);
    // A text 42 wide cannot fit in 40, so both borders cannot be kept.
    EXPECT_EQ(rulerLabelRect({10, 100}, {30, 100}, text, QSize(40, 300)).left(), 5);
}

TEST(AnnotationLabelsTest, ProtractorLabelLiesOutsideTheAngleClearOfBothArms) {
    const QSizeF text(48, 17);
    const QPointF v(300, 300);
    for (int first = 0; first < 360; first += 30) {
        // The openings include both extremes: at 0 the arms coincide, and at 180 they form a
        // straight line with no smaller side to avoid.
        for (int opening : {0, 10, 45, 90, 135, 170, 180}) {
            const auto arm = [&v](double degrees) {
                const double a = degrees * 3.141592653589793 / 180;
                // The sine is negated because y grows downwards on screen, so angles run
                // anticlockwise: 90 degrees ends at (300, 150).
                return v + QPointF(std::cos(a), -std::sin(a)) * 150;
            };
            const QPointF a1 = arm(first), a2 = arm(first + opening);
            const QRectF r = protractorLabelRect(v, a1, a2, text);
            EXPECT_FALSE(touches(r, v, a1, 1.0)) << first << " " << opening;
            EXPECT_FALSE(touches(r, v, a2, 1.0)) << first << " " << opening;
            EXPECT_GT(QLineF(r.center(), v).length(), 5 + 8) << first << " " << opening;
            EXPECT_LT(QLineF(r.center(), v).length(), 45.0) << first << " " << opening;
        }
    }
    // Arms not yet apart (both on the vertex): up and right of it, as before.
    const QRectF r = protractorLabelRect(v, v, v, text);
    EXPECT_GT(r.center().x(), v.x());
    EXPECT_LT(r.center().y(), v.y());
}

TEST(AnnotationLabelsTest, ProtractorAngle) {
    // The expected value is slightly above 90 because the conversion to degrees divides by a pi
    // with one digit fewer. The gap is small but wider than EXPECT_DOUBLE_EQ allows, so a plain
    // 90.0 would not match.
    EXPECT_DOUBLE_EQ(CustomCanvas::CalculateAngle(1, 0, 0, 1),
                     90.0 * 3.141592653589793 / 3.14159265358979);
    EXPECT_EQ(angleText(CustomCanvas::CalculateAngle(1, 0, 0, 1)), QString("90.0") + QChar(0xB0));
    EXPECT_EQ(angleText(CustomCanvas::CalculateAngle(1, 0, -2, 0)), QString("180.0") + QChar(0xB0));
    // An arm of length 0 has no direction; the result is 0 rather than a division by zero.
    EXPECT_EQ(CustomCanvas::CalculateAngle(0, 0, 1, 1), 0.0);
    EXPECT_EQ(angleText(CustomCanvas::CalculateAngle(3, 4, 3, 4)), QString("0.0") + QChar(0xB0));
    // Parallel arms whose cosine rounds past 1 still give a number.
    for (double k : {0.1, 0.3, 0.7, 1.1, 3.3, 7.9}) {
        const double a = CustomCanvas::CalculateAngle(k, 3 * k, 0.7 * k, 2.1 * k);
        EXPECT_FALSE(std::isnan(a)) << k;
        // The arc cosine is very steep near 1, so a rounding error in the last digit of the cosine
        // grows to nearly a millionth of a degree. The tolerance has to be this wide.
        EXPECT_NEAR(a, 0.0, 1e-5);
        const double b = CustomCanvas::CalculateAngle(k, 3 * k, -0.7 * k, -2.1 * k);
        EXPECT_NEAR(b, 180.0, 1e-5) << k;
    }
}

// --- Painting on the main window's canvas ---

class CanvasPaintTest : public MainWindowFixture {
protected:
    void show(const QImage& picture) {
        placePicture(picture);
        window->ShowTakenInPicture();
    }
    // Paints the canvas into an image of its own size, so that coordinates in the image are view
    // pixels. Calling paintCanvas directly gives the current state without waiting for a paint
    // event.
    QImage render() {
        CustomCanvas* canvas = window->Canvas1();
        QImage surface(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        surface.fill(Qt::black);
        QPainter painter(&surface);
        canvas->paintCanvas(painter, surface.rect());
        return surface;
    }
    // The tolerance accepts blended edge pixels, and alpha is ignored.
    static bool near(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    }
    // QRect's right() and bottom() are the last pixels inside, hence the <= in both loops. The
    // area must lie within the image, as nothing clips it.
    static int countNear(const QImage& image, QRect area, QRgb color) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += near(image.pixel(x, y), color);
        return n;
    }
};

TEST_F(CanvasPaintTest, PictureIsDrawnZoomedAndScrolled) {
    const QImage picture = patterned(1000, 800);
    show(picture);
    // The zoom is set before the scroll bars because their range depends on it, and a scroll bar
    // limits a value to its current range.
    window->sldZoom()->setValue(200);
    window->hScrollbar()->setValue(120);
    window->vScrollbar()->setValue(40);
    const QImage shown = render();
    EXPECT_EQ(shown.pixel(0, 0), picture.pixel(60, 20));
    // (101 + 120) / 2 = 110.5 and (31 + 40) / 2 = 35.5 are both cut, which tells cutting from
    // rounding.
    EXPECT_EQ(shown.pixel(101, 31), picture.pixel(110, 35));
}

TEST_F(CanvasPaintTest, AnnotationsFollowThePictureWhenItScrolls) {
    show(QImage(patterned(1000, 800)).convertToFormat(QImage::Format_ARGB32));
    // On plain white, red pixels can come only from the ruler; the pattern has reddish pixels of
    // its own.
    doc().mypict.fill(Qt::white);
    window->Canvas1()->update();
    window->popMouseAction()->setCurrentIndex(CustomCanvas::DrawRuler);
    CustomCanvas* canvas = window->Canvas1();
    canvas->Event_MouseDown(100, 300);
    canvas->Event_MouseDrag(400, 300);
    canvas->Event_MouseUp(400, 300);
    EXPECT_EQ(doc().startX, 100);
    EXPECT_EQ(doc().endX, 400);

    QImage shown = render();
    // The band holds 200 x 4 pixels, so more than 150 red ones mean a line along most of its
    // length.
    EXPECT_GT(countNear(shown, QRect(150, 298, 200, 4), qRgb(255, 0, 0)), 150);
    // Scrolled 50 to the right, the ruler moves with the picture.
    window->hScrollbar()->setValue(50);
    shown = render();
    EXPECT_GT(countNear(shown, QRect(100, 298, 200, 4), qRgb(255, 0, 0)), 150);
    // The ruler now ends at view column 350. One left at its old place would still show red in
    // columns 360 to 399.
    EXPECT_EQ(countNear(shown, QRect(360, 290, 40, 20), qRgb(255, 0, 0)), 0);

    // Another mode hides it; the state stays.
    window->popMouseAction()->setCurrentIndex(CustomCanvas::Drag);
    EXPECT_EQ(countNear(render(), QRect(100, 298, 200, 4), qRgb(255, 0, 0)), 0);
    EXPECT_EQ(doc().endX, 400);
}

TEST_F(CanvasPaintTest, SelectionIsOutlinedInSelectModeOnly) {
    show(patterned(1000, 800));
    doc().mypict.fill(Qt::black);
    doc().mSelectedRect = QRectF(100, 100, 200, 100);
    window->popMouseAction()->setCurrentIndex(CustomCanvas::Select);
    QImage shown = render();
    const QRect top(100, 100, 200, 1);
    // The one-row strip has 200 pixels, and needing over 60 of both blue and white calls for an
    // outline that alternates between them.
    EXPECT_GT(countNear(shown, top, qRgb(0, 0, 255)), 60);
    EXPECT_GT(countNear(shown, top, qRgb(255, 255, 255)), 60);
    EXPECT_EQ(countNear(shown, QRect(150, 150, 50, 20), qRgb(0, 0, 255)), 0);  // not filled

    // While dragging, the tinted rectangle follows the pointer instead.
    CustomCanvas* canvas = window->Canvas1();
    canvas->Event_MouseDown(500, 400);
    // The drag runs up and to the left, so the rectangle must be drawn properly when its end lies
    // before its start. It spans 400 to 500 by 300 to 400 and contains the area counted below.
    canvas->Event_MouseDrag(400, 300);
    shown = render();
    EXPECT_GT(countNear(shown, QRect(420, 320, 50, 50), qRgb(0, 0, 175)), 2000);
    EXPECT_EQ(countNear(shown, top, qRgb(255, 255, 255)), 0);

    // The mouse button was not released, so this also covers leaving the mode in the middle of a
    // drag.
    window->popMouseAction()->setCurrentIndex(CustomCanvas::CrosshairsOnly);
    EXPECT_EQ(countNear(render(), QRect(420, 320, 50, 50), qRgb(0, 0, 175)), 0);
}

TEST_F(CanvasPaintTest, AnnotationColourShowsAtOnce) {
    show(patterned(1000, 800));
    doc().mypict.fill(Qt::white);
    window->popMouseAction()->setCurrentIndex(CustomCanvas::DrawProtractor);
    CustomCanvas* canvas = window->Canvas1();
    // Pressing sets the vertex, whose dot is then on the canvas before the colour is chosen. No
    // further mouse event follows, so the new colour has to come from the menu choice alone.
    canvas->Event_MouseDown(200, 200);
    ASSERT_TRUE(window->chooseMenuItem("ColorBlue"));
    EXPECT_EQ(window->lblAnnotationColor()->text(), "Annotation Color = Blue");
    EXPECT_EQ(doc().AnnotationColor, 0x0000FFu);
    EXPECT_GT(countNear(render(), QRect(196, 196, 9, 9), qRgb(0, 0, 255)), 10);

    const struct {
        const char* item;
        QRgb color;
        const char* label;
    } colours[] = {{"ColorRed", 0xFF0000, "Annotation Color = Red"},
                   {"ColorGreen", 0x00FF00, "Annotation Color = Green"},
                   {"ColorBlack", 0x000000, "Annotation Color = Black"},
                   {"ColorWhite", 0xFFFFFF, "Annotation Color = White"}};
    for (const auto& c : colours) {
        ASSERT_TRUE(window->chooseMenuItem(c.item));
        // The stored colour is plain 0xRRGGBB with no alpha byte; a value made with qRgb() would
        // compare unequal.
        EXPECT_EQ(doc().AnnotationColor, c.color) << c.item;
        EXPECT_EQ(window->lblAnnotationColor()->text(), c.label);
    }
}

TEST_F(CanvasPaintTest, AnnotationsKeepTheirSizeOnScreenAtEveryZoom) {
    show(patterned(1000, 800));
    doc().mypict.fill(Qt::white);
    window->popMouseAction()->setCurrentIndex(CustomCanvas::DrawProtractor);
    window->Canvas1()->Event_MouseDown(50, 40);  // vertex at picture (50, 40)
    int dots[2] = {};
    const double zooms[2] = {0.5, 4.0};
    for (int i = 0; i < 2; ++i) {
        window->Canvas1()->setZoomFactor(zooms[i]);
        const QPoint at(int(50 * zooms[i]), int(40 * zooms[i]));
        // At zoom 0.5 the vertex is at view (25, 20), so this square begins at row 0. A vertex
        // nearer to the top would make countNear read outside the image.
        dots[i] = countNear(render(), QRect(at - QPoint(20, 20), QSize(41, 41)), qRgb(255, 0, 0));
    }
    EXPECT_GT(dots[0], 50);  // a dot about 10 view pixels across
    EXPECT_LT(dots[0], 120);
    // A dot that grew with the picture would cover 64 times the area at the second zoom, which is
    // eight times the first.
    EXPECT_NEAR(dots[1], dots[0], 10);
}
