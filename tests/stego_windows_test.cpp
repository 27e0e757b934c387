// Encrypt A Message and Decrypt A Message: their windows and commands.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <functional>
#include <variant>

#include "app/WorkingStatus.h"
#include "canvas/CustomCanvas.h"
#include "stego/HiddenMessage.h"
#include "stego/MessageDisplay.h"
#include "stego/winDecryptSteganography.h"
#include "stego/winEncryptSteganography.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

const QString kSaved = QStringLiteral(
    "Message is now encrypted in the image.\n"
    "You need to save it in a lossless image format like png.");

QString readBack(const QImage& picture, const QString& password) {
    const auto result = stego::ExtractTextFromImage(picture, password);
    if (const auto* error = std::get_if<stego::StegoError>(&result))
        return QStringLiteral("error: ") + error->ErrorMessage;
    return std::get<QString>(result);
}

class StegoWindowsTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winEncryptSteganography>::destroy();
        DefaultInstance<winDecryptSteganography>::destroy();
        MainWindowFixture::TearDown();
    }

    void show(const QImage& picture) { window->ChangePicture(picture, {}); }

    // Runs Encrypt A Message; `drive` fills in and presses the window's buttons.
    void encrypt(std::function<void(winEncryptSteganography&)> drive) {
        ui->onModal = [drive](QDialog& dialog) {
            auto& hiding = dynamic_cast<winEncryptSteganography&>(dialog);
            drive(hiding);
            return dialog.result();
        };
        window->chooseMenuItem(QStringLiteral("EncryptAMessage"));
    }

    static void type(winEncryptSteganography& w, const QString& password, const QString& message) {
        w.txtPassword()->setText(password);
        w.txtMessage()->setPlainText(message);
    }

    winDecryptSteganography& openReader() {
        window->chooseMenuItem(QStringLiteral("DecryptAMessage"));
        winDecryptSteganography* reader = DefaultInstance<winDecryptSteganography>::existing();
        if (!reader) throw std::runtime_error("no reading window");
        return *reader;
    }
};

}  // namespace

TEST_F(StegoWindowsTest, EncryptHidesTheMessageAndUndoBringsThePictureBack) {
    const QImage original = fixtures::pattern(40, 30, true);
    show(original);
    window->Canvas1()->setZoomFactor(1.5);
    // Markup and line breaks are plain text; blanks around the password count.
    const QString message = QStringLiteral("<b>not bold</b>\nsecond line");
    encrypt([&](winEncryptSteganography& w) {
        EXPECT_EQ(w.windowTitle(), "Vexlo Image Viewer - Encrypt a Message (Steganography)");
        EXPECT_EQ(w.size(), QSize(750, 400));
        EXPECT_EQ(w.lblPassword()->text(), "Password:");
        EXPECT_EQ(w.lblMessage()->text(), "Message");
        EXPECT_EQ(w.txtPassword()->echoMode(), QLineEdit::Password);
        type(w, QStringLiteral(" pw "), message);
        w.btnOK()->click();
    });
    EXPECT_EQ(ui->modalDialogs, QStringList{"winEncryptSteganography"});
    EXPECT_EQ(ui->messages, QStringList{kSaved});
    EXPECT_EQ(readBack(window->picture(), QStringLiteral(" pw ")), message);
    EXPECT_EQ(readBack(window->picture(), QStringLiteral("pw")).size(), message.size());
    EXPECT_EQ(window->undoPicture(), original);
    EXPECT_EQ(window->modalResult(), 1);
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 1.5);
    EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
    // Neither text stays behind in the parameter store.
    EXPECT_TRUE(stored<HiddenMessageRequest>().password.isEmpty());
    EXPECT_TRUE(stored<HiddenMessageRequest>().message.isEmpty());

    window->chooseMenuItem(QStringLiteral("EditUndo"));
    EXPECT_EQ(window->picture(), original);
}

