/*
 * Tests the image resize dialog from key input to the finished picture. Most cases build a dialog
 * on a size the main window records, drive its fields, box and buttons as a user would, then read
 * the outcome from the main window's modal result, the stored `ops::Resize` record and the
 * messages collected by `ui`. That state outlives a single dialog, so loops over several cases
 * clear what the next case checks. The later tests go past the dialog: one runs the whole menu
 * command on a picture, another calls `ops::apply` directly, because the operation has to refuse
 * bad values by itself.
 */
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "dialogs/geometry/winResize.h"
#include "support/MainWindowFixture.h"

namespace {

namespace ops = imaging::operations;

// The dialog is one shared instance behind `DefaultInstance<winResize>`, so a reference from
// `openAt` is good only until the next `openAt`, the teardown or an accepted OK.
class ResizeDialogTest : public MainWindowFixture {
protected:
    void TearDown() override {
        // The dialog goes first, so that it does not outlive the main window state the base
        // fixture tears down.
        DefaultInstance<winResize>::destroy();
        MainWindowFixture::TearDown();
    }
    // Opens the dialog on the size the main window records.
    winResize& openAt(int64_t width, int64_t height) {
        // Without this, `get()` could hand back the dialog of the previous case, with its old
        // size, filter and box. The size has to be recorded before `get()`, since the new dialog
        // opens on it.
        DefaultInstance<winResize>::destroy();
        window->showImageSize({int(width), int(height)});
        return DefaultInstance<winResize>::get();
    }
    // Types into a field key by key, as the user does ("\b" is Backspace).
    static void type(QLineEdit* field, const QString& keys) {
        for (const QChar key : keys) {
            // Digits and punctuation have the same number as Qt key code and as Unicode value;
            // Backspace does not, so it is mapped by hand.
            const int code = key == QChar('\b') ? int(Qt::Key_Backspace) : int(key.unicode());
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(key));
            // `sendEvent` delivers the key before it returns, so the fields can be checked
            // straight afterwards without running an event loop.
            QApplication::sendEvent(field, &press);
        }
    }
    // Clearing first makes the keys replace the recorded number instead of adding to it. Every key
    // is still an edit of its own: "600" passes through 6 and 60.
    static void retype(QLineEdit* field, const QString& keys) {
        field->clear();
        type(field, keys);
    }
    // `findChildren` lists the buttons in the order they stand under their parent, and the tests
    // use that position as the filter's number.
    static QStringList filterRows(winResize& dialog) {
        QStringList rows;
        for (QRadioButton* row : dialog.ragFilter()->findChildren<QRadioButton*>())
            rows << row->text();
        return rows;
    }
};

}  // namespace

TEST(ResizeKeyFilter, LetsDigitsAndEditingKeysThroughOnly) {
    // Control characters are not all treated alike: 0x03, 0x16 and 0x18, which Ctrl+C, Ctrl+V and
    // Ctrl+X produce, pass, while 0x01 and 0x1a, from Ctrl+A and Ctrl+Z, do not. Longer text is
    // not judged by its first character alone: "9" passes and "9x" does not, yet "8x" does.
    const std::pair<const char*, bool> cases[] = {
        {"0", true},     {"7", true},    {"9", true},    {"a", false},    {" ", false},
        {"-", false},    {".", false},   {",", false},   {"\x7f", false}, {"\x01", false},
        {"\x1a", false}, {"\x08", true}, {"\t", true},   {"\r", true},    {"\x1b", true},
        {"\x03", true},  {"\x16", true}, {"\x18", true}, {"\x1c", true},  {"\x1f", true},
        {"8x", true},    {"9x", false},  {"ab", false},  {"", true},  // no text: arrows, Delete
    };
    // Several of these keys have no visible form, so a failure prints the character's code, with
    // -1 for the empty text.
    for (const auto& [key, reaches] : cases)
        EXPECT_EQ(keyReachesDigitField(QString::fromLatin1(key)), reaches)
            << "code " << (key[0] ? int(key[0]) : -1);
}

