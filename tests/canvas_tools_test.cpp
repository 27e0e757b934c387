// Zoom, scrolling, pointer tracking and the canvas's mouse tools on the main window.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>

#include "app/DocumentState.h"
#include "canvas/CustomCanvas.h"
#include "dialogs/charts/winLineChart.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

using fixtures::filled;

// Works at two levels: most tests call the window's and the canvas's handlers directly with view
// coordinates, while a few send real Qt events to cover the translation in between. The position
// in the picture is the view position plus the scroll offset, divided by the zoom factor.
class CanvasToolsTest : public MainWindowFixture {
protected:
    // A line chart left behind would outlive its test and break the check that none exists after
    // using the crosshairs only.
    void TearDown() override {
        DefaultInstance<winLineChart>::destroy();
        MainWindowFixture::TearDown();
    }
    // Brings the picture in as the window does for one it has just received, which also sets the
    // canvas's centring values that the drag test reads.
    void show(const QImage& picture) {
        placePicture(picture);
        window->ShowTakenInPicture();
    }
    // The enum value is used as the index in the box, so the entries must stay in the order of
    // MouseMode.
    void mode(CustomCanvas::MouseMode m) { window->popMouseAction()->setCurrentIndex(m); }
    CustomCanvas& canvas() { return *window->Canvas1(); }
    // Press and release on one spot, with no drag in between.
    void click(int x, int y) {
        canvas().Event_MouseDown(x, y);
        canvas().Event_MouseUp(x, y);
    }
};

}  // namespace

TEST_F(CanvasToolsTest, SliderAppliesOnlyZoomsTheCanvasTakes) {
    EXPECT_EQ(window->sldZoom()->minimum(), 20);
    EXPECT_EQ(window->sldZoom()->maximum(), 500);
    window->sldZoom()->setValue(5);  // held at 20: no position the canvas refuses
    EXPECT_EQ(window->sldZoom()->value(), 20);
    EXPECT_DOUBLE_EQ(canvas().ZoomFactor(), 0.2);
    EXPECT_EQ(window->lblZoom()->text(), "20%");
    window->sldZoom()->setValue(57);
    EXPECT_EQ(window->lblZoom()->text(), "57%");
    window->sldZoom()->setValue(500);
    EXPECT_DOUBLE_EQ(canvas().ZoomFactor(), 5.0);
    EXPECT_EQ(window->lblZoom()->text(), "500%");
    window->btnSet1to1_Pressed();
    EXPECT_DOUBLE_EQ(canvas().ZoomFactor(), 1.0);
    EXPECT_EQ(window->lblZoom()->text(), "100%");

    // The canvas itself refuses what lies outside its limits.
    for (double bad : {0.19999, 40.0001, std::nan("")}) {
        // Two values just outside the limits 0.2 and 40, and NaN. NaN compares false with both
        // limits, so a check that only looks for too small or too large would let it pass.
        canvas().setZoomFactor(bad);
        EXPECT_DOUBLE_EQ(canvas().ZoomFactor(), 1.0);
    }
    // The canvas takes up to 40, eight times what the slider can reach.
    canvas().setZoomFactor(40.0);
    EXPECT_DOUBLE_EQ(canvas().ZoomFactor(), 40.0);
}

TEST_F(CanvasToolsTest, WheelStepsTheSliderByOne) {
    QSlider* slider = window->sldZoom();
    struct Step {
        int start, deltaX, deltaY, end;
    };
    // Only the sign of deltaY counts: -120 and -1 both add one. A sideways turn changes nothing,
    // and at 500 and 20 the slider stays at its end.
    for (const Step s : {Step{100, 0, -120, 101}, Step{100, 0, 120, 99}, Step{100, 0, -1, 101},
                         Step{100, 120, 0, 100}, Step{500, 0, -120, 500}, Step{20, 0, 120, 20}}) {
        slider->setValue(s.start);
        EXPECT_FALSE(window->Canvas1_MouseWheel(10, 10, s.deltaX, s.deltaY));
        EXPECT_EQ(slider->value(), s.end) << s.start << " " << s.deltaY;
        EXPECT_DOUBLE_EQ(canvas().ZoomFactor(), s.end / 100.0);
    }
    // A real wheel event turned away from the user zooms in.
    slider->setValue(100);
    // Qt reports this turn as +120, while the handler called above zooms in on a negative deltaY.
    // The sign is therefore turned round on the way from the event to the handler.
    QWheelEvent up(QPointF(5, 5), canvas().mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas(), &up);
    EXPECT_EQ(slider->value(), 101);
}

