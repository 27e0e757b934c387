/*
 * Covers the Help menu: the barcode symbology window and the text behind it, the About and licence
 * windows, and the user guide. Most tests choose a menu item on the main window and then look up
 * the window it opened through DefaultInstance, or read the addresses and messages that the
 * fixture's ui has recorded. The windows differ in how long they live: OK discards the symbology
 * and licence windows, which are built anew next time, while About is only hidden and keeps its
 * state. Discarded windows are deleted through posted events, so a test must flush these before it
 * checks that the object is gone.
 */
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include "app/DocumentState.h"
#include "barcodes/BarcodeSymbologyText.h"
#include "barcodes/winHelpBarInfo.h"
#include "info/AboutLinks.h"
#include "info/DonatePayPal.h"
#include "info/winAbout.h"
#include "info/winLicense.h"
#include "menus/winImageViewerMenuBar.h"
#include "support/MainWindowFixture.h"

namespace {

// Built from the code point, so the bullet is one QChar whatever the encoding of the source; with
// the space it adds two characters to an entry.
const QString kBullet = QString(QChar(0x00B7)) + QLatin1Char(' ');

// Lets Qt delete the windows that closed themselves.
void deleteClosedWindows() {
    // Deferred deletions normally wait for the event loop, which does not run between two
    // statements of a test. The null receiver means the events of all objects are sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class HelpTest : public MainWindowFixture {
protected:
    void TearDown() override {
        DefaultInstance<winHelpBarInfo>::destroy();
        DefaultInstance<winLicense>::destroy();
        DefaultInstance<winAbout>::destroy();
        MainWindowFixture::TearDown();
    }

    // Returns null when the window did not open, so callers assert on the result first. The check
    // in here cannot be an ASSERT, which needs a function returning void.
    winHelpBarInfo* openSymbologies() {
        EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("HelpBarSymbologies")));
        return DefaultInstance<winHelpBarInfo>::existing();
    }
};

// ---- Symbology help text ----

TEST(BarcodeSymbologyText, LinesStandExactlyAsShown) {
    const BarcodeSymbologyText built = buildBarcodeSymbologyText();
    const QStringList lines = built.text.split(QLatin1Char('\n'));

    // The lines add up as two headings, four blank lines, 17 readable entries and 82 writable
    // ones, 105 in all; split() then yields one more, empty, after the final line end.
    EXPECT_EQ(built.text.count(QLatin1Char('\n')), 105);
    ASSERT_EQ(lines.size(), 106);  // 105 lines, then nothing after the last line end
    EXPECT_EQ(lines[0], "Readable Barcode Symbologies");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], kBullet + "Aztec");
    EXPECT_EQ(lines[18], kBullet + "UPC E");
    EXPECT_EQ(lines[19], "");
    EXPECT_EQ(lines[20], "Writable Barcode Symbologies");
    EXPECT_EQ(lines[21], "");
    EXPECT_EQ(lines[22], kBullet + "Australia Post Redirection");
    EXPECT_EQ(lines[103], kBullet + "USPS OneCode");
    EXPECT_EQ(lines[104], "");
    EXPECT_TRUE(built.text.endsWith(kBullet + "USPS OneCode\n\n"));

    // The readable entries hold 175 characters: a bullet counts as one.
    int readableChars = 0;
    for (int i = 2; i <= 18; ++i) readableChars += lines[i].size();
    EXPECT_EQ(readableChars, 175);

    // The names keep their historical spellings; both lists name some codes their own way.
    const QStringList entries = lines.mid(2, 17) + lines.mid(22, 82);
    for (const char* name :
         {"Codebar", "Interleave 2 of 5", "Deutshe Post Identcode", "Deutshe Post Leitcode",
          "CODE 39", "Code 3 of 9 (Code 39)", "Interleaved 2 of 5", "Codabar", "PDF 417", "PDF417"})
        EXPECT_TRUE(entries.contains(kBullet + QString::fromUtf8(name))) << name;

    // Whole lines are compared, so a code spelled differently in the two lists, such as PDF 417
    // and PDF417, does not count as shared.
    int inBoth = 0;
    for (const QString& line : lines.mid(2, 17)) inBoth += lines.mid(22, 82).count(line);
    EXPECT_EQ(inBoth, 6);
}