TEST_F(ResizeDialogTest, OpensOnTheRecordedSizeWithTheDesignChoices) {
    winResize& dialog = openAt(640, 480);
    EXPECT_EQ(dialog.windowTitle(), "Vexlo Image Viewer - Image Resize");
    EXPECT_EQ(dialog.size(), QSize(482, 275));
    EXPECT_EQ(dialog.txtImageWidth()->text(), "640");
    EXPECT_EQ(dialog.txtImageHeight()->text(), "480");
    EXPECT_EQ(dialog.lblOriginalImageWidth()->text(), "Original Image Width = 640");
    EXPECT_EQ(dialog.lblOriginalImageHeight()->text(), "Original Image Height = 480");
    EXPECT_EQ(dialog.lblImageWidth()->text(), "Image Width:");
    EXPECT_EQ(dialog.lblImageHeight()->text(), "Image Height:");
    EXPECT_EQ(dialog.GroupBoxFilter()->title(), "Filters");
    // The order matters as much as the names, because OK stores the row's index: moving a row
    // would change which filter a stored number selects.
    EXPECT_EQ(filterRows(dialog),
              QStringList({"None", "Lanczos", "Cubic", "Box", "Triangle", "Gaussian"}));
    EXPECT_TRUE(dialog.ragFilter()->findChildren<QRadioButton*>()[0]->isChecked());
    EXPECT_EQ(dialog.ckbAspectRatio()->text(), "Don't Maintain The Aspect Ratio");
    EXPECT_FALSE(dialog.ckbAspectRatio()->isChecked());
    EXPECT_EQ(dialog.Canvas1(), nullptr);  // nothing to preview
    EXPECT_EQ(dialog.Canvas2(), nullptr);
}

TEST_F(ResizeDialogTest, TheOtherFieldFollowsWhileTheTypedOneIsNeverRewritten) {
    struct Case {
        QSize start;
        bool widthTyped;
        const char* keys;
        const char* typed;  // what the typed-into field shows afterwards
        const char* other;
    };
    // The small sizes show why the typed field must be left alone. For 10 x 3, typing 4 gives a
    // height of 1.2, shown as 1; working back from 1 would give 3.33 and turn the typed 4 into 3.
    // Likewise 6 on 1920 x 1080 gives 3, which would come back as 5.
    const Case cases[] = {
        {{1000, 750}, true, "600", "600", "450"},
        {{1000, 750}, false, "450", "450", "600"},
        {{10, 3}, true, "4", "4", "1"},        // 1.2; the width stays 4
        {{1920, 1080}, true, "6", "6", "3"},   // 3.375; the width stays 6
        {{1920, 1080}, false, "3", "3", "5"},  // 5.33
        {{1000, 750}, true, "6a0-0.", "600", "450"},
        {{1000, 750}, true, "\b\b\b\b", "", "0"},  // emptied: the other shows 0
        {{0, 480}, true, "600", "600", "480"},     // no proportion: the other stays
        {{0, 0}, false, "12", "12", "0"},
    };
    for (const Case& c : cases) {
        winResize& dialog = openAt(c.start.width(), c.start.height());
        QLineEdit* typedInto = c.widthTyped ? dialog.txtImageWidth() : dialog.txtImageHeight();
        QLineEdit* other = c.widthTyped ? dialog.txtImageHeight() : dialog.txtImageWidth();
        const std::string where = std::to_string(c.start.width()) + "x" +
                                  std::to_string(c.start.height()) + " typing " + c.keys;
        // The Backspace case has to start from the recorded text, so it skips the clearing: four
        // Backspaces remove the four digits of 1000.
        if (QString::fromLatin1(c.keys).startsWith('\b'))
            type(typedInto, QString::fromLatin1(c.keys));
        else
            retype(typedInto, QString::fromLatin1(c.keys));
        EXPECT_EQ(typedInto->text(), c.typed) << where;
        EXPECT_EQ(other->text(), c.other) << where;
    }
}

TEST_F(ResizeDialogTest, WithTheBoxTickedTheFieldsAreIndependentAndPastedTextKeepsItsDigits) {
    winResize& dialog = openAt(1000, 750);
    dialog.ckbAspectRatio()->setChecked(true);
    retype(dialog.txtImageWidth(), "300");
    EXPECT_EQ(dialog.txtImageHeight()->text(), "750");
    type(dialog.txtImageHeight(), "\b\b\b");
    EXPECT_EQ(dialog.txtImageHeight()->text(), "");
    EXPECT_EQ(dialog.txtImageWidth()->text(), "300");
    dialog.ckbAspectRatio()->setChecked(false);  // changes neither field by itself
    EXPECT_EQ(dialog.txtImageWidth()->text(), "300");
    EXPECT_EQ(dialog.txtImageHeight()->text(), "");

    dialog.txtImageWidth()->selectAll();
    // `insert` sends no key event, so the key filter has no part here; the digits are picked out
    // of the text as it changes.
    dialog.txtImageWidth()->insert("1 2a3-4");  // as a paste arrives
    EXPECT_EQ(dialog.txtImageWidth()->text(), "1234");
    // The proportion comes from the recorded 1000 x 750, not from the 300 and the empty field
    // shown just before: 1234 * 750 / 1000 = 925.5.
    EXPECT_EQ(dialog.txtImageHeight()->text(), "926");  // 925.5 rounded away from zero
    dialog.txtImageWidth()->selectAll();
    dialog.txtImageWidth()->insert("no digits");
    EXPECT_EQ(dialog.txtImageWidth()->text(), "");
    EXPECT_EQ(dialog.txtImageHeight()->text(), "0");
}