TEST_F(CanvasToolsTest, ScrollbarRangesFollowPictureZoomAndCanvas) {
    // The ranges below are worked out from this size; with another one they would all be wrong, so
    // the test stops here.
    ASSERT_EQ(canvas().size(), QSize(850, 585));
    show(filled(1000, 800, qRgb(1, 2, 3)));
    canvas().setZoomFactor(1.5);
    window->UpdateScrollbars();
    // 1000 * 1.5 - 850 = 650, and below 800 * 1.5 - 585 = 615.
    EXPECT_EQ(window->hScrollbar()->maximum(), 650);
    EXPECT_EQ(window->vScrollbar()->maximum(), 615);
    canvas().setZoomFactor(0.57);
    window->UpdateScrollbars();
    // At 0.57 the picture is 570 x 456 and fits, so the ranges end at 0 and do not go negative.
    EXPECT_EQ(window->hScrollbar()->maximum(), 0);
    EXPECT_EQ(window->vScrollbar()->maximum(), 0);

    // Without a picture the ranges stay.
    canvas().setZoomFactor(1.5);
    window->UpdateScrollbars();
    placePicture(QImage());
    canvas().setZoomFactor(3.0);
    window->UpdateScrollbars();
    EXPECT_EQ(window->hScrollbar()->maximum(), 650);

    window->hScrollbar()->setValue(120);
    EXPECT_EQ(doc().scrollOffsetX, 120);
}

TEST_F(CanvasToolsTest, PointerTrackingNamesThePixelAndItsColour) {
    QImage picture = filled(600, 300, qRgb(9, 9, 9));
    picture.setPixel(75, 12, qRgba(255, 128, 0, 40));  // non-premultiplied: RGB kept under alpha
    show(picture);
    canvas().setZoomFactor(2.0);
    window->UpdateScrollbars();
    window->hScrollbar()->setValue(100);
    window->Canvas1_MouseMove(51, 24);  // (51 + 100) / 2 = 75.5, 24 / 2 = 12
    EXPECT_EQ(window->lblStatusLine()->text(), "Pixel X = 75, Y = 12, RGB = (255, 128, 0)");
    EXPECT_EQ(doc().PointerImgX, 75);
    EXPECT_EQ(doc().PointerImgY, 12);

    window->hScrollbar()->setValue(0);
    // 600 / 2 = 300 is the first row past a picture 300 high, whose last row is 299. X would still
    // be on the picture, but one side outside is enough to clear the line.
    window->Canvas1_MouseMove(20, 600);  // below the picture
    EXPECT_EQ(window->lblStatusLine()->text(), "Pixel X = , Y = , RGB = ( , )");
    EXPECT_EQ(doc().PointerImgX, 0);
    EXPECT_EQ(doc().PointerImgY, 0);
}

TEST_F(CanvasToolsTest, CursorFollowsTheMode) {
    const QImage& crosshair = CustomCanvas::CrosshairImage();
    // A null image would give a hot spot of (0, 0) and make the comparison below meaningless.
    ASSERT_FALSE(crosshair.isNull());
    mode(CustomCanvas::Drag);
    window->Canvas1_MouseMove(5, 5);
    EXPECT_EQ(canvas().cursor().shape(), Qt::OpenHandCursor);
    // Relies on the modes from Select to GetPixelColumn having consecutive values that are also
    // indexes in the box.
    for (int m = CustomCanvas::Select; m <= CustomCanvas::GetPixelColumn; ++m) {
        window->popMouseAction()->setCurrentIndex(m);
        window->Canvas1_MouseMove(5, 5);
        EXPECT_EQ(canvas().cursor().shape(), Qt::BitmapCursor) << m;
        EXPECT_EQ(canvas().cursor().hotSpot(),
                  QPoint(crosshair.width() / 2, crosshair.height() / 2));
    }
    window->Canvas1_MouseExit();
    // The canvas has no cursor of its own any more, so Qt uses the one of its parent.
    EXPECT_FALSE(canvas().testAttribute(Qt::WA_SetCursor));
}

