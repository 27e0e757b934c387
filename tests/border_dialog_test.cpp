/*
 * Follows a border from the entries in the settings dialog to the bordered picture. Typed text is
 * turned into whole numbers and the bevels are checked at once; OK checks again, writes the stored
 * AddBorder and sets the window's modal result, or shows a message and keeps the dialog open. Two
 * tests go on through the ImageAddBorder command, and the last one calls the drawing operation
 * without any window, since it has to refuse bad values by itself.
 */
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "commands/CommandFrame.h"
#include "dialogs/border/winBorderSettings.h"
#include "support/MainWindowFixture.h"

namespace {

using imaging::operations::AddBorder;

class BorderDialogTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winBorderSettings>::destroy();
        MainWindowFixture::TearDown();
    }
    // A fresh dialog starts with width 5, bevels 0 and blue, whatever an earlier round of the same
    // test typed into the last one.
    winBorderSettings& open() {
        DefaultInstance<winBorderSettings>::destroy();
        return DefaultInstance<winBorderSettings>::get();
    }
    // One flat colour that differs from the blue border, so a single pixel tells whether it lies
    // in the border or in the picture.
    static QImage picture(int w, int h) {
        QImage p(w, h, QImage::Format_ARGB32);
        p.fill(qRgb(90, 140, 30));
        return p;
    }
};

