// The effect dialogs: posterize, white balance and colour pencil (values last
// handed back, no preview) and oil paint, convolution and sepia (preview on a
// reduced copy), with their commands. What every preview dialog promises is in
// preview_dialog_contract_test.cpp.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "dialogs/common/ControlTable.h"
#include "dialogs/effect_parameters/winAWB.h"
#include "dialogs/effect_parameters/winColorPencil.h"
#include "dialogs/effect_parameters/winPosterize.h"
#include "dialogs/effect_preview/winConvolutionFilter.h"
#include "dialogs/effect_preview/winOilPaint.h"
#include "dialogs/effect_preview/winSepia.h"
#include "imaging/effects/Effects.h"
#include "support/LocaleScope.h"
#include "support/ParameterDialogFixture.h"
#include "support/PictureFixtures.h"

namespace ops = imaging::operations;

namespace {

using fixtures::pattern;

using EffectDialogTest = ParameterDialogFixture<winPosterize, winAWB, winColorPencil, winOilPaint,
                                                winConvolutionFilter, winSepia>;

}  // namespace

// The sliders hold whole numbers only, so each dialog converts them for its text field. Gamma is
// kept in hundredths (100 shows as 1.0), the brightness offset is moved up by 100 (100 shows as 0)
// and the pencil weight is kept in tenths (60 shows as 6.0). The posterize level is shown
// unchanged.
TEST_F(EffectDialogTest, ParameterDialogsFirstOpenAtTheStartUpValuesNotTheDesignValues) {
    winAWB& awb = open<winAWB>();
    EXPECT_EQ(awb.windowTitle(), "Vexlo Image Viewer - Auto White Balance");
    EXPECT_EQ(awb.size(), QSize(782, 203));
    EXPECT_EQ(awb.sldGamma()->value(), 100);
    EXPECT_EQ(awb.txtGamma()->text(), "1.0");
    EXPECT_EQ(awb.sldBrightnessOffset()->value(), 100);
    EXPECT_EQ(awb.txtBrightnessOffset()->text(), "0");
    EXPECT_TRUE(awb.txtGamma()->isReadOnly());
    EXPECT_EQ(awb.lblGamma()->text(), "Gamma:");
    EXPECT_EQ(awb.lblInstructions()->text(), "The larger the image the longer this takes.");
    EXPECT_EQ(awb.grbLevels()->title(), "AWB Levels");

    winPosterize& posterize = open<winPosterize>();
    EXPECT_EQ(posterize.windowTitle(), "Vexlo Image Viewer - Posterize");
    EXPECT_EQ(posterize.sldLevels()->value(), 128);
    EXPECT_EQ(posterize.txtLevels()->text(), "128");
    EXPECT_EQ(posterize.lblInstructions()->text(),
              "For a visible effect choose a level below 128.");

    winColorPencil& pencil = open<winColorPencil>();
    EXPECT_EQ(pencil.windowTitle(), "Vexlo Image Viewer - Colored Pencil");
    EXPECT_EQ(pencil.sldLevels()->value(), 60);
    EXPECT_EQ(pencil.txtLevels()->text(), "6.0");
    EXPECT_EQ(pencil.grbLevels()->title(), "Color Weight");
    EXPECT_EQ(pencil.Canvas1(), nullptr);  // no picture, no preview
}

// Checks both ways out of a dialog through the stored parameters: OK must write them and the next
// opening must read them, while Cancel must drop what was set.
TEST_F(EffectDialogTest, PosterizeLevelIsKeptBetweenOpeningsAndCancelKeepsIt) {
    winPosterize& first = open<winPosterize>();
    first.sldLevels()->setValue(2);
    EXPECT_EQ(first.txtLevels()->text(), "2");
    first.btnOK()->click();
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_EQ(stored<imaging::posterize::Params>().PosterizeLevel, 2);

    winPosterize& second = open<winPosterize>();
    EXPECT_EQ(second.sldLevels()->value(), 2);
    EXPECT_EQ(second.txtLevels()->text(), "2");
    second.sldLevels()->setValue(256);
    EXPECT_EQ(second.txtLevels()->text(), "256");
    second.btnCancel()->click();
    EXPECT_EQ(window->modalResult(), 0);
    // The field already showed 256 when Cancel was clicked, so a dialog that wrote its parameters
    // while the slider moved would fail here.
    EXPECT_EQ(stored<imaging::posterize::Params>().PosterizeLevel, 2);
}

