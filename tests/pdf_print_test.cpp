// Export to PDF with its preview window, and printing.
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "document/PdfExport.h"
#include "document/Printing.h"
#include "info/winPDFView.h"
#include "support/MainWindowFixture.h"

namespace {

// The bounds leave room for colours that shift a little on their way through the PDF, while a
// blend of red and blue passes neither test.
bool isRed(QRgb c) {
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
}
bool isBlue(QRgb c) {
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) > 200;
}
bool isWhite(QRgb c) {
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

// Left half red, right half blue.
QImage redBlue(int w, int h) {
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 0, 255));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // picture is returned. For an odd width the red half is the narrower one, as w / 2 rounds
    // down.
    QPainter(&picture).fillRect(0, 0, w / 2, h, QColor(255, 0, 0));
    return picture;
}

// Renders page 1 of a PDF file at one pixel per point.
QImage renderFirstPage(const QString& path, int* pages = nullptr, QSizeF* pointSize = nullptr) {
    // A file that does not load gives a null picture and leaves both outputs untouched, so callers
    // check isNull before they read pixels.
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None) return QImage();
    if (pages) *pages = pdf.pageCount();
    // The size in points is also used as the size in pixels. A Letter page becomes 612 x 792, and
    // the tests can use point coordinates directly as pixel positions.
    const QSizeF size = pdf.pagePointSize(0);
    if (pointSize) *pointSize = size;
    // Pages render on a transparent background: put them on white paper.
    QImage page(size.toSize(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter(&page).drawImage(0, 0, pdf.render(0, size.toSize()));
    return page;
}

// The widths of the pictures a PDF embeds (their dictionaries stay readable).
QList<int> embeddedImageWidths(const QByteArray& pdf) {
    QList<int> widths;
    // No `>` may come between /Image and /Width, which keeps the match inside one dictionary. A
    // width written before the subtype is not found, and a soft mask counts too, since it is an
    // image object itself.
    const QRegularExpression width(QStringLiteral("/Subtype\\s*/Image[^>]*?/Width\\s+(\\d+)"));
    // Latin-1 turns each byte into one character, so the binary streams between the dictionaries
    // cannot upset the conversion.
    auto it = width.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) widths << it.next().captured(1).toInt();
    return widths;
}

}  // namespace

TEST(PdfPlacement, ScalesDownToTheLetterPageButNeverUp) {
    struct Case {
        QSize picture;
        QSizeF drawn;
    };
    // The tighter side decides the scale. 1000 x 2000 is limited by its height, 792 / 2000 =
    // 0.396, which gives 396 x 792. 1224 x 396 is limited by its width, 612 / 1224 = 0.5. The last
    // two already fit and stay as they are.
    const Case cases[] = {{{1224, 396}, {612, 198}},
                          {{2000, 1000}, {612, 306}},
                          {{1000, 2000}, {396, 792}},
                          {{612, 792}, {612, 792}},
                          {{300, 200}, {300, 200}}};
    for (const Case& c : cases) {
        const QRectF r = pdfPictureRect(c.picture);
        EXPECT_EQ(r.topLeft(), QPointF(0, 0));
        EXPECT_NEAR(r.width(), c.drawn.width(), 1e-9) << c.picture.width();
        EXPECT_NEAR(r.height(), c.drawn.height(), 1e-9) << c.picture.width();
    }
    // Printing enlarges a small picture to the page.
    EXPECT_EQ(fitAtTopLeft(QSizeF(600, 800), QSize(300, 200), true), QRectF(0, 0, 600, 400));
}

TEST(PdfPlacement, BigPicturesAreEmbeddedAtMost300Dpi) {
    // 6000 x 3000 is drawn 612 x 306 points = 8.5 inches wide: 2550 pixels at 300 dpi.
    const QList<int> big = embeddedImageWidths(renderPicturePdf(redBlue(6000, 3000)));
    ASSERT_EQ(big.size(), 1);
    EXPECT_LE(big[0], 2550);
    // The lower bound leaves ten pixels for rounding and catches a picture reduced further than
    // needed.
    EXPECT_GE(big[0], 2540);
    // A picture already coarser than that keeps all its pixels.
    EXPECT_EQ(embeddedImageWidths(renderPicturePdf(redBlue(300, 200))), QList<int>{300});
}

