// Encrypt A Message and Decrypt A Message: their windows and commands.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <cstring>
#include <functional>
#include <tuple>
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

    // Decrypt A Message with `message` hidden unkeyed in the current picture,
    // read and shown.
    winDecryptSteganography& readMessage(const QString& message, QSize picture) {
        show(stego::HideTextInImage(fixtures::pattern(picture.width(), picture.height()), message,
                                    QString()));
        winDecryptSteganography& reader = openReader();
        reader.btnDecrypt()->click();
        return reader;
    }

    winDecryptSteganography& openReader() {
        window->chooseMenuItem(QStringLiteral("DecryptAMessage"));
        winDecryptSteganography* reader = DefaultInstance<winDecryptSteganography>::existing();
        if (!reader) throw std::runtime_error("no reading window");
        return *reader;
    }
};

// Presses `key` with Ctrl in `area`, as the user does.
void pressWithCtrl(QPlainTextEdit& area, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(&area, &press);
}

// What Ctrl+C puts on the clipboard with the area's characters from `from` to
// `to` selected (positions in the area's own text).
QString copiedByHand(QPlainTextEdit& area, int from, int to) {
    QTextCursor selection(area.document());
    selection.setPosition(from);
    selection.setPosition(to, QTextCursor::KeepAnchor);
    area.setTextCursor(selection);
    QApplication::clipboard()->clear();
    pressWithCtrl(area, Qt::Key_C);
    return QApplication::clipboard()->text();
}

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
        // Minimise and maximise boxes; OK and Cancel are the ways out.
        EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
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
    winDecryptSteganography& reader = readMessage(message, {1700, 1600});
    const QTextDocument& shown = *reader.txtMessage()->document();
    EXPECT_GT(shown.blockCount(), 1'000'000 / stego::kLongestParagraph);
    int longest = 0;
    for (QTextBlock block = shown.firstBlock(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length());
    EXPECT_LE(longest, stego::kLongestParagraph + 2);
    reader.btnCopy()->click();
    EXPECT_EQ(ui->clipboardText, message);
    EXPECT_TRUE(ui->messages.isEmpty());
    // Selected whole and copied by hand, it is the same message.
    EXPECT_EQ(copiedByHand(*reader.txtMessage(), 0, shown.characterCount() - 1), message);
}

// Whatever part of a read message the user selects, Ctrl+C copies the
// message's own characters for it: a carriage return as itself, no mark of
// where a long line is cut for the display, a no-break space unchanged.
TEST_F(StegoWindowsTest, CopyingBySelectionGivesTheMessagesOwnCharacters) {
    const QString message = QStringLiteral("one\r\ntwo ") + QString(4500, u'x') +
                            QStringLiteral(" three\rfour\n\rfive\u00A0six");
    winDecryptSteganography& reader = readMessage(message, {150, 150});
    QPlainTextEdit& area = *reader.txtMessage();
    const QString shown = area.document()->toRawText();
    ASSERT_EQ(stego::shownMessage(area), message);
    // The first cut (U+2060 U+2029) of the long line, after its first 2000 characters.
    const int firstCut = int(shown.indexOf(QChar(0x2060)));
    ASSERT_GT(firstCut, 0);
    const int cutInMessage = int(strlen("one\r\n")) + stego::kLongestParagraph;
    const int returnSign = int(shown.indexOf(QLatin1String("four"))) - 3;  // of the lone return
    // The same words at both ends, found in the area and in the message.
    const auto between = [&](const char* first, const char* last) {
        const int from = int(shown.indexOf(QLatin1String(first)));
        const int to = int(shown.indexOf(QLatin1String(last))) + int(strlen(last));
        const qsizetype start = message.indexOf(QLatin1String(first));
        const qsizetype end = message.indexOf(QLatin1String(last)) + qsizetype(strlen(last));
        return std::tuple{from, to, message.mid(start, end - start)};
    };
    struct Case {
        const char* what;
        std::tuple<int, int, QString> selection;
    } cases[] = {
        {"all", {0, int(shown.size()), message}},
        {"across both cuts and a lone carriage return", between("two", "four")},
        {"across a carriage return and line feed", between("one", "two")},
        {"around a lone carriage return after a line feed", between("four", "five")},
        {"ending inside a cut", {0, firstCut + 1, message.left(cutInMessage)}},
        {"beginning inside a cut", {firstCut + 1, int(shown.size()), message.mid(cutInMessage)}},
        {"beginning after a cut", {firstCut + 2, int(shown.size()), message.mid(cutInMessage)}},
        {"a carriage return alone", {returnSign, returnSign + 1, QStringLiteral("\r")}},
    };
    for (const Case& c : cases) {
        const auto& [from, to, expected] = c.selection;
        EXPECT_EQ(copiedByHand(area, from, to), expected) << c.what;
    }
}

// A copied part pasted back into the area is shown as a read message is, so
// the message holds it exactly and no long paragraph appears.
TEST_F(StegoWindowsTest, APastedCopyKeepsItsCarriageReturns) {
    const QString message = QStringLiteral("a\rb\r\n") + QString(4500, u'y');
    winDecryptSteganography& reader = readMessage(message, {150, 150});
    QPlainTextEdit& area = *reader.txtMessage();
    const int end = area.document()->characterCount() - 1;
    ASSERT_EQ(copiedByHand(area, 0, end), message);
    area.moveCursor(QTextCursor::End);
    pressWithCtrl(area, Qt::Key_V);
    EXPECT_EQ(stego::shownMessage(area), message + message);
    for (QTextBlock block = area.document()->firstBlock(); block.isValid(); block = block.next())
        EXPECT_LE(block.length(), stego::kLongestParagraph + 2);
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