// Each position is set and accepted in one dialog and then looked for in a second one, so both
// conversions, slider to weight and weight to slider, are covered for every tenth from 1.5 to 9.0.
TEST_F(EffectDialogTest, PencilWeightRoundTripsOverItsWholeRange) {
    for (int position = 15; position <= 90; ++position) {
        winColorPencil& dialog = open<winColorPencil>();
        dialog.sldLevels()->setValue(position);
        // Taken before OK, because the same text is compared below with the stored weight and with
        // what the reopened dialog shows.
        const QString shown = dialog.txtLevels()->text();
        dialog.btnOK()->click();
        const double weight = stored<imaging::pencil::ColorParams>().PencilColorWeight;
        // This is an exact comparison of doubles. The weight has to come from a division by 10: 17
        // / 10.0 is the double nearest to 1.7, whereas 17 * 0.1 gives 1.7000000000000002 and would
        // fail.
        EXPECT_EQ(weight, position / 10.0) << position;
        EXPECT_EQ(QLocale::c().toDouble(shown), weight) << position;
        winColorPencil& again = open<winColorPencil>();
        EXPECT_EQ(again.sldLevels()->value(), position);
        EXPECT_EQ(again.txtLevels()->text(), shown);
    }
    // The last round accepted position 90 and the dialog opened after it was never accepted or
    // changed, so 9.0 is still the stored weight.
    EXPECT_EQ(open<winColorPencil>().txtLevels()->text(), "9.0");
}

TEST_F(EffectDialogTest, WhiteBalanceEndsAndFractionsRoundTrip) {
    struct Case {
        // Slider positions, not the values they stand for: gamma 29 means 0.29 and offset 110
        // means 10. The texts are what the fields must show for them.
        int gamma, offset;
        const char *gammaText, *offsetText;
    };
    // 29 and 57 are hundredths whose product with 100 falls just below a whole number.
    const Case cases[] = {{1, 0, "0.01", "-100"},
                          {500, 200, "5.0", "100"},
                          {29, 110, "0.29", "10"},
                          {57, 99, "0.57", "-1"}};
    for (const Case& c : cases) {
        winAWB& dialog = open<winAWB>();
        dialog.sldGamma()->setValue(c.gamma);
        dialog.sldBrightnessOffset()->setValue(c.offset);
        EXPECT_EQ(dialog.txtGamma()->text(), c.gammaText);
        EXPECT_EQ(dialog.txtBrightnessOffset()->text(), c.offsetText);
        dialog.btnOK()->click();
        // The new variable hides the fixture's function of the same name from its own initializer
        // onwards, so the call has to go through this->.
        const auto& stored = this->stored<imaging::awb::Params>();
        EXPECT_EQ(stored.gamma, c.gamma / 100.0);
        EXPECT_EQ(stored.brightnessOffset, c.offset - 100);
        winAWB& again = open<winAWB>();
        // Reopening turns the stored gamma back into a position. 0.29 * 100 comes out as
        // 28.999999999999996, so a conversion that merely cut off the fraction would reopen at 28.
        // It has to round.
        EXPECT_EQ(again.sldGamma()->value(), c.gamma) << c.gammaText;
        EXPECT_EQ(again.txtGamma()->text(), c.gammaText);
        EXPECT_EQ(again.sldBrightnessOffset()->value(), c.offset);
        again.btnCancel()->click();
    }
}