TEST(BarcodeSymbologyText, RunsCoverTheHeadingsByCharacterCount) {
    const BarcodeSymbologyText built = buildBarcodeSymbologyText();
    // The start of the second run follows from the text: 28 for the heading and 2 line ends make
    // 30, the readable entries add 175 characters and 17 line ends, and the blank line adds 1,
    // giving 223. In UTF-8 each bullet takes two bytes, which is where 17 extra would come from.
    ASSERT_EQ(built.runs.size(), 2);
    EXPECT_EQ(built.runs[0].start, 0);
    EXPECT_EQ(built.runs[0].length, 28);
    // Counted in bytes the second run would start 17 characters late.
    EXPECT_EQ(built.runs[1].start, 223);
    EXPECT_EQ(built.runs[1].length, 28);
    EXPECT_EQ(built.text.mid(223, 28), "Writable Barcode Symbologies");
}

// ---- Symbology help window ----

TEST_F(HelpTest, SymbologyWindowStylesOnlyTheTwoHeadings) {
    winHelpBarInfo* help = openSymbologies();
    ASSERT_NE(help, nullptr);
    QTextDocument* document = help->txtBarcodeSymbologies()->document();
    EXPECT_EQ(document->toPlainText(), buildBarcodeSymbologyText().text);

    struct Styled {
        int position;
        QString text;
    };
    QList<Styled> styled;
    // A fragment is a stretch of text with one format, so styling that spilled into a neighbouring
    // entry would show up as a further fragment. Positions count from the start of the document
    // with one character for each block end, which makes them comparable with the run offsets in
    // the plain text.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const bool bold = format.fontWeight() >= QFont::Bold;
            EXPECT_EQ(bold, format.fontUnderline()) << fragment.text().toStdString();
            if (bold || format.fontUnderline())
                styled.append({fragment.position(), fragment.text()});
        }
    ASSERT_EQ(styled.size(), 2);
    EXPECT_EQ(styled[0].position, 0);
    EXPECT_EQ(styled[0].text, "Readable Barcode Symbologies");
    EXPECT_EQ(styled[1].position, 223);
    EXPECT_EQ(styled[1].text, "Writable Barcode Symbologies");
}

TEST_F(HelpTest, SymbologyWindowDesign) {
    winHelpBarInfo* help = openSymbologies();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Vexlo Image Viewer - Barcode Symbology");
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(help->minimumSize(), QSize(870, 600));
    EXPECT_EQ(help->maximumSize(), QSize(870, 600));
    const Qt::WindowFlags flags = help->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(help->txtBarcodeSymbologies()->isReadOnly());
    EXPECT_FALSE(help->btnOK()->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(help->btnOK()->text(), "OK");
}

TEST_F(HelpTest, SymbologyWindowIsSingleAndRebuiltAfterOK) {
    // QPointer turns null when its object is deleted, so the test can tell the two stages apart:
    // OK empties the default instance at once, the object itself goes with the flushed events.
    QPointer<winHelpBarInfo> first = openSymbologies();
    ASSERT_TRUE(first);
    QScrollBar* scroll = first->txtBarcodeSymbologies()->verticalScrollBar();
    // Without room to scroll, the halfway position would be 0 and could not show that the window
    // was kept.
    ASSERT_GT(scroll->maximum(), 0);
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    first->setWindowTitle(QStringLiteral("marker"));  // a rebuild would title it again

    EXPECT_EQ(openSymbologies(), first.data());
    EXPECT_EQ(first->windowTitle(), "marker");
    EXPECT_EQ(scroll->value(), scrolled);

    first->btnOK()->click();
    EXPECT_EQ(DefaultInstance<winHelpBarInfo>::existing(), nullptr);
    deleteClosedWindows();
    EXPECT_TRUE(first.isNull());

    winHelpBarInfo* second = openSymbologies();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), "Vexlo Image Viewer - Barcode Symbology");
    EXPECT_EQ(second->txtBarcodeSymbologies()->toPlainText(), buildBarcodeSymbologyText().text);
}