TEST_F(StegoWindowsTest, RefusedMessagesKeepTheWindowOpenAndThePictureUntouched) {
    struct Case {
        QString message, shown;
    };
    const Case cases[] = {
        {"", "You do not have a message to encrypt."},
        {"abc",
         "Image is too small to store the message. Need 22 pixels, but image has only 16 "
         "pixels."},
        {"5 \u20AC",
         "The message cannot be hidden: it contains \"\u20AC\" (U+20AC), and only characters up "
         "to U+00FF (Latin-1) can be stored, one byte each."},
    };
    const QImage original = fixtures::pattern(4, 4);
    show(original);
    const QImage undoBefore = window->undoPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ui->messages.clear();
        encrypt([&](winEncryptSteganography& w) {
            // Every command starts with empty fields.
            EXPECT_TRUE(w.txtPassword()->text().isEmpty());
            EXPECT_TRUE(w.txtMessage()->toPlainText().isEmpty());
            type(w, QStringLiteral("pw"), c.message);
            w.btnOK()->click();
            EXPECT_EQ(DefaultInstance<winEncryptSteganography>::existing(), &w);  // still open
            EXPECT_EQ(w.txtPassword()->text(), "pw");
            EXPECT_EQ(w.txtMessage()->toPlainText(), c.message);
            w.btnCancel()->click();
        });
        EXPECT_EQ(ui->messages, QStringList{c.shown});  // and no success message
        EXPECT_EQ(window->picture().cacheKey(), original.cacheKey());
        EXPECT_EQ(window->undoPicture().cacheKey(), undoBefore.cacheKey());
        EXPECT_EQ(window->modalResult(), 0);
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
    }
}

TEST_F(StegoWindowsTest, BothCommandsNeedAPicture) {
    placePicture(QImage());
    for (const char* item : {"EncryptAMessage", "DecryptAMessage"}) {
        SCOPED_TRACE(item);
        ui->messages.clear();
        window->chooseMenuItem(QLatin1String(item));
        EXPECT_EQ(ui->messages, QStringList{"No input image provided."});
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window));
    }
    EXPECT_TRUE(ui->modalDialogs.isEmpty());
    EXPECT_EQ(DefaultInstance<winDecryptSteganography>::existing(), nullptr);
}

TEST_F(StegoWindowsTest, WindowsStretchTheirFieldsAndKeepTheirButtonsTopRight) {
    show(fixtures::pattern(30, 30));
    winEncryptSteganography& hiding = DefaultInstance<winEncryptSteganography>::get();
    hiding.show();  // a hidden window hears of its new size only when shown
    hiding.resize(1000, 600);
    EXPECT_EQ(hiding.btnOK()->geometry(), QRect(920, 20, 60, 29));
    EXPECT_EQ(hiding.btnCancel()->geometry(), QRect(848, 20, 60, 29));
    EXPECT_EQ(hiding.txtMessage()->geometry(), QRect(20, 91, 960, 489));
    // The one-line field and the caption widen but keep their height.
    EXPECT_EQ(hiding.txtPassword()->geometry(), QRect(92, 20, 744, 22));
    EXPECT_EQ(hiding.lblMessage()->geometry(), QRect(344, 61, 312, 20));

    winDecryptSteganography& reader = openReader();
    reader.resize(1000, 600);
    EXPECT_EQ(reader.btnDecrypt()->geometry(), QRect(848, 14, 132, 29));
    EXPECT_EQ(reader.btnCopy()->geometry(), QRect(848, 55, 132, 29));
    EXPECT_EQ(reader.txtMessage()->geometry(), QRect(20, 102, 960, 478));
}