// German writes a decimal comma, so formatting or parsing with the default locale instead of the C
// locale would show up here as "2,5" or as a changed value.
TEST_F(EffectDialogTest, NumbersAreWrittenAndReadInTheCLocaleWhateverTheUsersLocale) {
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    // The stored parameters can be written directly, which gives the dialog a fractional gamma to
    // open with and no slider movement beforehand.
    stored<imaging::awb::Params>().gamma = 2.5;
    winAWB& awb = open<winAWB>();
    EXPECT_EQ(awb.txtGamma()->text(), "2.5");
    // OK without any change sends the value through the dialog once more. It must come out as the
    // same 2.5, not as something misread from the text.
    awb.btnOK()->click();
    EXPECT_EQ(stored<imaging::awb::Params>().gamma, 2.5);
    EXPECT_EQ(open<winColorPencil>().txtLevels()->text(), "6.0");

    // A number field of any dialog takes "1.5" and refuses "1,5".
    QWidget host;
    // A single hand-made number field, 0 to 10 with two decimals, tests the shared control table
    // without any particular dialog around it.
    ControlDesign design;
    design.kind = ControlDesign::Kind::Field;
    design.name = QStringLiteral("number");
    design.minimum = 0;
    design.maximum = 10;
    design.decimals = 2;
    // The table holds just this one control, so index 0 below refers to it. The callback is empty
    // because no dialog has to react to changes.
    ControlTable table(host, {}, {design}, [](int) {});
    auto* field = static_cast<QLineEdit*>(table.control(0));
    // validate() takes the text and the cursor position by non-const reference, so both have to be
    // named variables and not temporaries.
    QString point = QStringLiteral("1.5"), comma = QStringLiteral("1,5");
    int pos = 0;
    EXPECT_EQ(field->validator()->validate(point, pos), QValidator::Acceptable);
    // Only Acceptable is ruled out here; whether the validator calls the comma text Invalid or
    // Intermediate is left open.
    EXPECT_NE(field->validator()->validate(comma, pos), QValidator::Acceptable);
    table.setValue(0, 2.25);
    EXPECT_EQ(field->text(), "2.25");
    EXPECT_EQ(table.value(0), 2.25);
}

TEST_F(EffectDialogTest, OilPaintFitsItsCanvasAndPreviewsTheWholePictureWithTheFullBrush) {
    const QImage picture = pattern(1000, 750);
    winOilPaint& dialog = open<winOilPaint>(picture);
    // The picture is fitted by width with its proportions kept: 750 * 295 / 1000 = 221.25, which
    // becomes 221 rows.
    EXPECT_EQ(dialog.Canvas1()->picture().size(), QSize(295, 221));
    EXPECT_EQ(dialog.txtBrushSize()->text(), "4");
    EXPECT_EQ(dialog.txtSmoothness()->text(), "70");
    EXPECT_TRUE(dialog.txtBrushSize()->isReadOnly());
    dialog.sldSmoothness()->setValue(35);
    EXPECT_EQ(dialog.txtSmoothness()->text(), "35");
    // The preview has to be waited for after the slider moved; without this the second canvas
    // could still hold an earlier result.
    dialog.waitForPreview();
    // The order matters: the effect runs on the full 1000 x 750 picture and the result is reduced
    // afterwards. Painting the reduced copy with brush 4 would give strokes about 3.4 times too
    // wide (1000 / 295) compared with the final result.
    EXPECT_EQ(
        dialog.Canvas2()->picture(),
        PreviewDialogBase::reducedCopy(ops::apply(picture, ops::OilPaint{4, 35}), QSize(295, 221)));
    dialog.btnOK()->click();
    EXPECT_EQ(stored<ops::OilPaint>().OilBrushSize, 4);
    EXPECT_EQ(stored<ops::OilPaint>().OilSmoothness, 35);
}

