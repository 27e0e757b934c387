/*
 * Drives the barcode reader and generator through the main window's menu and checks what they
 * show, copy and hand back to the document. The reader stays open after the menu call as a default
 * instance, so its fixture fetches that instance and the tests inspect it from outside. The
 * generator is modal, so its fixture installs a callback that works the dialog while the menu call
 * is still running. Both groups read the fixture's ui object for recorded messages, clipboard text
 * or save captions.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include "barcodes/BarcodeGenerator.h"
#include "barcodes/winBarcode.h"
#include "barcodes/winBarcodeGenerator.h"
#include "canvas/CustomCanvas.h"
#include "support/MainWindowFixture.h"
#include "support/PictureFixtures.h"

namespace {

// Row of the QR code in the generator's combo box, counted from 0. A BarcodeRequest counts one
// higher, so the same symbology is 69 in the combo box and 70 in a request.
constexpr int kQrRow = 69;

QImage qrCode(const QString& data) {
    barcodes::BarcodeRequest request;
    request.symbologyIndex = kQrRow + 1;
    request.data = data;
    return barcodes::generateBarcode(request).picture;
}

// White (255, 255, 255) fails on green and black fails on red, so the code's own modules are not
// counted as outline, while a slightly blended pixel such as (230, 40, 40) still is.
bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

// QRect::bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops. The valid() test lets the area hang over the picture's edge, as a square around a
// corner may.
int redPixels(const QImage& picture, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.valid(x, y) && isRed(picture.pixel(x, y))) ++count;
    return count;
}

class BarcodeReaderWindow : public MainWindowFixture {
protected:
    void TearDown() override {
        // The reader outlives the test body, so it is destroyed here, before the base class takes
        // its own part down; a reader left open would answer the next test's menu choice.
        DefaultInstance<winBarcode>::destroy();
        MainWindowFixture::TearDown();
    }
    // Returns the instance the menu choice left behind, or null when the window closed itself, so
    // callers assert on it before use. A reader that is already open is returned with its earlier
    // search.
    winBarcode* openReader(const QImage& picture) {
        placePicture(picture);
        EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("ImageInfoReadBarcodes")));
        return DefaultInstance<winBarcode>::existing();
    }
    QStringList rows(const winBarcode& reader) {
        QStringList texts;
        for (int i = 0; i < reader.lstResults()->topLevelItemCount(); ++i)
            texts << reader.lstResults()->topLevelItem(i)->text(0);
        return texts;
    }
};

}  // namespace

TEST_F(BarcodeReaderWindow, ShowsTheFirstCodeAsPlainTextWithItsOutline) {
    const QString html = QStringLiteral("<b>bold</b> & <i>more</i>");
    winBarcode* reader = openReader(qrCode(html));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->windowTitle(), QStringLiteral("Vexlo Image Viewer - Read Barcodes"));
    EXPECT_EQ(rows(*reader), QStringList{QStringLiteral("Result 1")});
    EXPECT_EQ(reader->lstResults()->currentItem(), reader->lstResults()->topLevelItem(0));
    // Markup in a code is data: shown as written, never rendered.
    EXPECT_EQ(reader->txtResult()->toPlainText(), html);
    EXPECT_EQ(reader->lblCodeType()->text(), QStringLiteral("QR Code detected"));
    const QImage shown = reader->Canvas1()->picture();
    EXPECT_EQ(shown.size(), window->picture().size());
    // The corner is the centre of a 5 x 5 square: for (10, 10) it covers 8 to 12 both ways. One
    // red pixel inside is enough, which leaves room for rounding.
    for (const QPoint& corner : reader->results().first().points)
        EXPECT_GT(redPixels(shown, QRect(corner - QPoint(2, 2), QSize(5, 5))), 0);
    EXPECT_EQ(redPixels(window->picture(), window->picture().rect()),
              0);  // the document is untouched

    reader->btnCopyBarcodeData()->click();
    EXPECT_EQ(ui->clipboardText, html);
    reader->btnCopyBarcodeData1()->click();
    EXPECT_EQ(ui->clipboardText,
              QStringLiteral("Data: ") + html + QStringLiteral("   Symbology: QR Code detected"));
}

TEST_F(BarcodeReaderWindow, EachSelectionShowsOnlyItsOwnOutline) {
    const QImage left = qrCode(QStringLiteral("left")), right = qrCode(QStringLiteral("right"));
    QImage page(left.width() + right.width(), left.height(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    painter.end();
    winBarcode* reader = openReader(page);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(rows(*reader), (QStringList{"Result 1", "Result 2"}));
    const QRect leftHalf(0, 0, left.width(), page.height());
    const QRect rightHalf(left.width(), 0, right.width(), page.height());
    // Row 0 is already current when the window opens, so row 1 comes first to make both steps a
    // real change of selection.
    for (int row : {1, 0}) {
        reader->lstResults()->setCurrentItem(reader->lstResults()->topLevelItem(row));
        // The order in which the two codes are listed is not assumed: the text shown decides which
        // half must hold red.
        const bool onLeft = reader->txtResult()->toPlainText() == QStringLiteral("left");
        const QImage shown = reader->Canvas1()->picture();
        EXPECT_EQ(redPixels(shown, leftHalf) > 0, onLeft);
        EXPECT_EQ(redPixels(shown, rightHalf) > 0, !onLeft);
    }
    // Clearing the selection keeps what was shown.
    const QString shownText = reader->txtResult()->toPlainText();
    reader->lstResults()->clearSelection();
    EXPECT_EQ(reader->txtResult()->toPlainText(), shownText);
}

TEST_F(BarcodeReaderWindow, SearchesOnceWhileOpen) {
    winBarcode* reader = openReader(qrCode(QStringLiteral("first")));
    ASSERT_NE(reader, nullptr);
    placePicture(qrCode(QStringLiteral("second")));
    // The document now holds another code, yet this choice brings back the same window with its
    // old result. After close(), the next choice searches the new picture.
    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("ImageInfoReadBarcodes")));
    EXPECT_EQ(DefaultInstance<winBarcode>::existing(), reader);
    EXPECT_EQ(reader->txtResult()->toPlainText(), QStringLiteral("first"));
    reader->close();
    reader = openReader(window->picture());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->txtResult()->toPlainText(), QStringLiteral("second"));
}

TEST_F(BarcodeReaderWindow, NoCodesOrNoPicture) {
    // Nothing found: the picture searched is shown, and a line says so.
    winBarcode* reader = openReader(fixtures::pattern(64, 48));
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(rows(*reader).isEmpty());
    EXPECT_TRUE(reader->txtResult()->toPlainText().isEmpty());
    EXPECT_EQ(reader->lblCodeType()->text(), QStringLiteral("No barcode was found."));
    EXPECT_EQ(reader->Canvas1()->picture(), window->picture());
    // Closing comes first because an open reader would be returned as it stands, without trying
    // the empty picture below.
    reader->close();

    EXPECT_EQ(openReader(QImage()), nullptr);  // closes itself, silently
    EXPECT_TRUE(ui->messages.isEmpty());
}

TEST_F(BarcodeReaderWindow, ACodeTheAllFormatsReadAbortsOnIsListedWithoutANotice) {
    barcodes::BarcodeRequest request;
    request.symbologyIndex = 81;  // RSS-14 Stacked: the multi-code read aborts on it
    request.data = QStringLiteral("1234567890123");
    winBarcode* reader = openReader(barcodes::generateBarcode(request).picture);
    ASSERT_NE(reader, nullptr);
    // Read again one code at a time, nothing is missed, so nothing is said missing.
    ASSERT_EQ(rows(*reader), (QStringList{"Result 1"}));
    EXPECT_EQ(reader->lblCodeType()->text(), QStringLiteral("DATABAR detected"));
    // Thirteen digits go in and fourteen come out, the last being the check digit. Weighted 3 and
    // 1 in turn from the right, the thirteen add up to 109, and 1 more reaches the next multiple
    // of ten.
    EXPECT_EQ(reader->txtResult()->toPlainText(), QStringLiteral("12345678901231"));
}

namespace {

class BarcodeGeneratorWindow : public MainWindowFixture {
protected:
    // Runs Generate Barcode, driving the generator with `drive`.
    void generate(std::function<void(winBarcodeGenerator&)> drive) {
        // The callback runs inside the modal call in place of a user. It holds its own copy of the
        // script, which should end by pressing OK or Cancel or closing the dialog, as
        // dialog.result() is read right after it.
        ui->onModal = [drive](QDialog& dialog) {
            auto& generator = static_cast<winBarcodeGenerator&>(dialog);
            drive(generator);
            return dialog.result();
        };
        // The script has run by the time this returns, so a test's lambda can capture locals by
        // reference and the test can read them afterwards.
        EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("ImageInfoGenerateBarcode")));
    }
    static void makeQr(winBarcodeGenerator& generator, const QString& data) {
        generator.txtData()->setPlainText(data);
        generator.cmbSymbology()->setCurrentIndex(kQrRow);
        generator.btnGenerate()->click();
    }
};

}  // namespace

TEST_F(BarcodeGeneratorWindow, OpensAtItsDesignValues) {
    generate([](winBarcodeGenerator& generator) {
        EXPECT_EQ(generator.windowTitle(),
                  QStringLiteral("Vexlo Image Viewer - Barcode Generator"));
        const Qt::WindowFlags boxes = Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
        // Comparing the masked flags with the whole set demands every hint; a test for nonzero
        // would pass with just one.
        EXPECT_EQ(generator.windowFlags() & boxes, boxes);
        EXPECT_EQ(generator.cmbSymbology()->count(), 96);
        EXPECT_EQ(generator.cmbSymbology()->currentText(), QStringLiteral("Interleaved 2 of 5"));
        EXPECT_TRUE(generator.ckbShowLabel()->isChecked());
        EXPECT_FALSE(generator.ckbRotate90()->isChecked());
        EXPECT_TRUE(generator.ckbWhiteSpace()->isChecked());
        EXPECT_TRUE(generator.txtData()->toPlainText().isEmpty());
        EXPECT_TRUE(generator.mypictBuffer().isNull());
        EXPECT_EQ(generator.imgBarcode()->size(), QSize(600, 187));
        generator.txtData()->setPlainText(QStringLiteral("left over"));
        generator.btnCancel()->click();
    });
    // A second run starts afresh.
    generate([](winBarcodeGenerator& generator) {
        EXPECT_TRUE(generator.txtData()->toPlainText().isEmpty());
        generator.btnCancel()->click();
    });
}

TEST_F(BarcodeGeneratorWindow, OkHandsTheBarcodeOverWithoutItsOldFile) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("opened.png"));
    fixtures::writeFile(file, QByteArrayLiteral("the opened file"));
    const QImage before = fixtures::pattern(40, 30);
    // Gives the document a picture, a file and a zoom of its own, to tell what OK replaces from
    // what it leaves: the picture and file go, the zoom stays at 0.5.
    window->ChangePicture(before, {});
    window->setDocumentFile(file, true);
    window->Canvas1()->setZoomFactor(0.5);

    QImage kept;
    generate([&](winBarcodeGenerator& generator) {
        makeQr(generator, QStringLiteral("Vexlo"));
        kept = generator.mypictBuffer();
        generator.btnOK()->click();
    });
    ASSERT_FALSE(kept.isNull());
    EXPECT_EQ(window->picture(), kept);
    EXPECT_EQ(window->imageSize().width(), kept.width());
    EXPECT_EQ(window->undoPicture(), before);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexlo Image Viewer - Image Name = Barcode"));
    EXPECT_DOUBLE_EQ(window->Canvas1()->ZoomFactor(), 0.5);

    // Save asks where to put it and leaves the opened file alone.
    EXPECT_TRUE(window->chooseMenuItem(QStringLiteral("FileSave")));
    // One caption means one save prompt: the document is no longer tied to opened.png, so Save has
    // to ask for a place.
    EXPECT_EQ(ui->saveCaptions.size(), 1);
    EXPECT_EQ(fixtures::readFile(file), QByteArrayLiteral("the opened file"));
}

TEST_F(BarcodeGeneratorWindow, NothingChangesWithoutABarcodeOrOnCancel) {
    const QImage before = fixtures::pattern(40, 30);
    window->ChangePicture(before, {});
    generate([&](winBarcodeGenerator& generator) {
        generator.btnOK()->click();
        EXPECT_EQ(ui->messages, QStringList{"You need to generate a barcode first."});
        EXPECT_EQ(window->modalResult(), 0);  // still open: nothing handed over
        makeQr(generator, QStringLiteral("made, then dropped"));
        generator.btnCancel()->click();
    });
    EXPECT_EQ(window->picture(), before);

    window->setModalResult(1);  // an earlier dialog's OK must not count
    generate([](winBarcodeGenerator& generator) {
        makeQr(generator, QStringLiteral("closed by its box"));
        generator.close();
    });
    EXPECT_EQ(window->picture(), before);
    // A 1 left from before would read as OK, so the result has to be back at 0 after closing by
    // the box.
    EXPECT_EQ(window->modalResult(), 0);
}

TEST_F(BarcodeGeneratorWindow, AFailedGenerationKeepsTheLastBarcode) {
    generate([&](winBarcodeGenerator& generator) {
        makeQr(generator, QStringLiteral("kept"));
        const QImage kept = generator.mypictBuffer();
        const QPixmap shown = generator.imgBarcode()->pixmap();
        generator.txtData()->setPlainText(QStringLiteral("ABC"));
        generator.cmbSymbology()->setCurrentIndex(33);  // EAN13
        generator.btnGenerate()->click();
        EXPECT_EQ(ui->messages, QStringList{"Error: Invalid Data"});
        EXPECT_EQ(generator.mypictBuffer(), kept);
        // QPixmap has no equality operator; an unchanged cacheKey shows that the label still holds
        // the same pixmap, not a redrawn one.
        EXPECT_EQ(generator.imgBarcode()->pixmap().cacheKey(), shown.cacheKey());

        generator.cmbSymbology()->setCurrentIndex(-1);
        generator.btnGenerate()->click();
        EXPECT_EQ(ui->messages.last(), QStringLiteral("Error in sybology type"));
        EXPECT_EQ(generator.mypictBuffer(), kept);
        generator.btnCancel()->click();
    });
}

TEST_F(BarcodeGeneratorWindow, ShowsTheBarcodeFittedAndClearsOnRequest) {
    generate([](winBarcodeGenerator& generator) {
        makeQr(generator, QStringLiteral("Vexlo"));
        const QImage kept = generator.mypictBuffer();
        EXPECT_EQ(generator.imgBarcode()->pixmap().size(),
                  barcodes::fitBarcode(kept, QSize(600, 187)).size());
        // The view starts at 600 x 187 and follows the dialog's growth, which makes it 800 x 287,
        // the size used in the check below.
        generator.resize(800, 518);  // the view grows by 200 x 100
        generator.Event_Resized();
        EXPECT_EQ(generator.imgBarcode()->pixmap().size(),
                  barcodes::fitBarcode(kept, QSize(800, 287)).size());
        // Fitting changes the pixmap and not the buffer, so OK would still hand over the barcode
        // at its generated size.
        EXPECT_EQ(generator.mypictBuffer(), kept);

        generator.btnClearData()->click();
        EXPECT_TRUE(generator.txtData()->toPlainText().isEmpty());
        EXPECT_EQ(generator.mypictBuffer(), kept);
        generator.btnClearBarcode()->click();
        EXPECT_TRUE(generator.mypictBuffer().isNull());
        EXPECT_TRUE(generator.imgBarcode()->pixmap().isNull());
        // The earlier clears emptied both the text and the barcode, so both are filled again to
        // give Clear All something to remove.
        makeQr(generator, QStringLiteral("again"));
        generator.btnClearAll()->click();
        EXPECT_TRUE(generator.mypictBuffer().isNull());
        EXPECT_TRUE(generator.txtData()->toPlainText().isEmpty());
        generator.btnCancel()->click();
    });
}