TEST_F(StegoWindowsTest, DecryptReadsTheCurrentPictureAndKeepsTheLastMessageOnFailure) {
    const QString message = QStringLiteral("Caf\u00E9 at 8");
    show(stego::HideTextInImage(fixtures::pattern(30, 30), message, QStringLiteral("pw")));
    winDecryptSteganography& reader = openReader();
    EXPECT_TRUE(reader.isVisible());
    EXPECT_EQ(reader.windowTitle(), "Vexlo Image Viewer - Decrypt a Message (Steganography)");
    EXPECT_EQ(reader.btnDecrypt()->text(), "Decrypt");
    EXPECT_EQ(reader.btnCopy()->text(), "Copy Message");
    EXPECT_TRUE(reader.txtPassword()->text().isEmpty());
    EXPECT_TRUE(reader.txtMessage()->toPlainText().isEmpty());

    reader.btnDecrypt()->click();  // no password for a keyed message
    EXPECT_EQ(ui->messages, QStringList{stego::kPasswordNeeded});
    reader.txtPassword()->setText(QStringLiteral("pw"));
    reader.btnDecrypt()->click();
    EXPECT_EQ(reader.txtMessage()->toPlainText(), message);

    // A failed read leaves the earlier message on view.
    show(fixtures::pattern(2, 1));
    reader.btnDecrypt()->click();
    EXPECT_EQ(ui->messages.last(), stego::kCorruptedData);
    EXPECT_EQ(reader.txtMessage()->toPlainText(), message);

    // The command again brings the same window forward, as it was.
    EXPECT_EQ(&openReader(), &reader);
    EXPECT_EQ(reader.txtPassword()->text(), "pw");

    // Each read takes the picture of that moment; an unkeyed one ignores the password.
    show(stego::HideTextInImage(fixtures::pattern(30, 30), QStringLiteral("second"), QString()));
    reader.btnDecrypt()->click();
    EXPECT_EQ(reader.txtMessage()->toPlainText(), "second");

    // No picture at the click.
    placePicture(QImage());
    reader.btnDecrypt()->click();
    EXPECT_EQ(ui->messages.last(), "No input image provided.");
    EXPECT_EQ(window->picture(), QImage());  // the window never changes the picture

    // A closed window is gone; the next one starts empty.
    show(fixtures::pattern(30, 30));
    reader.close();
    EXPECT_EQ(DefaultInstance<winDecryptSteganography>::existing(), nullptr);
    winDecryptSteganography& fresh = openReader();
    EXPECT_TRUE(fresh.txtPassword()->text().isEmpty());
    EXPECT_TRUE(fresh.txtMessage()->toPlainText().isEmpty());
}

TEST_F(StegoWindowsTest, CopyTakesTheAreaAsItIsAndRefusesAnEmptyOne) {
    QImage black(30, 30, QImage::Format_ARGB32);
    black.fill(Qt::black);  // reads as an empty message
    show(black);
    winDecryptSteganography& reader = openReader();
    reader.txtMessage()->setPlainText(QStringLiteral("earlier"));
    reader.btnDecrypt()->click();
    EXPECT_TRUE(reader.txtMessage()->toPlainText().isEmpty());
    reader.btnCopy()->click();
    EXPECT_EQ(ui->messages, QStringList{"There is not any text to copy."});
    EXPECT_TRUE(ui->clipboardText.isEmpty());

    for (const QString& text : {QStringLiteral("  "), QStringLiteral("typed\nby\u00A0hand")}) {
        reader.txtMessage()->setPlainText(text);
        reader.btnCopy()->click();
        EXPECT_EQ(ui->clipboardText, text);
    }
    EXPECT_EQ(ui->messages.size(), 1);
}

// What the reading window shows gives back the hidden bytes exactly, and no
// paragraph it shows is long.
TEST(MessageDisplay, GivesBackEveryByteAndKeepsParagraphsShort) {
    QString everyByte;
    for (int b = 0; b < 256; ++b) everyByte += QChar(b);
    const QString longLine = QString(5000, u'x') + QStringLiteral(" word ") + QString(3000, u'y');
    const QString cases[] = {
        everyByte,
        QStringLiteral("one\r\ntwo\r\n"),
        QStringLiteral("old\rmac\r"),
        QStringLiteral("\r\r\n\n\r"),
        longLine,
        longLine + QStringLiteral("\r") + longLine + QStringLiteral("\r\n"),
        QString(),
    };
    for (const QString& message : cases) {
        const QString shown = stego::displayText(message);
        EXPECT_EQ(stego::messageOf(shown), message) << message.size();
        for (const QString& paragraph : shown.split(QChar(0x2029)))
            EXPECT_LE(paragraph.size(), stego::kLongestParagraph + 1) << message.size();
    }
    // A carriage return is seen, and a lone one still ends its line.
    EXPECT_EQ(stego::displayText(QStringLiteral("a\r\nb")), QStringLiteral("a\u21B5\u2029b"));
    EXPECT_EQ(stego::displayText(QStringLiteral("a\rb")), QStringLiteral("a\u21B5\u2060\u2029b"));
    // What the user types in the area counts as typed.
    EXPECT_EQ(stego::messageOf(QStringLiteral("typed\u2029by\u00A0hand\u2028")),
              QStringLiteral("typed\nby\u00A0hand\n"));
}