TEST_F(EffectDialogTest, ConvolutionWeightShowsOnlyForSmoothAndKeepsItsValue) {
    winConvolutionFilter& dialog = open<winConvolutionFilter>();
    QComboBox* type = dialog.cmbConvolutionType();
    QStringList rows;
    // The order of the rows is part of the check, because the row index is stored as the
    // convolution type: row 5, "Blur", is stored as 5 below.
    for (int i = 0; i < type->count(); ++i) rows << type->itemText(i);
    EXPECT_EQ(rows,
              QStringList({"Smooth", "Sharpen", "Edge detect", "Mean removal", "Emboss", "Blur"}));
    EXPECT_EQ(type->currentIndex(), 1);
    // isVisibleTo() asks whether the control would show if the dialog did, so the answer doesn't
    // depend on the dialog being on the screen. isVisible() would be false for every control of a
    // hidden dialog.
    EXPECT_FALSE(dialog.slSmoothWeight()->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.lblSmoothWeight()->isVisibleTo(&dialog));

    type->setCurrentIndex(0);
    EXPECT_TRUE(dialog.slSmoothWeight()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.lblSmoothWeight()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.slSmoothWeight()->value(), 30);
    dialog.slSmoothWeight()->setValue(75);
    // Leaving "Smooth" hides the weight but must not reset it: the 75 set above still has to
    // arrive in the preview and in the stored parameters.
    type->setCurrentIndex(5);
    EXPECT_FALSE(dialog.slSmoothWeight()->isVisibleTo(&dialog));
    dialog.waitForPreview();
    // Unlike oil paint, the convolution is applied to the preview source itself, with no reduction
    // after it.
    EXPECT_EQ(dialog.Canvas2()->picture(),
              ops::apply(dialog.previewSource(), ops::ConvolutionFilter{5, 75}));
    dialog.btnOK()->click();
    EXPECT_EQ(stored<ops::ConvolutionFilter>().ConvolutionType, 5);
    EXPECT_EQ(stored<ops::ConvolutionFilter>().ConvolutionSmoothWeight, 75);

    // Every opening starts again at "Sharpen" with the weight hidden at 30.
    winConvolutionFilter& again = open<winConvolutionFilter>();
    EXPECT_EQ(again.cmbConvolutionType()->currentIndex(), 1);
    EXPECT_FALSE(again.slSmoothWeight()->isVisibleTo(&again));
    again.cmbConvolutionType()->setCurrentIndex(4);
    again.btnOK()->click();
    EXPECT_EQ(stored<ops::ConvolutionFilter>().ConvolutionType, 4);
    // The previous OK stored 75, and nobody touched the weight this time. Getting 30 shows that
    // the opening reset the hidden weight too, not only the chosen row.
    EXPECT_EQ(stored<ops::ConvolutionFilter>().ConvolutionSmoothWeight, 30);
}

TEST_F(EffectDialogTest, SepiaFieldMovesTheSliderOnlyWithANumberInRange) {
    winSepia& dialog = open<winSepia>(pattern(800, 450));
    // 450 * 350 / 800 is 196.875, and the fitted height is cut down to 196, not rounded to 197.
    EXPECT_EQ(dialog.Canvas1()->picture().size(), QSize(350, 196));
    QLineEdit* field = dialog.txtValue();
    EXPECT_EQ(field->text(), "300");
    EXPECT_FALSE(field->isReadOnly());

    field->setText(QStringLiteral("750"));
    // setText() does not emit textEdited, which QLineEdit sends for typing only, so the test sends
    // the signal itself to stand in for the user.
    emit field->textEdited(field->text());
    EXPECT_EQ(dialog.Slider1()->value(), 750);
    dialog.waitForPreview();
    // As with oil paint, the expected preview is the effect on the whole picture, reduced
    // afterwards.
    EXPECT_EQ(dialog.Canvas2()->picture(),
              PreviewDialogBase::reducedCopy(ops::apply(window->picture(), ops::Sepia{750}),
                                             QSize(350, 196)));

    // Letters and commas cannot be typed; numbers out of range or with a
    // fraction leave the slider, and leaving the field shows its value again.
    for (QString refused : {QStringLiteral("abc"), QStringLiteral("1,5")}) {
        int pos = 0;
        // Invalid is asked for and not just "not acceptable", because a line edit still lets
        // Intermediate text be typed.
        EXPECT_EQ(field->validator()->validate(refused, pos), QValidator::Invalid)
            << refused.toStdString();
    }
    // One text above the range, one below it, one with a fraction, and two that are not numbers
    // yet but occur while typing. setText() does not consult the validator, so all of them reach
    // the dialog's own check.
    for (const char* text : {"5000", "-1", "12.5", "", "-"}) {
        field->setText(QString::fromLatin1(text));
        emit field->textEdited(field->text());
        EXPECT_EQ(dialog.Slider1()->value(), 750) << text;
        // No focus changes in this test, so the signal for leaving the field is sent by hand.
        emit field->editingFinished();
        EXPECT_EQ(field->text(), "750") << text;
    }
    // The other direction: moving the slider rewrites the field.
    dialog.Slider1()->setValue(20);
    EXPECT_EQ(field->text(), "20");
    dialog.btnOK()->click();
    EXPECT_EQ(stored<ops::Sepia>().SepiaLevel, 20);
}