TEST_F(BorderDialogTest, OpensWithItsDesignAndOkHandsBackTheSixValues) {
    placePicture(picture(40, 30));
    winBorderSettings& border = open();
    EXPECT_EQ(border.windowTitle(), "Vexlo Image Viewer - Border Settings");
    EXPECT_EQ(border.size(), QSize(487, 342));
    EXPECT_EQ(border.lblWidth()->text(), "Enter the border width in pixels: ");
    // The member names do not match the captions: LabelBlue stands before green and LabelRed2
    // before blue. Go by the texts when changing the layout.
    EXPECT_EQ(border.LabelBlue()->text(), "Green:");
    EXPECT_EQ(border.LabelRed2()->text(), "Blue:");
    EXPECT_EQ(border.Canvas1()->geometry(), QRect(277, 133, 190, 132));
    EXPECT_EQ(border.Canvas1Color(), QColor(0, 0, 255));
    EXPECT_TRUE(border.TextRed()->isReadOnly());
    EXPECT_FALSE(border.txtWidth()->isReadOnly());
    EXPECT_EQ(border.txtWidth()->text(), "5");
    EXPECT_EQ(border.txtInnerBevelWidth()->text(), "0");
    // OK and Cancel take the focus when clicked, but are no tab stops.
    EXPECT_EQ(border.btnOK()->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(border.btnCancel()->focusPolicy(), Qt::ClickFocus);

    stored<AddBorder>() = AddBorder{};
    // 7 is a value neither OK nor a refusal leaves behind, so the 1 below can only come from the
    // click.
    window->setModalResult(7);
    border.btnOK()->click();
    // Read from the store, not from the dialog, which has given up its place as the default
    // instance by now.
    const AddBorder& b = stored<AddBorder>();
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_EQ((std::vector<int64_t>{b.BorderRed, b.BorderGreen, b.BorderBlue, b.BorderWidth,
                                    b.BorderInnerBevel, b.BorderOuterBevel}),
              (std::vector<int64_t>{0, 0, 255, 5, 0, 0}));
    EXPECT_EQ(DefaultInstance<winBorderSettings>::existing(), nullptr);
}

TEST_F(BorderDialogTest, EveryEditLeavesAWholeNumber) {
    winBorderSettings& border = open();
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The leading whole number counts and the rest is dropped, so "3.9" gives 3 and "12abc" gives
    // 12. Text without a leading number gives 0, and a number too large for 64 bits is held at the
    // largest int64_t.
    const Case cases[] = {{"", "0"},       {"12abc", "12"},
                          {"abc", "0"},    {"-7", "-7"},
                          {"  42 ", "42"}, {"3.9", "3"},
                          {"007", "7"},    {"-", "0"},
                          {"+8", "8"},     {"99999999999999999999999", "9223372036854775807"}};
    for (const Case& c : cases) {
        border.txtWidth()->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(border.txtWidth()->text(), c.shown) << c.typed;
    }
    EXPECT_TRUE(ui->messages.isEmpty());  // the width alone checks no bevel
}

TEST_F(BorderDialogTest, BevelsWiderTogetherThanTheBorderAreRefused) {
    winBorderSettings& border = open();  // width 5
    border.txtInnerBevelWidth()->setText("2");
    border.txtOuterBevelWidth()->setText("3");  // equal to the width: accepted
    EXPECT_TRUE(ui->messages.isEmpty());
    // 2 + 4 = 6 is more than 5. The box just edited falls back to 0 and the other keeps its value;
    // the single message shows that writing the 0 back does not complain a second time.
    border.txtOuterBevelWidth()->setText("4");
    EXPECT_EQ(ui->messages, QStringList{winBorderSettings::bevelMessage()});
    EXPECT_EQ(border.txtOuterBevelWidth()->text(), "0");
    EXPECT_EQ(border.txtInnerBevelWidth()->text(), "2");

    // Sums that would overflow 64 bits are still too wide.
    ui->messages.clear();
    // The width goes first, so the inner bevel equals it and is accepted, and the one message
    // comes from the outer 9. A plain int64_t sum of the two bevels would overflow here, so it
    // cannot be compared with the width directly.
    border.txtWidth()->setText("9223372036854775807");
    border.txtInnerBevelWidth()->setText("9223372036854775807");
    border.txtOuterBevelWidth()->setText("9");
    EXPECT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(border.txtOuterBevelWidth()->text(), "0");
}

TEST_F(BorderDialogTest, OkChecksTheBevelsAgainAndStaysOpenWhileTheyDoNotFit) {
    struct Case {
        const char *width, *inner, *outer;
    };
    // A width lowered below accepted bevels, and a negative bevel the edit check lets by.
    for (const Case& c : {Case{"1", "1", "1"}, Case{"5", "-3", "8"}}) {
        winBorderSettings& border = open();
        // 10 is wide enough for both cases while the bevels are typed. The width is lowered
        // afterwards, and that edit checks no bevel. In the second case -3 + 8 = 5 equals the
        // final width, so a test of the sum alone would let it through.
        border.txtWidth()->setText("10");
        border.txtInnerBevelWidth()->setText(c.inner);
        border.txtOuterBevelWidth()->setText(c.outer);
        border.txtWidth()->setText(c.width);
        ui->messages.clear();
        window->setModalResult(0);
        border.btnOK()->click();
        EXPECT_EQ(ui->messages, QStringList{winBorderSettings::bevelMessage()}) << c.width;
        EXPECT_EQ(window->modalResult(), 0) << c.width;
        EXPECT_EQ(DefaultInstance<winBorderSettings>::existing(), &border) << c.width;
    }
}

// OK checks the width and the size of the bordered picture in the dialog: a
// refusal keeps the dialog open with its entries and colour.
TEST_F(BorderDialogTest, OkRefusesAWidthTheCommandCouldNotDrawAndSaysWhy) {
    struct Case {
        QSize picture;
        const char* width;
        const char* said;  // empty: accepted
    };
    // Both sides grow by twice the width: 30000 + 2 * 2000 = 34000 and 10 + 4000 = 4010. Width
    // 9999 on one pixel gives 19999 a side, within the side limit but about 400 million pixels.
    // 7070 gives 199,967,881 pixels and passes; 7071 would give 200,024,449.
    const Case cases[] = {
        {{40, 30}, "0", ""},
        {{40, 30}, "-5", "Error: The border width can't be negative."},
        {{40, 30},
         "32768",
         "Error: With this border the picture would be wider and higher "
         "than 32767 pixels."},
        {{40, 30},
         "99999999999999999999",
         "Error: With this border the picture would be wider "
         "and higher than 32767 pixels."},
        {{30000, 10},
         "2000",
         "Error: With this border the picture would be 34000 x 4010 "
         "pixels; no side may be larger than 32767 pixels."},
        {{1, 1},
         "9999",
         "Error: With this border the picture would be 19999 x 19999 pixels, "
         "more than 200 million pixels in all."},
        {{1, 1}, "7070", ""},  // 14141 x 14141: just under 200 million
    };
    for (const Case& c : cases) {
        placePicture(picture(c.picture.width(), c.picture.height()));
        winBorderSettings& border = open();
        border.setCanvas1Color(QColor(10, 20, 30));
        border.txtWidth()->setText(QString::fromLatin1(c.width));
        // Taken after the edit, not from the case, because the box may have changed it: the row of
        // nines reads 9223372036854775807 by now.
        const QString entered = border.txtWidth()->text();
        ui->messages.clear();
        window->setModalResult(0);
        border.btnOK()->click();
        const QString said = QString::fromLatin1(c.said);
        if (said.isEmpty()) {
            EXPECT_TRUE(ui->messages.isEmpty()) << c.width;
            EXPECT_EQ(window->modalResult(), 1) << c.width;
            // An accepted OK has closed the dialog, so the checks that read border again must be
            // skipped.
            continue;
        }
        EXPECT_EQ(ui->messages, QStringList{said}) << c.width;
        EXPECT_EQ(window->modalResult(), 0) << c.width;
        // ASSERT, because the next two checks read border, which would be pointless or worse if
        // the refusal had closed it.
        ASSERT_EQ(DefaultInstance<winBorderSettings>::existing(), &border) << c.width;
        EXPECT_EQ(border.txtWidth()->text(), entered) << c.width;
        EXPECT_EQ(border.Canvas1Color(), QColor(10, 20, 30)) << c.width;
    }
}

TEST_F(BorderDialogTest, TheColourBoxTakesTheChosenColourOnly) {
    winBorderSettings& border = open();
    // Holds one answer only. The second click further down finds the list used up, which stands
    // for a cancelled chooser.
    ui->colorAnswers = {QColor(200, 100, 50)};
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(border.Canvas1(), &press);
    QApplication::sendEvent(border.Canvas1(), &release);
    EXPECT_EQ(ui->colorTitles, QStringList{"Select Color"});
    EXPECT_EQ(ui->colorStarts, QList<QColor>{QColor(0, 0, 255)});
    EXPECT_TRUE(border.Canvas1()->selected());
    EXPECT_EQ(border.Canvas1Color(), QColor(200, 100, 50));
    // The three boxes read 200, 100 and 50, joined here into one string.
    EXPECT_EQ(border.TextRed()->text() + border.TextGreen()->text() + border.TextBlue()->text(),
              "20010050");
    emit border.Canvas1()->clicked();  // cancelled: nothing changes
    // The chooser starts from the colour picked last, no longer from the design blue.
    EXPECT_EQ(ui->colorStarts.last(), QColor(200, 100, 50));
    EXPECT_EQ(border.Canvas1Color(), QColor(200, 100, 50));
    border.btnOK()->click();
    const AddBorder& b = stored<AddBorder>();
    EXPECT_EQ(QColor(int(b.BorderRed), int(b.BorderGreen), int(b.BorderBlue)),
              QColor(200, 100, 50));
}

TEST_F(BorderDialogTest, AddBorderFromAFreshDialogsOk) {
    placePicture(picture(800, 600));
    // Takes the place of the modal loop: it gets the dialog the command has opened, acts as the
    // user and returns the result the command would see.
    ui->onModal = [](QDialog& dialog) {
        static_cast<winBorderSettings&>(dialog).btnOK()->click();
        return int(QDialog::Accepted);
    };
    window->chooseMenuItem("ImageAddBorder");
    EXPECT_EQ(ui->modalDialogs, QStringList{"winBorderSettings"});
    // Width 5 on both sides: 800 + 10 and 600 + 10. Pixel (0, 0) then lies in the border and (400,
    // 300) well inside the picture.
    EXPECT_EQ(window->picture().size(), QSize(810, 610));
    EXPECT_EQ(QColor(window->picture().pixel(0, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(window->picture().pixel(400, 300)), QColor(90, 140, 30));
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(BorderDialogTest, ABorderOfNothingLeavesThePictureAsItIs) {
    placePicture(picture(40, 30));
    const QImage before = window->picture();
    ui->onModal = [](QDialog& dialog) {
        auto& border = static_cast<winBorderSettings&>(dialog);
        border.txtWidth()->setText("0");
        border.btnOK()->click();
        return int(QDialog::Accepted);
    };
    window->chooseMenuItem("ImageAddBorder");
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_EQ(window->picture(), before);
}

TEST(AddBorderOperation, RefusesWhatItCannotDrawWithAMessage) {
    QImage p(6, 4, QImage::Format_ARGB32);
    p.fill(Qt::white);
    constexpr int64_t kHuge = INT64_MAX;
    // The values are the width, the two bevels and the three colour channels. 3 + 2 is more than
    // the width 4, and 256 is above what a channel holds. The kHuge entries would overflow if the
    // bevels were added or the width doubled before being checked.
    const AddBorder refused[] = {{-4, 0, 0, 0, 0, 255}, {40000, 0, 0, 0, 0, 0},
                                 {4, 3, 2, 0, 0, 0},    {4, -1, 0, 0, 0, 0},
                                 {4, 0, 0, 256, 0, 0},  {4, kHuge, kHuge, 0, 0, 0},
                                 {kHuge, 1, 1, 0, 0, 0}};
    for (const AddBorder& b : refused)
        EXPECT_THROW(imaging::operations::apply(p, b), std::invalid_argument) << b.BorderWidth;
    EXPECT_EQ(imaging::operations::apply(p, AddBorder{0, 0, 0, 0, 0, 255}), p);

    // Too large a result is refused before it is drawn: 34000 x 4010.
    QImage wide(30000, 10, QImage::Format_ARGB32);
    wide.fill(Qt::white);
    // Written as try and catch because the text matters as well as the type. The operation's text
    // has no "Error: " in front, unlike the message the dialog shows.
    try {
        imaging::operations::apply(wide, AddBorder{2000, 0, 0, 0, 0, 255});
        ADD_FAILURE() << "a result wider than 32767 pixels was made";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "With this border the picture would be 34000 x 4010 pixels; no side may be "
                     "larger than 32767 pixels.");
    }
}

}  // namespace