TEST_F(CanvasToolsTest, DragMovesThePictureWithTheHandFromTheScrollbars) {
    show(filled(2000, 1500, qRgb(0, 0, 0)));
    EXPECT_LT(canvas().mXScroll, 0);  // the centring of a picture wider than the canvas
    mode(CustomCanvas::Drag);
    // The drag has to start from these two values. Starting from the negative mXScroll would end
    // somewhere other than 310.
    window->hScrollbar()->setValue(300);
    window->vScrollbar()->setValue(200);

    // Through Qt's own events: a move with the button held is a drag step.
    const auto send = [this](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        // Qt names no button for a move; the held one appears only in buttons. On release it is
        // the other way round, so the caller passes NoButton there.
        QMouseEvent e(type, QPointF(p), canvas().mapToGlobal(QPointF(p)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&canvas(), &e);
    };
    send(QEvent::MouseButtonPress, {400, 300}, Qt::LeftButton);
    EXPECT_EQ(canvas().cursor().shape(), Qt::ClosedHandCursor);
    send(QEvent::MouseMove, {390, 320}, Qt::LeftButton);  // hand left and down
    // The scrollbars move against the hand: 10 to the left adds 10, and 20 down takes 20 off 200.
    EXPECT_EQ(window->hScrollbar()->value(), 310);
    EXPECT_EQ(window->vScrollbar()->value(), 180);
    EXPECT_EQ(doc().scrollOffsetX, 310);
    EXPECT_EQ(doc().scrollOffsetY, 180);
    // Unheld, the values would be 310 - 1610 = -1300 and 180 + 2320 = 2500.
    send(QEvent::MouseMove, {2000, -2000}, Qt::LeftButton);  // far beyond: held at the ends
    EXPECT_EQ(window->hScrollbar()->value(), 0);
    EXPECT_EQ(window->vScrollbar()->value(), window->vScrollbar()->maximum());
    send(QEvent::MouseButtonRelease, {2000, -2000}, Qt::NoButton);
    EXPECT_EQ(canvas().cursor().shape(), Qt::OpenHandCursor);

    // At 200 % the picture still moves by the hand's travel in view pixels.
    canvas().setZoomFactor(2.0);
    window->UpdateScrollbars();
    window->hScrollbar()->setValue(100);
    canvas().Event_MouseDown(50, 50);
    canvas().Event_MouseDrag(40, 50);
    // The scrollbar counts view pixels, so 10 pixels of travel add 10 at 200 % too, not the 5
    // picture pixels they cover.
    EXPECT_EQ(window->hScrollbar()->value(), 110);
}

TEST_F(CanvasToolsTest, SelectStoresTheRectangleInViewPixels) {
    mode(CustomCanvas::Select);
    canvas().Event_MouseDown(200, 150);
    EXPECT_TRUE(doc().mDragging);
    canvas().Event_MouseDrag(120, 200);
    EXPECT_EQ(doc().mCurrentX, 120);
    EXPECT_FALSE(doc().mSelectedRect.has_value());
    canvas().Event_MouseUp(50, 300);
    ASSERT_TRUE(doc().mSelectedRect.has_value());
    // The press at (200, 150) and the release at (50, 300) are put in order, so the left edge is
    // 50 and both sides are 150. The drag point in between leaves no trace.
    EXPECT_EQ(*doc().mSelectedRect, QRectF(50, 150, 150, 150));
    EXPECT_FALSE(doc().mDragging);
    EXPECT_EQ(canvas().cursor().shape(), Qt::BitmapCursor);

    click(30, 40);
    // A click without a drag replaces the selection by an empty rectangle at that point; it does
    // not clear it.
    EXPECT_EQ(*doc().mSelectedRect, QRectF(30, 40, 0, 0));
}

TEST_F(CanvasToolsTest, RulerEndsArePicturePointsKeptOnThePicture) {
    show(filled(800, 600, qRgb(255, 255, 255)));
    canvas().setZoomFactor(3.0);
    window->UpdateScrollbars();
    window->hScrollbar()->setValue(30);
    mode(CustomCanvas::DrawRuler);
    canvas().Event_MouseDown(10, 9);  // (10 + 30) / 3 = 13.3, 9 / 3 = 3
    EXPECT_EQ(doc().startX, 13);
    EXPECT_EQ(doc().startY, 3);
    EXPECT_EQ(doc().endX, 13);
    EXPECT_TRUE(doc().isDrawing);

    // The pointer's move handler leaves the end to the drag.
    window->Canvas1_MouseMove(300, 300);
    EXPECT_EQ(doc().endX, 13);
    // (5000 + 30) / 3 lies far past 800 and -40 above the top, so both are brought back to the
    // picture's edges.
    canvas().Event_MouseDrag(5000, -40);
    EXPECT_EQ(doc().endX, 800);  // the right edge itself
    EXPECT_EQ(doc().endY, 0);
    // Ends the drawing without moving the end: (10, 10) would have given 13, but the last drag's
    // 800 stays.
    canvas().Event_MouseUp(10, 10);
    EXPECT_FALSE(doc().isDrawing);
    EXPECT_EQ(doc().endX, 800);
    canvas().Event_MouseDrag(100, 100);  // no ruler drag without a press
    EXPECT_EQ(doc().endX, 800);

    ASSERT_TRUE(window->chooseMenuItem("AnnotationRemoveRuler"));
    // -1 stands for no ruler, because 0 is a real place on the picture.
    EXPECT_EQ(doc().startX, -1);
    EXPECT_EQ(doc().startY, -1);
    EXPECT_EQ(doc().endX, -1);
    EXPECT_EQ(doc().endY, -1);
}

TEST_F(CanvasToolsTest, ProtractorTakesThreePointsOnThePicture) {
    show(filled(100, 50, qRgb(255, 255, 255)));
    canvas().setZoomFactor(2.0);
    mode(CustomCanvas::DrawProtractor);
    // 201 / 2 = 100.5 is past the width 100 and the click is ignored. 200 / 2 = 100 on the next
    // try equals it and counts.
    click(201, 100);  // just past the right edge
    EXPECT_EQ(canvas().clickCount, 0);
    click(200, 100);  // the corner counts
    EXPECT_EQ(canvas().clickCount, 1);
    EXPECT_DOUBLE_EQ(canvas().vertexX, 100.0);
    EXPECT_DOUBLE_EQ(canvas().vertexY, 50.0);
    click(10, 20);
    click(30, 7);
    EXPECT_EQ(canvas().clickCount, 3);
    // The points come in the order vertex, first arm, second arm. They keep their fractions, 7 / 2
    // = 3.5, unlike the ruler's whole numbers.
    EXPECT_DOUBLE_EQ(canvas().arm1X, 5.0);
    EXPECT_DOUBLE_EQ(canvas().arm2Y, 3.5);
    click(50, 50);  // a fourth starts again
    EXPECT_EQ(canvas().clickCount, 1);
    EXPECT_DOUBLE_EQ(canvas().vertexX, 25.0);
    // The new vertex also clears the old arms, so no arm of the last angle stays with it.
    EXPECT_DOUBLE_EQ(canvas().arm1X, -1.0);

    ASSERT_TRUE(window->chooseMenuItem("AnnotationRemoveProtractor"));
    EXPECT_EQ(canvas().clickCount, 0);
    EXPECT_DOUBLE_EQ(canvas().vertexX, -1.0);
    EXPECT_DOUBLE_EQ(canvas().vertexY, -1.0);

    // Scrolled, a point is stored where it lies on the picture.
    placePicture(filled(1000, 800, qRgb(255, 255, 255)));
    canvas().setZoomFactor(1.0);
    window->UpdateScrollbars();
    window->hScrollbar()->setValue(40);
    // (10 + 40) / 1 = 50: the scroll offset counts for the protractor as it does for the ruler.
    click(10, 10);
    EXPECT_DOUBLE_EQ(canvas().vertexX, 50.0);
}

TEST_F(CanvasToolsTest, CrosshairsOnlyChangesNothing) {
    mode(CustomCanvas::CrosshairsOnly);
    // A copy, not a reference, or the comparisons below would set the state against itself.
    const DocumentState before = doc();
    canvas().Event_MouseDown(100, 100);
    canvas().Event_MouseDrag(200, 200);
    canvas().Event_MouseUp(200, 200);
    // The press position is still recorded in this mode, and the drag to 200 does not move it.
    EXPECT_EQ(canvas().PrevMouseX, 100);
    EXPECT_EQ(doc().startX, before.startX);
    EXPECT_EQ(doc().mSelectedRect.has_value(), before.mSelectedRect.has_value());
    EXPECT_EQ(doc().scrollOffsetX, before.scrollOffsetX);
    EXPECT_EQ(canvas().clickCount, 0);
    EXPECT_EQ(DefaultInstance<winLineChart>::existing(), nullptr);
}

TEST_F(CanvasToolsTest, PicFitsTheWidthAndCentres) {
    struct Case {
        QSize picture;
        double zoom;  // 0: the fit is refused and the zoom stays 1
        int64_t xScroll, yScroll;
    };
    // The zoom is 850 / width if the canvas takes it: 850 / 5000 = 0.17 and 850 / 20 = 42.5 are
    // outside its limits. The centring uses the unzoomed size and drops fractions towards zero:
    // (850 - 401) / 2 = 224.5 gives 224, and (850 - 1001) / 2 = -75.5 gives -75.
    for (const Case c : {Case{{850, 585}, 1.0, 0, 0}, Case{{401, 300}, 850.0 / 401, 224, 142},
                         Case{{1001, 585}, 850.0 / 1001, -75, 0}, Case{{5000, 585}, 0, -2075, 0},
                         Case{{20, 585}, 0, 415, 0}}) {
        // A refused fit leaves the zoom as it was, so it is set back to 1 or the last round's zoom
        // would show up here.
        canvas().setZoomFactor(1.0);
        canvas().Pic(filled(c.picture.width(), c.picture.height(), qRgb(0, 0, 0)));
        EXPECT_DOUBLE_EQ(canvas().ZoomFactor(), c.zoom == 0 ? 1.0 : c.zoom) << c.picture.width();
        EXPECT_EQ(canvas().mXScroll, c.xScroll) << c.picture.width();
        EXPECT_EQ(canvas().mYScroll, c.yScroll) << c.picture.width();
        EXPECT_EQ(canvas().picture().size(), c.picture);
    }
}