class PdfExportTest : public MainWindowFixture {
protected:
    // The preview is a shared instance that would otherwise outlive the test. Later tests expect
    // existing() to be null until an export opens it, so it goes before the main window is torn
    // down.
    void TearDown() override {
        DefaultInstance<winPDFView>::destroy();
        MainWindowFixture::TearDown();
    }
    // The file name only has to look real: the tests name pictures in the temporary folder without
    // writing them there.
    void load(const QImage& picture, const QString& file) {
        placePicture(picture);
        window->setDocumentFile(file, false);
        window->ShowTakenInPicture();
        window->ImageIsLoaded();
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

TEST_F(PdfExportTest, WritesOneLetterPageAndShowsIt) {
    load(redBlue(2000, 1000), path("holiday.photo.jpg"));
    window->setWindowTitle("Vexlo Image Viewer - Image Name = holiday.photo.jpg");
    // The answer must be queued before the menu item is chosen, because the save question comes up
    // during that call.
    ui->saveAnswers.push_back(path("out.pdf"));
    EXPECT_TRUE(window->chooseMenuItem("FileExporttoPDF"));

    // Only the last suffix is replaced, so the dot inside the name survives.
    EXPECT_EQ(ui->saveSuggestions, QStringList{path("holiday.photo.pdf")});
    ASSERT_TRUE(ui->messages.isEmpty()) << ui->messages.join("|").toStdString();
    int pages = 0;
    QSizeF points;
    const QImage page = renderFirstPage(path("out.pdf"), &pages, &points);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(points, QSizeF(612, 792));
    // Drawn 612 x 306 at the top-left: red left, blue right, white below.
    EXPECT_TRUE(isRed(page.pixel(5, 5)));
    // The scale is 612 / 2000 = 0.306, so red meets blue at x = 306 and the picture ends at y =
    // 306. The probes at 300 and 312 keep six points away from these edges, where colours may
    // blend.
    EXPECT_TRUE(isRed(page.pixel(300, 300)));
    EXPECT_TRUE(isBlue(page.pixel(312, 5)));
    EXPECT_TRUE(isBlue(page.pixel(606, 300)));
    EXPECT_TRUE(isWhite(page.pixel(300, 312)));
    EXPECT_TRUE(isWhite(page.pixel(606, 786)));

    winPDFView* preview = DefaultInstance<winPDFView>::existing();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), "Vexlo Image Viewer - PDF View");
    EXPECT_EQ(preview->size(), QSize(870, 600));
    EXPECT_EQ(preview->loadedFile(), path("out.pdf"));
    EXPECT_EQ(preview->document()->pageCount(), 1);
    // The document is left as it was.
    EXPECT_EQ(window->windowTitle(), "Vexlo Image Viewer - Image Name = holiday.photo.jpg");
    EXPECT_EQ(window->documentFile(), path("holiday.photo.jpg"));
    EXPECT_TRUE(window->undoPicture().isNull());
}

TEST_F(PdfExportTest, SecondExportReusesThePreviewWindow) {
    load(redBlue(300, 200), path("a.png"));
    ui->saveAnswers = {path("first.pdf"), path("second.pdf")};
    window->chooseMenuItem("FileExporttoPDF");
    winPDFView* first = DefaultInstance<winPDFView>::existing();
    ASSERT_NE(first, nullptr);
    // The changed title marks this window. If the second export built another one or set the title
    // again, the mark would be gone.
    first->setWindowTitle("kept");
    window->chooseMenuItem("FileExporttoPDF");
    EXPECT_EQ(DefaultInstance<winPDFView>::existing(), first);
    EXPECT_EQ(first->loadedFile(), path("second.pdf"));
    EXPECT_EQ(first->windowTitle(), "kept");
    EXPECT_EQ(first->document()->pageCount(), 1);

    // Closed, the next export builds a fresh one.
    first->close();
    ui->saveAnswers = {path("third.pdf")};
    window->chooseMenuItem("FileExporttoPDF");
    winPDFView* third = DefaultInstance<winPDFView>::existing();
    ASSERT_NE(third, nullptr);
    // The title is compared rather than the pointer, because a new window may be placed at the
    // address of the closed one.
    EXPECT_EQ(third->windowTitle(), "Vexlo Image Viewer - PDF View");
}