// A single line of a million characters is shown at once: the area lays out
// short paragraphs only, and Copy gives the line back whole.
TEST_F(StegoWindowsTest, AMillionCharacterLineShowsInShortParagraphsAndCopiesWhole) {
    QString message;
    message.reserve(1'000'010);
    for (int i = 0; i < 1'000'000; ++i) message += QChar(33 + (i * 7) % 94);
    message += QStringLiteral("\r\nend");
    show(stego::HideTextInImage(fixtures::pattern(1700, 1600), message, QString()));
    winDecryptSteganography& reader = openReader();
    reader.btnDecrypt()->click();
    const QTextDocument& shown = *reader.txtMessage()->document();
    EXPECT_GT(shown.blockCount(), 1'000'000 / stego::kLongestParagraph);
    int longest = 0;
    for (QTextBlock block = shown.firstBlock(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length());
    EXPECT_LE(longest, stego::kLongestParagraph + 2);
    reader.btnCopy()->click();
    EXPECT_EQ(ui->clipboardText, message);
    EXPECT_TRUE(ui->messages.isEmpty());
}

// Closed while it reads a long message, the window stays until the read has
// ended, then closes without showing it; nothing is left using the window.
TEST_F(StegoWindowsTest, ClosedDuringItsReadTheWindowClosesWhenTheReadEnds) {
    show(
        stego::HideTextInImage(fixtures::pattern(1700, 1600), QString(1'000'000, u'x'), QString()));
    winDecryptSteganography& reader = openReader();
    const QPointer<winDecryptSteganography> alive(&reader);
    bool closedDuringRead = false;
    QTimer turns;  // at every turn of the event loop, the read's wait included
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (closedDuringRead || !window->workingStatus()->isRunning()) return;
        closedDuringRead = true;
        EXPECT_FALSE(reader.close());
        EXPECT_TRUE(reader.isVisible());
    });
    turns.start(0);
    reader.btnDecrypt()->click();
    turns.stop();
    ASSERT_TRUE(closedDuringRead);
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(alive->isVisible());
    EXPECT_EQ(DefaultInstance<winDecryptSteganography>::existing(), nullptr);
    EXPECT_TRUE(alive->txtMessage()->toPlainText().isEmpty());
    EXPECT_TRUE(ui->messages.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(StegoWindowsTest, ASavedPngCarriesTheMessage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("hidden.png"));
    show(fixtures::pattern(64, 48, true));
    encrypt([](winEncryptSteganography& w) {
        type(w, QStringLiteral("key"), QStringLiteral("through a file"));
        w.btnOK()->click();
    });
    ui->saveAnswers.push_back(file);
    window->chooseMenuItem(QStringLiteral("FileSaveAs"));

    show(fixtures::pattern(64, 48));  // something else on view
    ui->openAnswers.push_back(file);
    window->chooseMenuItem(QStringLiteral("FileLoad"));
    winDecryptSteganography& reader = openReader();
    reader.txtPassword()->setText(QStringLiteral("key"));
    reader.btnDecrypt()->click();
    EXPECT_EQ(reader.txtMessage()->toPlainText(), "through a file");
    EXPECT_EQ(ui->messages, QStringList{kSaved});
}