TEST_F(EffectDialogTest, PreviewDialogCommandsGiveWhatThePreviewShowed) {
    // A small picture is previewed as it is, so OK must give the very preview.
    const QImage picture = pattern(60, 40);
    // Each command replaces the window's picture, so without this the next effect would be applied
    // on top of the last one. Emptying the undo picture makes sure that what is found there later
    // was put there by the command.
    auto startOver = [&] {
        placePicture(picture);
        placeUndoPicture(QImage());
    };
    startOver();
    QImage preview = runWith<winOilPaint>("ImageOilPainting", [](winOilPaint& d) {
        d.sldBrushSize()->setValue(5);
        d.sldSmoothness()->setValue(20);
    });
    EXPECT_EQ(window->picture(), preview);
    // The command has to keep the picture from before the effect for undo.
    EXPECT_EQ(window->undoPicture(), picture);

    startOver();
    preview = runWith<winConvolutionFilter>("ImageConvolutionFilter", [](winConvolutionFilter& d) {
        d.cmbConvolutionType()->setCurrentIndex(0);
        d.slSmoothWeight()->setValue(12);
    });
    EXPECT_EQ(window->picture(), preview);

    startOver();
    preview = runWith<winSepia>("ImageSepia", [](winSepia& d) { d.Slider1()->setValue(1000); });
    EXPECT_EQ(window->picture(), preview);
    // Guards the comparison above: if the effect did nothing, preview and result would both equal
    // the input and still match.
    EXPECT_NE(preview, picture);

    startOver();
    // The final false closes the dialog without accepting it. The picture must stay as placed, and
    // the stored level must remain the 1000 of the run before, not 900.
    runWith<winSepia>(
        "ImageSepia", [](winSepia& d) { d.Slider1()->setValue(900); }, false);
    EXPECT_EQ(window->picture(), picture);
    EXPECT_EQ(stored<ops::Sepia>().SepiaLevel, 1000);
    EXPECT_TRUE(ui->messages.isEmpty()) << ui->messages.join("; ").toStdString();
}

TEST_F(EffectDialogTest, ParameterDialogCommandsUseTheChosenValues) {
    const QImage picture = pattern(30, 20);
    placePicture(picture);
    runWith<winPosterize>("ColorPosterize", [](winPosterize& d) { d.sldLevels()->setValue(3); });
    EXPECT_EQ(window->picture(), imaging::posterize::apply(picture, 3));
    // Checked before the other commands run, while the list can hold nothing but the one dialog
    // this command opened.
    EXPECT_EQ(ui->modalDialogs, QStringList{"winPosterize"});

    placePicture(picture);
    runWith<winAWB>("ColorAWB", [](winAWB& d) {
        d.sldGamma()->setValue(150);
        d.sldBrightnessOffset()->setValue(80);
    });
    // Slider 150 is gamma 1.5 and slider 80 is offset 80 - 100 = -20. The command must pass on
    // these converted values, not the slider positions.
    EXPECT_EQ(window->picture(), imaging::awb::apply(picture, {1.5, -20}));

    placePicture(picture);
    runWith<winColorPencil>("PencilSketchColor",
                            [](winColorPencil& d) { d.sldLevels()->setValue(15); });
    EXPECT_EQ(window->picture(), imaging::pencil::applyColor(picture, 1.5));

    // Cancel leaves picture and stored weight alone.
    const QImage sketched = window->picture();
    runWith<winColorPencil>(
        "PencilSketchColor", [](winColorPencil& d) { d.sldLevels()->setValue(90); }, false);
    EXPECT_EQ(window->picture(), sketched);
    // Still the weight from position 15; the cancelled 90 would have been 9.0.
    EXPECT_EQ(stored<imaging::pencil::ColorParams>().PencilColorWeight, 1.5);
}