TEST_F(HelpTest, SymbologyTitleJoinsTheBaseTitleAsItIs) {
    // Cleared before opening, because the window takes its title when it is built. The separator
    // remains even with nothing in front of it.
    doc().WindowTitles.clear();
    winHelpBarInfo* help = openSymbologies();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle(), " - Barcode Symbology");
}

// ---- About ----

TEST_F(HelpTest, AboutIsBuiltHiddenAndOKOnlyHidesIt) {
    winAbout& built = DefaultInstance<winAbout>::get();
    EXPECT_FALSE(built.isVisible());

    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("HelpAbout")));
    EXPECT_TRUE(built.isVisible());
    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("HelpAbout")));
    EXPECT_EQ(DefaultInstance<winAbout>::existing(), &built);

    built.lblVersion()->setText(QStringLiteral("marker"));  // a rebuild would fill it again
    built.btnOK()->click();
    // Flushed although nothing should be waiting: had OK scheduled a deletion, the window would go
    // now and the check of the default instance would fail.
    deleteClosedWindows();
    EXPECT_FALSE(built.isVisible());
    ASSERT_EQ(DefaultInstance<winAbout>::existing(), &built);

    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("HelpAbout")));
    EXPECT_EQ(DefaultInstance<winAbout>::existing(), &built);
    EXPECT_TRUE(built.isVisible());
    EXPECT_EQ(built.lblVersion()->text(), "marker");
}

TEST_F(HelpTest, AboutShowsNameVersionCreditsAndDonationPicture) {
    winAbout& about = DefaultInstance<winAbout>::get();
    EXPECT_EQ(about.windowTitle(), "Vexlo Image Viewer - About");
    EXPECT_EQ(about.lblProgramName()->text(), "Vexlo Image Viewer");
    EXPECT_EQ(about.lblVersion()->text(), "Version 1.8.0");
    for (const char* library : {"Qt", "GraphicsMagick", "libavif", "Zint", "ZXing-C++", "SANE"})
        EXPECT_TRUE(about.lblCredits()->text().contains(QString::fromLatin1(library))) << library;
    EXPECT_EQ(about.imgDonate()->size(), QSize(190, 105));
    EXPECT_EQ(about.imgDonate()->pixmap().size(), QSize(190, 105));
    EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(HelpTest, AboutOpensTheWebSiteAndTheDonationPage) {
    winAbout& about = DefaultInstance<winAbout>::get();
    about.btnWebSite()->click();

    // The picture gets a full click, press and release at a point well inside its 190 x 105 area.
    // The release names the left button as its cause but reports no button as still held, as Qt
    // does for a real one. sendEvent() delivers at once, so the address is recorded before the
    // checks.
    const QPointF inside(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, about.imgDonate()->mapToGlobal(inside),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, about.imgDonate()->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(about.imgDonate(), &press);
    QCoreApplication::sendEvent(about.imgDonate(), &release);

    ASSERT_EQ(ui->openedUrls.size(), 2);
    EXPECT_EQ(ui->openedUrls[0], QUrl(QString::fromLatin1(about_links::kMakerWebSite)));
    EXPECT_EQ(ui->openedUrls[1], QUrl(QString::fromLatin1(about_links::kDonationPage)));
}

TEST(ShippedPicture, OpensUntilOnePictureComesThenKeepsIt) {
    int openings = 0;
    QImage onDisk;
    // The opener captures onDisk by reference, so each assignment below changes what the next
    // opening finds. The first get() opens and finds nothing, the second opens and keeps the 4 x 3
    // picture, the third is answered from memory: two openings for three calls.
    ShippedPicture picture([&] {
        ++openings;
        return onDisk;
    });
    EXPECT_TRUE(picture.get().isNull());
    onDisk = QImage(4, 3, QImage::Format_ARGB32);
    EXPECT_EQ(picture.get().size(), QSize(4, 3));
    onDisk = QImage();  // the file removed after it was read
    EXPECT_EQ(picture.get().size(), QSize(4, 3));
    EXPECT_EQ(openings, 2);

    EXPECT_EQ(DonatePayPal().size(), QSize(190, 105));
}

// ---- Licence ----

TEST_F(HelpTest, LicenceWindowFromHelpAndFromAboutIsOneWindow) {
    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("HelpLicenseAgreement")));
    QPointer<winLicense> license = DefaultInstance<winLicense>::existing();
    ASSERT_TRUE(license);
    EXPECT_TRUE(license->isVisible());
    EXPECT_EQ(license->windowTitle(), "License Agreement");
    const QString terms = license->txtLicense()->toPlainText();
    EXPECT_TRUE(terms.startsWith("MIT License"));
    EXPECT_TRUE(terms.contains("Permission is hereby granted, free of charge"));
    EXPECT_TRUE(license->txtLicense()->isReadOnly());

    // About is built but not shown here; its button works all the same and must find the licence
    // window already opened from the menu.
    winAbout& about = DefaultInstance<winAbout>::get();
    about.btnLicense()->click();
    EXPECT_EQ(DefaultInstance<winLicense>::existing(), license.data());

    license->btnOK()->click();
    EXPECT_EQ(DefaultInstance<winLicense>::existing(), nullptr);
    deleteClosedWindows();
    EXPECT_TRUE(license.isNull());

    about.btnLicense()->click();
    winLicense* fresh = DefaultInstance<winLicense>::existing();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_EQ(fresh->txtLicense()->toPlainText(), terms);
}