TEST_F(ResizeDialogTest, OkHandsBackSizeFilterAndBoxCancelNothing) {
    winResize& cancelled = openAt(800, 600);
    retype(cancelled.txtImageWidth(), "100");
    cancelled.ckbAspectRatio()->setChecked(true);
    cancelled.btnCancel()->click();
    EXPECT_EQ(window->modalResult(), 0);
    // A default-constructed record is the yardstick, so the check still holds if the defaults
    // change.
    const ops::Resize untouched{};
    EXPECT_EQ(stored<ops::Resize>().width, untouched.width);
    EXPECT_EQ(stored<ops::Resize>().AspectRatio, untouched.AspectRatio);

    // This destroys the cancelled dialog, so `cancelled` must not be used from here on.
    winResize& dialog = openAt(800, 600);
    EXPECT_FALSE(dialog.ckbAspectRatio()->isChecked());  // never the choice made last
    retype(dialog.txtImageWidth(), "400");
    dialog.ragFilter()->findChildren<QRadioButton*>()[2]->click();  // Cubic
    dialog.ckbAspectRatio()->setChecked(true);
    // An accepted OK also gives up the shared instance, so what follows reads the window and the
    // stored record, not `dialog`.
    dialog.btnOK()->click();
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_EQ(stored<ops::Resize>().width, 400);
    // Never typed: it followed the width, 400 * 600 / 800 = 300.
    EXPECT_EQ(stored<ops::Resize>().height, 300);
    EXPECT_EQ(stored<ops::Resize>().ImageResizeFilter, 2);
    // True means the box was ticked, that is, the ratio is not maintained, the reverse of what the
    // field's name suggests.
    EXPECT_TRUE(stored<ops::Resize>().AspectRatio);
    EXPECT_EQ(DefaultInstance<winResize>::existing(), nullptr);
}

TEST_F(ResizeDialogTest, OkRefusesSizesOutsideOneTo32767AndStaysOpen) {
    // The limits apply to each side separately, and the last number is too long even for a 64-bit
    // integer, so it must be refused rather than wrap round to a small value.
    const std::pair<const char*, const char*> cases[] = {
        {"", "300"},      {"0", "300"},     {"300", "0"},
        {"32768", "300"}, {"300", "40000"}, {"99999999999999999999999", "300"},
    };
    for (const auto& [width, height] : cases) {
        winResize& dialog = openAt(800, 600);
        dialog.ckbAspectRatio()->setChecked(true);
        dialog.txtImageWidth()->setText(width);
        dialog.txtImageHeight()->setText(height);
        ui->messages.clear();
        dialog.btnOK()->click();
        const std::string where = std::string(width) + " x " + height;
        // Asserted rather than expected, because the next line reads the first message and would
        // run off an empty list.
        ASSERT_EQ(ui->messages.size(), 1) << where;
        EXPECT_EQ(ui->messages[0], "Please enter a width and a height of 1 to 32767 pixels each.");
        EXPECT_EQ(DefaultInstance<winResize>::existing(), &dialog) << where;
        EXPECT_EQ(window->modalResult(), 0) << where;
        EXPECT_EQ(stored<ops::Resize>().width, 0) << where;  // nothing handed back
    }
    // A result of more pixels than a picture may have is refused too, and says so;
    // leading zeros do not make a small number large.
    struct Sized {
        const char *width, *height;
        bool keepRatio;
        const char* said;  // empty: accepted
    };
    // Both sides may be in range and the product still too large: 32767 * 32767 is over a billion
    // pixels. With the ratio kept, the height is worked out afresh from the 800 x 600 picture,
    // 32767 * 600 / 800 = 24575.25, so the message names 24575 and not the 32767 entered.
    const Sized sized[] = {
        {"32767", "1", false, ""},
        {"0000000000000005", "300", false, ""},
        {"32767", "32767", false,
         "The resized picture would be 32767 x 32767 pixels, more than 200 million pixels in "
         "all."},
        {"32767", "32767", true,
         "The resized picture would be 32767 x 24575 pixels, more than 200 million pixels in "
         "all."},
    };
    for (const Sized& c : sized) {
        winResize& dialog = openAt(800, 600);
        dialog.ckbAspectRatio()->setChecked(!c.keepRatio);
        dialog.txtImageWidth()->setText(c.width);
        dialog.txtImageHeight()->setText(c.height);
        ui->messages.clear();
        // An accepted case leaves 1 behind and a refusal does not touch the result, so without
        // this reset the refused cases would see the earlier 1.
        window->setModalResult(0);
        dialog.btnOK()->click();
        const QString said = QString::fromLatin1(c.said);
        EXPECT_EQ(ui->messages, said.isEmpty() ? QStringList() : QStringList{said}) << c.width;
        EXPECT_EQ(window->modalResult(), said.isEmpty() ? 1 : 0) << c.width;
        if (said.isEmpty()) {
            // Checked for accepted sizes only, since after a refusal the record still holds the
            // last accepted one.
            EXPECT_EQ(stored<ops::Resize>().width, QString(c.width).toInt());
        }
    }
}