// In each pair only one value is out of range, so the exception can be put down to that value. The
// smoothness counts in hundredths here, so 101 is just past its end.
TEST(EffectOperations, SettingsTheEffectsCannotTakeAreRefused) {
    const QImage picture = pattern(8, 8);
    EXPECT_THROW(ops::apply(picture, ops::ConvolutionFilter{9, 0}), std::invalid_argument);
    EXPECT_THROW(ops::apply(picture, ops::ConvolutionFilter{0, 300}), std::invalid_argument);
    EXPECT_THROW(ops::apply(picture, ops::OilPaint{99, 50}), std::invalid_argument);
    EXPECT_THROW(ops::apply(picture, ops::OilPaint{3, 101}), std::invalid_argument);
    EXPECT_THROW(ops::apply(picture, ops::Sepia{5000}), std::invalid_argument);
}

namespace {

// Oil paint the plain way: the whole window's histogram at every pixel.
QImage oilPaintByHand(const QImage& in, int brush, double smoothness) {
    // A higher smoothness means fewer brightness classes: 0 gives 64, 0.7 gives 2 + round(18.6) =
    // 21, and 1 gives 2.
    const int classes = 2 + int(std::lround(62.0 * (1.0 - smoothness)));
    // The channel sum is at most 765, and dividing by 768 keeps the class below the number of
    // classes: with 64 classes white gives 765 * 64 / 768 = 63. The result can therefore index the
    // vectors directly.
    auto classOf = [&](QRgb v) { return (qRed(v) + qGreen(v) + qBlue(v)) * classes / 768; };
    QImage out(in.size(), QImage::Format_ARGB32);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            // r, g and b are copied from n while it is still all zeros, so all four start empty
            // for every pixel.
            std::vector<int> n(static_cast<size_t>(classes)), r(n), g(n), b(n);
            // The window is cut off at the picture's border and not filled up: with brush 2 a
            // corner pixel counts 3 x 3 pixels instead of 5 x 5.
            for (int yy = std::max(0, y - brush); yy <= std::min(in.height() - 1, y + brush); ++yy)
                for (int xx = std::max(0, x - brush); xx <= std::min(in.width() - 1, x + brush);
                     ++xx) {
                    const QRgb v = in.pixel(xx, yy);
                    const size_t c = size_t(classOf(v));
                    ++n[c];
                    r[c] += qRed(v);
                    g[c] += qGreen(v);
                    b[c] += qBlue(v);
                }
            // max_element returns the first of equal maxima, so a tie goes to the lowest, that is
            // the darkest, class. The effect must break ties the same way to match.
            const size_t best = size_t(std::max_element(n.begin(), n.end()) - n.begin());
            // The window contains its own centre pixel, so the fullest class has at least one
            // entry and the division cannot be by zero. Adding half the count rounds to nearest: a
            // sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
            const int count = n[best], half = count / 2;
            // Colour is averaged over the winning class alone; alpha is taken unchanged from the
            // centre pixel.
            out.setPixel(x, y,
                         qRgba((r[best] + half) / count, (g[best] + half) / count,
                               (b[best] + half) / count, qAlpha(in.pixel(x, y))));
        }
    return out;
}

}  // namespace

// The oil paint of the dialog follows the fullest class as its window slides;
// ties between classes and classes that lose their lead must come out as a
// fresh count of the window would have them.
TEST(EffectOperations, OilPaintEqualsAFreshCountOfEveryWindow) {
    QImage picture(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            // Tiles of 6 x 5 pixels alternate between scattered colours and an almost even one.
            // Windows crossing a tile border make the leading class change. The even tiles have
            // sums of 330 to 332, which share one class at every smoothness tried below.
            const bool noisy = (x / 6 + y / 5) % 2 == 0;
            picture.setPixel(x, y,
                             noisy ? qRgba((x * 97 + y * 31) % 256, (x * y * 13) % 256,
                                           (x * 7 + y * 151) % 256, 255 - x)
                                   : qRgb(200, 40 + x % 3, 90));
        }
    // The three smoothness values give 62, 21 and 2 classes, from many thinly filled classes to
    // only two that compete.
    for (int brush : {1, 2, 5})
        for (double smoothness : {0.04, 0.7, 1.0})
            EXPECT_EQ(
                imaging::effects::apply(picture, imaging::effects::OilPaint{brush, smoothness}),
                oilPaintByHand(picture, brush, smoothness))
                << brush << " " << smoothness;
}
