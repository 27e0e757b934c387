/*
 * Checks the black-and-white threshold dialog and the operation behind it. The dialog tests open
 * it on a synthetic picture, wait for its preview, and compare the visible fields, the enabled
 * states and the settings stored when OK is pressed. The last two tests skip the dialog and call
 * the operation directly, for the settings it refuses and the colours it puts out. The dialog is a
 * default instance, so the fixture destroys it between openings and after each test.
 */
#include <QPushButton>

#include "dialogs/bitone/winBitoneThreshold.h"
#include "support/MainWindowFixture.h"

namespace {

using imaging::operations::Bitone;

class BitoneDialogTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winBitoneThreshold>::destroy();
        MainWindowFixture::TearDown();
    }
    // Destroying the old instance first makes the dialog start from its design values on the new
    // picture, and also ends any reference returned by an earlier call. The wait lets tests read a
    // finished preview.
    winBitoneThreshold& openWith(const QImage& picture) {
        DefaultInstance<winBitoneThreshold>::destroy();
        placePicture(picture);
        winBitoneThreshold& dialog = DefaultInstance<winBitoneThreshold>::get();
        dialog.waitForPreview();
        return dialog;
    }
    static QImage picture(int w, int h) {
        QImage p(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.setPixel(x, y, qRgb(x % 256, (x + y) % 256, y % 256));
        return p;
    }
    static QStringList texts(const winBitoneThreshold& b) {
        return {b.txtThreshold()->text(), b.txtAdaptiveThreshod()->text(),
                b.txtAdaptiveThreshodWidth()->text(), b.txtAdaptiveThreshodHeight()->text()};
    }
    static std::vector<bool> enabled(const winBitoneThreshold& b) {
        return {b.sldThreshold()->isEnabled(),
                b.txtThreshold()->isEnabled(),
                b.sldAdaptiveThreshod()->isEnabled(),
                b.txtAdaptiveThreshod()->isEnabled(),
                b.sldNaborhoodWidth()->isEnabled(),
                b.sldNaborhoodHeight()->isEnabled(),
                b.txtAdaptiveThreshodHeight()->isEnabled()};
    }
};

TEST_F(BitoneDialogTest, TheReducedCopyIs300WideWithItsHeightInProportion) {
    struct Case {
        QSize picture, copy;
    };
    // The height is 300 x height / width with the fraction dropped: 1920 x 1080 gives 168.75, so
    // 168. Small pictures are enlarged, as 7 x 21 becomes 300 x 900. The height is held between 1
    // and 32767: 301 x 1 would give less than 1 and becomes 1, and 10 x 1093 would give 32790 and
    // becomes 32767.
    const Case cases[] = {
        {{1000, 750}, {300, 225}},  {{1920, 1080}, {300, 168}}, {{800, 1200}, {300, 450}},
        {{299, 1000}, {300, 1003}}, {{281, 281}, {300, 300}},   {{7, 21}, {300, 900}},
        {{1, 1}, {300, 300}},       {{301, 1}, {300, 1}},       {{10, 1093}, {300, 32767}}};
    for (const Case& c : cases)
        EXPECT_EQ(winBitoneThreshold::reducedSize(c.picture), c.copy)
            << c.picture.width() << "x" << c.picture.height();
    winBitoneThreshold& b = openWith(picture(7, 21));
    EXPECT_EQ(b.previewSource().size(), QSize(300, 900));
    EXPECT_EQ(b.previewCanvas()->picture().size(), QSize(300, 900));  // cut off by the canvas
    EXPECT_EQ(b.previewCanvas()->size(), QSize(300, 300));
}

// The one canvas place holds the reduced copy under the preview: a translucent
// result shows over the window's colour, as on the main canvas, never over the
// copy beneath it.
TEST_F(BitoneDialogTest, ATranslucentPreviewDoesNotShowTheCopyBeneathIt) {
    QImage translucent = picture(40, 40);
    translucent.fill(qRgba(220, 20, 20, 128));  // half-transparent red
    winBitoneThreshold& b = openWith(translucent);
    const QRect place = b.previewCanvas()->geometry();
    const QImage shown = b.grab(place).toImage();
    for (const QPoint at : {QPoint(5, 5), QPoint(place.width() - 5, place.height() - 5)}) {
        // Black or white blended over grey keeps the three channels equal; the red copy showing
        // through would raise red above the others.
        const QColor c = shown.pixelColor(at);
        EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue())  // black or white over grey
            << c.red() << "," << c.green() << "," << c.blue();
    }
}