TEST_F(PdfExportTest, CancelOrFailedWriteOpensNoPreview) {
    load(redBlue(300, 200), path("a.png"));
    window->chooseMenuItem("FileExporttoPDF");  // no answer queued: cancelled
    EXPECT_TRUE(ui->messages.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf"}).isEmpty());
    EXPECT_EQ(DefaultInstance<winPDFView>::existing(), nullptr);

    // The folder is never created, so the file cannot be opened for writing.
    ui->saveAnswers.push_back(path("missing-folder/out.pdf"));
    window->chooseMenuItem("FileExporttoPDF");
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_TRUE(ui->messages[0].startsWith("The PDF file could not be written:"));
    EXPECT_EQ(DefaultInstance<winPDFView>::existing(), nullptr);
}

TEST_F(PdfExportTest, PreviewIgnoresAnEmptyFileName) {
    winPDFView& preview = DefaultInstance<winPDFView>::get();
    preview.LoadPDF(QString());
    EXPECT_TRUE(preview.loadedFile().isEmpty());
    EXPECT_EQ(preview.document()->pageCount(), 0);
}

// Replaces both print dialogs with fakes that log their calls and send the output to a PDF file,
// so the tests can examine a printed page without a printer or a user.
class PrintTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        PrintDialogs fake;
        // The fakes capture this fixture and read its fields when they are called, so a test can
        // change the answer or the resolution after SetUp. They must not stay installed once the
        // fixture is gone.
        fake.pageSetup = [this](QPrinter&) {
            calls << "page setup";
            return pageSetupAnswer;
        };
        fake.choosePrinter = [this](QPrinter& printer) {
            calls << "printer";
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(output);
            if (resolution) printer.setResolution(resolution);
            return true;
        };
        previous = setPrintDialogs(fake);
    }
    void TearDown() override {
        // Puts back the dialogs that setPrintDialogs returned in SetUp, before the window and the
        // fixture go away.
        setPrintDialogs(previous);
        MainWindowFixture::TearDown();
    }

    PrintDialogs previous;
    QStringList calls;
    bool pageSetupAnswer = true;
    int resolution = 0;  // dots per inch the chosen printer prints; 0: Qt's default
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so `dir` has to stay above this
    // line.
    QString output = QDir(dir.path()).filePath("printed.pdf");
};

TEST_F(PrintTest, SmallPictureIsEnlargedToThePrintableWidth) {
    placePicture(redBlue(300, 200));
    EXPECT_TRUE(window->chooseMenuItem("FilePrint"));
    EXPECT_EQ(calls, (QStringList{"page setup", "printer"}));
    const QImage page = renderFirstPage(output);
    ASSERT_FALSE(page.isNull());

    // The coloured area: from the printable area's top-left, as wide as it, 3:2.
    QRect painted;
    // Grows a rectangle around each pixel that is not white. It starts out empty, so a blank page
    // is caught by the check below.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (!isWhite(page.pixel(x, y))) painted |= QRect(x, y, 1, 1);
    ASSERT_FALSE(painted.isEmpty());
    // The margin is measured from the page, not assumed, because it depends on the printer's
    // printable area. The other sides are then checked against it.
    const int margin = painted.left();
    EXPECT_LT(margin, 60);
    EXPECT_NEAR(painted.top(), margin, 2);
    // QRect::right() is the last column inside the rectangle, hence the added 1.
    EXPECT_NEAR(painted.right() + 1, page.width() - margin, 2);
    EXPECT_NEAR(double(painted.width()) / painted.height(), 1.5, 0.02);
    EXPECT_TRUE(isRed(page.pixel(margin + 5, margin + 5)));
    EXPECT_TRUE(isBlue(page.pixel(painted.right() - 5, painted.bottom() - 5)));
}

TEST_F(PrintTest, BigPicturesArePrintedAtThePrintersResolution) {
    // 6000 x 3000 drawn about 8 inches wide: all of it at 1200 dpi, about 8 x 150
    // pixels at 150 dpi, never the 300 dpi meant for PDF files.
    placePicture(redBlue(6000, 3000));
    for (const int dpi : {1200, 150}) {
        resolution = dpi;
        EXPECT_TRUE(window->chooseMenuItem("FilePrint"));
        QFile file(output);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<int> widths = embeddedImageWidths(file.readAll());
        ASSERT_EQ(widths.size(), 1) << dpi;
        // 8 inches at 1200 dpi would take 9600 pixels, more than the picture has, so all 6000
        // remain. At 150 dpi about 1200 are needed, and the bounds 1125 and 1275 allow for
        // different margins.
        if (dpi == 1200) {
            EXPECT_EQ(widths[0], 6000);
        } else {
            EXPECT_LE(widths[0], 8.5 * 150);
            EXPECT_GE(widths[0], 7.5 * 150);
        }
    }
}

TEST_F(PrintTest, CancelledPageSetupEndsQuietly) {
    pageSetupAnswer = false;
    window->chooseMenuItem("FilePrint");
    // The log ends after the page setup, so the printer was never asked for.
    EXPECT_EQ(calls, QStringList{"page setup"});
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(ui->messages.isEmpty());
}