// ---- The menu commands ----

TEST_F(HelpTest, UserDocumentationIsUserHtmlBesideTheProgram) {
    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("HelpUserDocumentation")));
    ASSERT_EQ(ui->openedUrls.size(), 1);
    const QUrl url = ui->openedUrls[0];
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(),
              QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("User.html"));
    EXPECT_TRUE(ui->messages.isEmpty());  // a missing guide is the browser's to report
}

TEST_F(HelpTest, UserDocumentationThatCannotBeOpenedSaysWhereTheGuideIs) {
    // The attempt is still recorded when opening fails, so the address and the message can both be
    // checked.
    ui->openUrlSucceeds = false;
    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("HelpUserDocumentation")));
    ASSERT_EQ(ui->openedUrls.size(), 1);
    const QString guide = QDir::toNativeSeparators(
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("User.html"));
    EXPECT_EQ(ui->messages, QStringList{"The user guide could not be opened in a web browser.\n"
                                        "It is the file " +
                                        guide});
}

TEST_F(HelpTest, HelpCommandsLeaveTheDocumentAlone) {
    // This copy shares its pixels with the window's picture and keeps them alive, so an equal
    // constBits() address below means that the picture was not replaced, not even by an identical
    // one.
    const QImage picture = window->picture();
    const QString title = window->windowTitle();
    for (const char* item :
         {"HelpUserDocumentation", "HelpBarSymbologies", "HelpAbout", "HelpLicenseAgreement"}) {
        EXPECT_TRUE(window->chooseMenuItem(QString::fromLatin1(item))) << item;
        EXPECT_TRUE(window->picture().constBits() == picture.constBits()) << item;
        EXPECT_TRUE(window->undoPicture().isNull()) << item;
        EXPECT_EQ(window->windowTitle(), title) << item;
        // isVisibleTo() asks whether the label would show along with the window, so the answer
        // holds even if the window itself is not on screen.
        EXPECT_FALSE(window->lblWorking()->isVisibleTo(window)) << item;
        EXPECT_FALSE(window->menuBarEntries()->EditUndo()->isEnabled()) << item;
        EXPECT_TRUE(ui->messages.isEmpty()) << item;
    }
}

}  // namespace