TEST_F(ResizeDialogTest, TheCommandResizesToWhatWasTypedAndARefusalLosesNothing) {
    const QImage start(800, 600, QImage::Format_ARGB32);
    placePicture(start);
    window->ShowTakenInPicture();
    // The box ticked for 400 x 400, then unticked: the aspect ratio is kept.
    ui->onModal = [](QDialog& shown) {
        // The cast to a reference throws if the command opens some other dialog, so a wrong window
        // fails the test at once.
        auto& dialog = dynamic_cast<winResize&>(shown);
        dialog.ckbAspectRatio()->setChecked(true);
        retype(dialog.txtImageWidth(), "400");
        retype(dialog.txtImageHeight(), "400");
        dialog.ckbAspectRatio()->setChecked(false);
        dialog.btnOK()->click();
        return dialog.result();
    };
    // The command runs to its end inside this call, with the handler above taking the place of the
    // dialog's own event loop; the handler must therefore be set first.
    window->chooseMenuItem("ImageResize");
    // The height is 400 * 600 / 800 = 300, not the 400 typed while the box was ticked.
    EXPECT_EQ(window->picture().size(), QSize(400, 300));
    EXPECT_EQ(window->imageSize().width(), 400);
    EXPECT_EQ(window->imageSize().height(), 300);

    // Pasted letters leave an empty field: OK is refused, Cancel then ends it.
    const QImage before = window->picture();
    ui->onModal = [](QDialog& shown) {
        auto& dialog = dynamic_cast<winResize&>(shown);
        dialog.txtImageWidth()->selectAll();
        dialog.txtImageWidth()->insert("abc");
        dialog.btnOK()->click();
        dialog.btnCancel()->click();
        return dialog.result();
    };
    window->chooseMenuItem("ImageResize");
    // The messages were not cleared after the first command, so this exact list also shows that
    // the accepted resize said nothing.
    EXPECT_EQ(ui->messages,
              QStringList{"Please enter a width and a height of 1 to 32767 pixels each."});
    EXPECT_EQ(window->picture(), before);
    EXPECT_EQ(window->imageSize().width(), 400);
}

TEST(ResizeOperation, RefusesSizesAndFiltersItCannotTake) {
    const QImage picture(20, 10, QImage::Format_ARGB32);
    // Each entry breaks one rule only: a zero width, a width above 32767, a negative height, and
    // filter 6 where the six filters are numbered 0 to 5.
    const ops::Resize cases[] = {
        {0, 10, 0, true}, {40000, 10, 0, true}, {10, -1, 0, true}, {10, 10, 6, true}};
    for (const ops::Resize& c : cases)
        EXPECT_THROW(ops::apply(picture, c), std::invalid_argument) << c.width << "x" << c.height;
    // The result too large: said before GraphicsMagick is asked.
    try {
        // Caught by hand because the wording matters as well as the type: the menu command's user
        // is to read this text. Both sides are within 32767, so only the limit on the whole area
        // can refuse it.
        ops::apply(picture, ops::Resize{32767, 32767, 0, true});
        ADD_FAILURE() << "a result of a billion pixels was made";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "The resized picture would be 32767 x 32767 pixels, more than 200 million "
                     "pixels in all.");
    }
}
