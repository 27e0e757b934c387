// The levels dialog: its opening, the range fields, the channel views, live
// update, and what OK leaves for the Histogram command.
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "commands/CommandFrame.h"
#include "dialogs/levels/winHistogram.h"
#include "support/MainWindowFixture.h"

namespace {

using imaging::operations::Levels;
using imaging::operations::UInt8Range;

// Red runs 0..255 across, green down, blue is their difference.
QImage ramp(int w = 256, int h = 64) {
    // Width and height must be at least 2, since each is reduced by one and used as a divisor. At
    // 256 wide red equals x exactly, and blue is (x + y) % 256. Alpha is a constant 200, not
    // opaque, so a change to it would show in comparisons.
    QImage p(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixel(x, y, qRgba(x * 255 / (w - 1), y * 255 / (h - 1), (x + y) % 256, 200));
    return p;
}

// The dialog under test is a single default instance that works on the main window's picture and
// leaves its result there. The helpers operate it through its real controls and events without
// showing it.
class LevelsDialogTest : public MainWindowFixture {
protected:
    void TearDown() override {
        // The dialog goes first, while the window it works with still exists.
        DefaultInstance<winHistogram>::destroy();
        MainWindowFixture::TearDown();
    }
    winHistogram& openWith(const QImage& picture) {
        // The order matters: the old instance is dropped, the picture is placed, and only then
        // does get() supply a new dialog that opens on that picture. Waiting at the end keeps the
        // opening preview from arriving in the middle of a test.
        DefaultInstance<winHistogram>::destroy();
        placePicture(picture);
        winHistogram& dialog = DefaultInstance<winHistogram>::get();
        dialog.waitForPreview();
        return dialog;
    }
    // The preview once it has arrived.
    static QImage previewOf(winHistogram& dialog) {
        // The preview does not arrive at once, so reading the canvas without waiting could return
        // the previous one.
        dialog.waitForPreview();
        return dialog.previewCanvas()->picture();
    }
    // The levels of the whole picture, reduced as the preview is.
    static QImage reducedResult(const QImage& picture, const Levels& levels) {
        // Levels are applied at full size and the result is reduced afterwards. Clamping and
        // rounding make the opposite order differ wherever reducing blends pixels.
        return PreviewDialogBase::reducedCopy(
            apply(picture, levels), PreviewDialogBase::fitToCanvas(picture.size(), {366, 366}));
    }
    // Types into a field and leaves it.
    static void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // sendEvent delivers the event before it returns, so the typed bound has been taken into
        // the ranges by the time this helper ends.
        QApplication::sendEvent(field, &out);
    }
    // Drags the input minimum handle of the view shown by dx (the control is 366 high).
    static void dragInputMinimum(winHistogram& dialog, int dx) {
        HistogramControl* histo = dialog.histo();
        // One pixel is one level, and the handle is grabbed 10 pixels to the right of its level.
        // With a minimum of 10, the press lands at x = 20 and a drag of 20 ends at level 30.
        const int x = histo->InputRange()->Minimum + 10;
        auto send = [histo](QEvent::Type type, int px, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(px, 300), histo->mapToGlobal(QPointF(px, 300)),
                          Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(histo, &e);
        };
        send(QEvent::MouseButtonPress, x, Qt::LeftButton);
        // Moves in two steps, as a real drag does. The end position must depend on the total
        // distance only, whatever stops lie between.
        send(QEvent::MouseMove, x + dx / 2, Qt::LeftButton);
        send(QEvent::MouseMove, x + dx, Qt::LeftButton);
        // Released at the point of the last move, so the range is already final. The release
        // matters for itself: it brings a new preview even when live update is off.
        send(QEvent::MouseButtonRelease, x + dx, Qt::NoButton);
    }
    static Levels full() { return {}; }
};

TEST_F(LevelsDialogTest, OpensWithFullRangesAClearedResultAndAPreviewOfTheReducedCopy) {
    // The accessor gives a reference, so the test can plant a stale result, which opening the
    // dialog must clear.
    window->levelsResult() = ramp(8, 8);  // left by an earlier dialog
    winHistogram& dialog = openWith(ramp(800, 600));
    EXPECT_EQ(dialog.windowTitle(), "Vexlo Image Viewer - Histogram");
    EXPECT_EQ(dialog.size(), QSize(698, 451));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(window->levelsResult().isNull());
    EXPECT_EQ(dialog.PopupMenu1()->currentText(), "RGB");
    EXPECT_EQ(dialog.PopupMenu1()->count(), 4);
    EXPECT_EQ(dialog.histo()->Type(), 0);
    EXPECT_TRUE(dialog.chkLiveUpdate()->isChecked());
    EXPECT_TRUE(dialog.histo()->LivePreview());
    EXPECT_EQ(dialog.chkLiveUpdate()->text(), "Live update of preview");
    EXPECT_EQ(dialog.StaticText1()->text(), "Input levels:");
    EXPECT_EQ(dialog.StaticText2()->text(), "Output levels:");
    for (QLineEdit* from : {dialog.tbInputFrom(), dialog.tbOutPutFrom()})
        EXPECT_EQ(from->text(), "0");
    for (QLineEdit* to : {dialog.tbInputTo(), dialog.tbOutputTo()}) EXPECT_EQ(to->text(), "255");
    // Compares addresses, not values: the control edits the dialog's own range in place, and the
    // RGB view works on red's.
    EXPECT_EQ(dialog.histo()->InputRange(), &dialog.ranges().InRangeRed);
    // 800 x 600 fits the 366 x 366 preview as 366 x 274, shown as it is.
    EXPECT_EQ(dialog.previewCanvas()->picture().size(), QSize(366, 274));
    // With full ranges the levels change nothing, so the preview must equal its source exactly.
    EXPECT_EQ(dialog.previewCanvas()->picture(), dialog.previewSource());
    EXPECT_EQ(dialog.Canvas1(), nullptr);
    // OK and Cancel take the focus when clicked, but are no tab stops.
    EXPECT_EQ(dialog.btnOK()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(dialog.btnCancel()->focusPolicy(), Qt::ClickFocus);
}

TEST_F(LevelsDialogTest, WithoutAPictureNothingIsShownOrLeftBehind) {
    winHistogram& dialog = openWith(QImage());
    EXPECT_TRUE(dialog.previewCanvas()->picture().isNull());
    dragInputMinimum(dialog, 50);
    type(dialog.tbOutputTo(), "100");
    dialog.btnOK()->click();
    // OK is reported as 1 even with no picture, so a caller has to look at the result itself,
    // which stays null.
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_TRUE(window->levelsResult().isNull());
}

TEST_F(LevelsDialogTest, TypedBoundsAreReadSafelyOrderedAndKeptWithin0To255) {
    struct Case {
        const char* name;
        UInt8Range in, out;  // set first through the fields
        // A pointer to the accessor, because the dialog it will be called on is created only
        // later, inside the loop.
        QLineEdit* (winHistogram::*field)() const;
        QString typed;
        QString fieldAfter;
        UInt8Range inAfter, outAfter;
    };
    using W = winHistogram;
    // The rows together give the rule: the leading number is read, its fraction dropped, the level
    // limited to 0..255 and then stopped at the opposite bound. So 100 typed as the upper bound of
    // 120..255 becomes 120. Text with no number, and nan, count as 0, while 1e999 overflows to
    // 255. The text is kept as typed when it names the level already set, as 0255 does.
    const Case cases[] = {
        {"300 shows 255", {0, 200}, {0, 255}, &W::tbInputTo, "300", "255", {0, 255}, {0, 255}},
        {"300 at 255 already", {0, 255}, {0, 255}, &W::tbInputTo, "300", "255", {0, 255}, {0, 255}},
        {"to below from", {120, 255}, {0, 255}, &W::tbInputTo, "100", "120", {120, 120}, {0, 255}},
        {"from above to", {0, 255}, {0, 180}, &W::tbOutPutFrom, "200", "180", {0, 255}, {180, 180}},
        {"negative to", {0, 255}, {0, 255}, &W::tbInputTo, "-5", "0", {0, 0}, {0, 255}},
        {"fraction dropped", {0, 255}, {0, 255}, &W::tbOutputTo, "12.7", "12", {0, 255}, {0, 12}},
        {"same level, other form",
         {0, 255},
         {0, 255},
         &W::tbInputTo,
         "0255",
         "0255",
         {0, 255},
         {0, 255}},
        {"letters read as 0", {0, 255}, {0, 255}, &W::tbOutputTo, "abc", "0", {0, 255}, {0, 0}},
        {"leading number", {0, 255}, {0, 255}, &W::tbOutputTo, " 77px", "77", {0, 255}, {0, 77}},
        {"empty field", {0, 255}, {10, 255}, &W::tbOutPutFrom, "", "0", {0, 255}, {0, 255}},
        {"overflow", {0, 100}, {0, 255}, &W::tbInputTo, "1e999", "255", {0, 255}, {0, 255}},
        {"not a number", {0, 255}, {0, 255}, &W::tbInputTo, "nan", "0", {0, 0}, {0, 255}},
        {"infinity", {0, 255}, {0, 255}, &W::tbInputTo, "-inf", "0", {0, 0}, {0, 255}},
        {"equal bounds", {0, 90}, {0, 255}, &W::tbInputFrom, "90", "90", {90, 90}, {0, 255}},
    };
    for (const Case& c : cases) {
        winHistogram& dialog = openWith(ramp(40, 30));
        // Since a bound stops at its opposite, a row's starting ranges must have Minimum no
        // greater than Maximum, or the set-up itself would be altered.
        type(dialog.tbInputTo(), QString::number(c.in.Maximum));
        type(dialog.tbInputFrom(), QString::number(c.in.Minimum));
        type(dialog.tbOutputTo(), QString::number(c.out.Maximum));
        type(dialog.tbOutPutFrom(), QString::number(c.out.Minimum));
        // Confirms that the set-up through the fields took effect, so a failure further on belongs
        // to the text typed for the case.
        ASSERT_EQ(dialog.ranges().InRangeRed, c.in) << c.name;
        QLineEdit* field = (dialog.*c.field)();
        type(field, c.typed);
        EXPECT_EQ(field->text(), c.fieldAfter) << c.name;
        const Levels& r = dialog.ranges();
        EXPECT_EQ(r.InRangeRed, c.inAfter) << c.name;
        EXPECT_EQ(r.OutRangeRed, c.outAfter) << c.name;
        // The RGB view gives all three channels the range.
        EXPECT_EQ(r.InRangeBlue, c.inAfter) << c.name;
        EXPECT_EQ(r.OutRangeGreen, c.outAfter) << c.name;
        // The preview follows, and always from a sound range.
        EXPECT_EQ(previewOf(dialog), apply(dialog.previewSource(), r)) << c.name;
    }
}

TEST_F(LevelsDialogTest, AChannelViewEditsItsOwnRangesAndRgbJoinsThemAgain) {
    winHistogram& dialog = openWith(ramp());
    dialog.PopupMenu1()->setCurrentIndex(2);  // Green
    EXPECT_EQ(dialog.histo()->Type(), 2);
    type(dialog.tbInputFrom(), "10");
    type(dialog.tbInputTo(), "200");
    // Continues from the typed minimum: 10 plus a drag of 20 gives the 30 expected next, and the
    // typed maximum of 200 stays.
    dragInputMinimum(dialog, 20);
    EXPECT_EQ(dialog.ranges().InRangeGreen, (UInt8Range{30, 200}));
    EXPECT_EQ(dialog.ranges().InRangeRed, (UInt8Range{0, 255}));
    EXPECT_EQ(dialog.ranges().InRangeBlue, (UInt8Range{0, 255}));

    dialog.PopupMenu1()->setCurrentIndex(3);  // Blue shows its own bounds
    EXPECT_EQ(dialog.tbInputFrom()->text(), "0");
    EXPECT_EQ(dialog.tbInputTo()->text(), "255");

    // Returning to RGB copies red's 0..255 over green, so the 30..200 set in the green view is
    // lost and not merged.
    dialog.PopupMenu1()->setCurrentIndex(0);  // RGB: red's ranges for all
    EXPECT_EQ(dialog.ranges().InRangeGreen, (UInt8Range{0, 255}));
    EXPECT_EQ(dialog.histo()->Type(), 0);
    // The handle is back at 0 after the change of view, so a drag of 40 ends at 40, now in all
    // three channels.
    dragInputMinimum(dialog, 40);
    EXPECT_EQ(dialog.tbInputFrom()->text(), "40");
    for (const UInt8Range& r :
         {dialog.ranges().InRangeRed, dialog.ranges().InRangeGreen, dialog.ranges().InRangeBlue})
        EXPECT_EQ(r, (UInt8Range{40, 255}));
}

TEST_F(LevelsDialogTest, WithLiveUpdateOffOnlyAReleasePreviewsButOkTakesTheRangesAsSet) {
    // Larger than the 366 x 366 preview in both directions, so the preview really is a reduction
    // and cannot be mistaken for the full result.
    const QImage picture = ramp(500, 420);
    winHistogram& dialog = openWith(picture);
    const QImage opening = dialog.previewCanvas()->picture();
    dialog.chkLiveUpdate()->setChecked(false);
    EXPECT_EQ(previewOf(dialog), opening);  // switching computes nothing

    // Typed in the RGB view, so it gives all three channels 0..100. The drag that follows happens
    // in the red view and raises red's minimum alone to 30.
    type(dialog.tbInputTo(), "100");
    dialog.PopupMenu1()->setCurrentIndex(1);
    EXPECT_EQ(previewOf(dialog), opening);

    dragInputMinimum(dialog, 30);  // a release still previews
    const Levels set = dialog.ranges();
    EXPECT_EQ(set.InRangeRed, (UInt8Range{30, 100}));
    EXPECT_EQ(previewOf(dialog), reducedResult(picture, set));

    // With live update off this change reaches no preview, yet OK must still use it.
    type(dialog.tbOutputTo(), "180");  // after the last preview
    const Levels atOk = dialog.ranges();
    dialog.btnOK()->click();
    EXPECT_EQ(window->modalResult(), 1);
    // The result is computed from the full picture with the ranges held at OK, and is not an
    // enlarged or outdated preview.
    EXPECT_EQ(window->levelsResult(), apply(picture, atOk));
}

TEST_F(LevelsDialogTest, AKnownRampUnderKnownRanges) {
    Levels l;
    l.InRangeRed = {50, 150};
    l.OutRangeGreen = {255, 255};
    // Equal input bounds split at the value: 127 maps to the lower output, 20, and 128 to the
    // upper, 220.
    l.InRangeBlue = {128, 128};  // a step, not a division by zero
    l.OutRangeBlue = {20, 220};
    QImage grey(256, 1, QImage::Format_ARGB32);
    // Alpha varies with the grey level to show that levels leave it alone. ARGB32 stores colours
    // unmultiplied, so even the nearly transparent pixels keep their exact values.
    for (int v = 0; v < 256; ++v) grey.setPixel(v, 0, qRgba(v, v, v, v));
    const QImage out = apply(grey, l);
    struct Expect {
        int v, red, green, blue;
    };
    // Red maps 50..150 onto 0..255 with rounding: 100 gives 127.5 and so 128, 127 gives 196.35 and
    // so 196, and 128 gives 198.9 and so 199. Green's output range is a single value, which makes
    // it 255 throughout.
    for (const Expect& e :
         {Expect{0, 0, 255, 20}, Expect{50, 0, 255, 20}, Expect{100, 128, 255, 20},
          Expect{127, 196, 255, 20}, Expect{128, 199, 255, 220}, Expect{150, 255, 255, 220},
          Expect{255, 255, 255, 220}}) {
        const QRgb p = out.pixel(e.v, 0);
        EXPECT_EQ(qRed(p), e.red) << e.v;
        EXPECT_EQ(qGreen(p), e.green) << e.v;
        EXPECT_EQ(qBlue(p), e.blue) << e.v;
        EXPECT_EQ(qAlpha(p), e.v) << e.v;
    }
    // Full ranges keep the picture; crossed ones never reach the pixels.
    EXPECT_EQ(apply(grey, Levels{}), grey);
    // A minimum above its maximum is rejected with an exception, not swapped. Code that builds
    // ranges without the dialog must keep them in order.
    l.OutRangeRed = {200, 100};
    EXPECT_THROW(apply(grey, l), std::invalid_argument);

    // The histograms: all three channels together, and each with its largest count.
    const auto h = imaging::operations::CreateHistograms(ramp(256, 4));
    // Red equals x at this width, so each value occurs once in each of the 4 rows.
    EXPECT_EQ(h.RedHistogram.Value(7), 4u);
    EXPECT_EQ(h.RedHistogram.Maximum, 4u);
    // For value 0 that is 4 from red, 256 from green and 4 from blue, 264 together.
    EXPECT_EQ(h.RGBHistogram.Value(0),
              h.RedHistogram.Value(0) + h.GreenHistogram.Value(0) + h.BlueHistogram.Value(0));
    // Green is constant along a row, and the 4 rows hold 0, 85, 170 and 255, so each of these
    // values is counted 256 times.
    EXPECT_EQ(h.GreenHistogram.Maximum, 256u);
}

TEST_F(LevelsDialogTest, TheHistogramCommandTakesTheResultOnlyAtOk) {
    const QImage picture = ramp(300, 200);
    placePicture(picture);
    window->ShowTakenInPicture();
    // Cancel runs first and must leave everything as it was, which gives the OK round the same
    // starting picture.
    for (bool ok : {false, true}) {
        Levels shown;
        // Captured by reference so that the handler can hand the ranges back through shown. The
        // command finishes within this round, while ok and shown still exist.
        ui->onModal = [&](QDialog& d) {
            auto& dialog = dynamic_cast<winHistogram&>(d);
            dragInputMinimum(dialog, 60);
            type(dialog.tbOutputTo(), "230");
            // Copied before the button is pressed, so the comparison does not depend on the dialog
            // after it has closed.
            shown = dialog.ranges();
            (ok ? dialog.btnOK() : dialog.btnCancel())->click();
            return dialog.result();
        };
        window->chooseMenuItem("ImageHistogram");
        if (!ok) {
            EXPECT_EQ(window->picture(), picture);
            EXPECT_TRUE(window->levelsResult().isNull());
        } else {
            // Dragged in the RGB view, so green has the new minimum as well, which confirms that
            // the drag took place before the pictures are compared.
            EXPECT_EQ(shown.InRangeGreen, (UInt8Range{60, 255}));
            EXPECT_EQ(window->picture(), apply(picture, shown));
            EXPECT_EQ(window->undoPicture(), picture);
            EXPECT_TRUE(window->levelsResult().isNull());  // taken, no second copy kept
        }
    }
    EXPECT_EQ(ui->modalDialogs, QStringList({"winHistogram", "winHistogram"}));
    EXPECT_TRUE(ui->messages.isEmpty());
}

}  // namespace