TEST_F(BitoneDialogTest, TheCheckBoxSwitchesTheModesAndTheFieldsFollowTheSliders) {
    winBitoneThreshold& b = openWith(picture(120, 90));
    EXPECT_EQ(b.windowTitle(), "Vexlo Image Viewer - Bitone Threshold");
    EXPECT_EQ(b.size(), QSize(941, 453));
    EXPECT_EQ(b.gpbBasic()->title(), "Basic Threshhold");
    EXPECT_EQ(b.lbAdaptiveThreshod()->text(), "Adaptive Threshod");
    EXPECT_EQ(b.lblNaborhoodHeight()->text(), "Naborhood Height");
    // The labels over both ends of each slider, in the group of their slider.
    const QList<QLabel*> ends = {b.lblSliderLow(),           b.lblSliderHigh(),
                                 b.lblAdaptiveThreshodLow(), b.lblAdaptiveThreshodHigh(),
                                 b.lblNaborhoodWidthLow(),   b.lblNaborhoodWidthHigh(),
                                 b.lblNaborhoodHeightLow(),  b.lblNaborhoodHeightHigh()};
    QStringList endTexts;
    for (QLabel* end : ends) {
        ASSERT_NE(end, nullptr);
        endTexts << end->text();
        EXPECT_EQ(end->parentWidget(),
                  end == ends[0] || end == ends[1] ? b.gpbBasic() : b.gpbAdaptive());
    }
    EXPECT_EQ(endTexts, (QStringList{"0", "255", "0", "255", "3", "50", "3", "50"}));
    EXPECT_EQ(texts(b), (QStringList{"50", "20", "5", "5"}));
    EXPECT_EQ(enabled(b), (std::vector<bool>{true, true, false, false, false, false, false}));
    EXPECT_TRUE(b.txtThreshold()->isReadOnly());

    b.ckbAdaptiveThreshhold()->setChecked(true);
    EXPECT_EQ(enabled(b), (std::vector<bool>{false, false, true, true, true, true, true}));
    b.sldNaborhoodWidth()->setValue(50);
    b.sldAdaptiveThreshod()->setValue(0);
    EXPECT_EQ(texts(b), (QStringList{"50", "0", "50", "5"}));
    b.ckbAdaptiveThreshhold()->setChecked(false);  // back: no slider has moved
    // Moving the basic slider changes its own field alone; the adaptive values set before, 0 and
    // 50, survive the switch of modes.
    b.sldThreshold()->setValue(255);
    EXPECT_EQ(texts(b), (QStringList{"255", "0", "50", "5"}));
    EXPECT_EQ(enabled(b), (std::vector<bool>{true, true, false, false, false, false, false}));
}

TEST_F(BitoneDialogTest, OkWritesTheFiveSettingsInOrderAndTheNextOpeningStartsAfresh) {
    // The rows are handed back in their order: mode, threshold, offset, height, width.
    QStringList order;
    for (const auto& row : winBitoneThreshold::design().rows) order << row.control.name;
    EXPECT_EQ(order, (QStringList{"ckbAdaptiveThreshhold", "sldThreshold", "sldAdaptiveThreshod",
                                  "sldNaborhoodHeight", "sldNaborhoodWidth"}));

    winBitoneThreshold& b = openWith(picture(60, 40));
    b.ckbAdaptiveThreshhold()->setChecked(true);
    // Width and height get opposite ends of their range, 3 and 50, so a swap of the two would show
    // in the stored settings.
    b.sldNaborhoodWidth()->setValue(3);
    b.sldNaborhoodHeight()->setValue(50);
    b.btnOK()->click();
    const Bitone& s = stored<Bitone>();
    EXPECT_EQ(window->modalResult(), 1);
    // Despite its name, BitoneBasic is true for the adaptive mode: it holds the state of the check
    // box ticked above.
    EXPECT_TRUE(s.BitoneBasic);
    EXPECT_EQ(s.Threshhold, 50);
    EXPECT_EQ(s.AdaptiveThreshold, 20);
    EXPECT_EQ(s.AdaptiveThresholdWidth, 3);
    EXPECT_EQ(s.AdaptiveThresholdHeight, 50);

    // From here on b refers to a destroyed dialog. The new one has the box clear and the width
    // back at 5, not the stored 3.
    winBitoneThreshold& again = openWith(picture(60, 40));
    EXPECT_FALSE(again.ckbAdaptiveThreshhold()->isChecked());
    EXPECT_EQ(again.sldThreshold()->value(), 50);
    EXPECT_EQ(again.sldNaborhoodWidth()->value(), 5);
}

TEST(BitoneOperation, RefusesSettingsOutsideItsRanges) {
    QImage p(8, 8, QImage::Format_ARGB32);
    p.fill(Qt::gray);
    // The members are mode, threshold, offset and two neighbourhood sizes. The first two cases
    // miss the slider's range of 0 to 255, one on either side; the others use the adaptive mode
    // with a size of 0, an offset of 256 and a size of 1001.
    const Bitone refused[] = {{false, 300},
                              {false, -1},
                              {true, 50, 0, 0, 15},
                              {true, 50, 256, 5, 5},
                              {true, 50, 0, 5, 1001}};
    for (const Bitone& b : refused)
        EXPECT_THROW(imaging::operations::apply(p, b), std::invalid_argument);
}

TEST(BitoneOperation, BothModesGiveOnlyBlackAndWhiteOfAColouredPicture) {
    // A yellow disc on a red-to-blue ramp: channels that differ everywhere.
    QImage p(40, 40, QImage::Format_ARGB32);
    // The factor 6 keeps the ramp within a byte: the last row, y = 39, gives blue 234 and red 21.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            p.setPixel(x, y,
                       (x - 20) * (x - 20) + (y - 20) * (y - 20) < 100
                           ? qRgb(255, 255, 0)
                           : qRgb(255 - y * 6, 0, y * 6));
    for (bool adaptive : {false, true}) {
        const QImage out = imaging::operations::apply(p, Bitone{adaptive, 50, 20, 5, 5});
        int other = 0;
        // qRgb() sets alpha to 255, so a black or white pixel that is not opaque counts as another
        // colour too.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                other += out.pixel(x, y) != qRgb(0, 0, 0) && out.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(other, 0) << adaptive;
    }
}

}  // namespace
