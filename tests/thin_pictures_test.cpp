/*
 * Opens 1 x 5000, 5000 x 1 and 1 x 1 pictures in the main window, chooses menu items by name and
 * checks the resulting size and the messages shown. open() must come first in each round: it
 * places the picture, clears the message log and installs a dialog handler, which a table row may
 * then replace before its command runs. The filter test uses the same set-up to check that a
 * refusal leaves the picture unchanged, while the deskew test calls the rotation directly.
 */
#include <QPushButton>
#include <functional>

#include "dialogs/border/winBorderSettings.h"
#include "dialogs/geometry/winFreeRotation.h"
#include "dialogs/geometry/winResize.h"
#include "imaging/operations/AddBorder.h"
#include "imaging/operations/FreeRotation.h"
#include "imaging/operations/Resize.h"
#include "imaging/routines/Deskew.h"
#include "support/MainWindowFixture.h"

// Pictures one pixel wide or high through every command that changes the
// geometry: no wrapped arithmetic, no library complaint, the expected size.
namespace {

namespace ops = imaging::operations;

class ThinPictureTest : public MainWindowFixture {
protected:
    // Expects at least one side to be 1. For 1 x 5000 the loop sets (0, 0), (0, 3) and so on to
    // (0, 4998); for 1 x 1 it sets the single pixel once.
    void open(QSize size) {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(qRgb(250, 250, 250));
        // A dark stroke along the long side gives Deskew something to measure.
        for (int i = 0; i < std::max(size.width(), size.height()); i += 3)
            picture.setPixel(size.width() == 1 ? 0 : i, size.height() == 1 ? 0 : i, qRgb(0, 0, 0));
        placePicture(picture);
        window->ShowTakenInPicture();
        // Messages from placing the picture must not count, as the tests below expect none or
        // exactly one from the command itself.
        ui->messages.clear();
        // The geometry dialogs answer OK: the angle stored, the size they open
        // with taken exactly.
        ui->onModal = [this](QDialog& dialog) {
            if (auto* rotation = dynamic_cast<winFreeRotation*>(&dialog)) {
                // The slider takes the angle a table row stored beforehand, so 1 and -37 reach the
                // command through the dialog.
                rotation->sldRotation()->setValue(int(stored<ops::FreeRotation>().Rotation));
                rotation->btnOK()->click();
            }
            if (auto* resize = dynamic_cast<winResize*>(&dialog)) {
                resize->ckbAspectRatio()->setChecked(true);
                resize->btnOK()->click();
            }
            return int(QDialog::Accepted);
        };
    }
};

TEST_F(ThinPictureTest, GeometryCommandsTakeThinPictures) {
    struct Command {
        const char* item;
        std::function<void(winImageViewer&)> settings;
        std::function<QSize(QSize)> expected;  // empty: any non-empty size
    };
    const auto same = [](QSize s) { return s; };
    const auto turned = [](QSize s) { return s.transposed(); };
    const Command commands[] = {
        {"OrientationDeskew", {}, same},
        {"ImageHorizontalFlip", {}, same},
        {"ImageVerticalFlip", {}, same},
        {"Rotate90Deg", {}, turned},
        {"Rotate180Deg", {}, same},
        {"Rotate270Deg", {}, turned},
        {"RotateFreeRotation",
         [](ViewerHost& w) { w.parameters().get<ops::FreeRotation>().Rotation = 1; },
         {}},
        {"RotateFreeRotation",
         [](ViewerHost& w) { w.parameters().get<ops::FreeRotation>().Rotation = -37; },
         {}},
        {"ImageResize",
         [](ViewerHost& w) {
             const QSize opensWith = w.imageSize();  // the size the dialog opens with
             // Integer halving turns a side of 1 into 0, so max() lifts it back: 1 x 5000 becomes
             // 1 x 2500, and 1 x 1 stays as it is.
             w.showImageSize(
                 {std::max(1, opensWith.width() / 2), std::max(1, opensWith.height() / 2)});
         },
         [](QSize s) { return QSize(std::max(1, s.width() / 2), std::max(1, s.height() / 2)); }},
        {"ImageAddBorder",
         [this](ViewerHost&) {
             // Replaces the handler from open() for this row only, since the next open() installs
             // its own again. The reference cast throws if another dialog comes up. A border of 2
             // on both sides adds 4 to each dimension, so 1 x 5000 grows to 5 x 5004.
             ui->onModal = [](QDialog& dialog) {
                 auto& border = dynamic_cast<winBorderSettings&>(dialog);
                 border.txtWidth()->setText("2");
                 border.btnOK()->click();
                 return dialog.result();
             };
         },
         [](QSize s) { return s + QSize(4, 4); }},
    };
    for (const QSize size : {QSize(1, 5000), QSize(5000, 1), QSize(1, 1)}) {
        for (const Command& c : commands) {
            // A fresh picture for each command, so that no row starts from the size the previous
            // one left.
            open(size);
            if (c.settings) c.settings(*window);
            window->chooseMenuItem(QString::fromLatin1(c.item));
            const QString where = QStringLiteral("%1 on %2x%3")
                                      .arg(QLatin1String(c.item))
                                      .arg(size.width())
                                      .arg(size.height());
            EXPECT_TRUE(ui->messages.isEmpty())
                << where.toStdString() << ": " << ui->messages.join(" | ").toStdString();
            if (c.expected)
                EXPECT_EQ(window->picture().size(), c.expected(size)) << where.toStdString();
            else
                EXPECT_FALSE(window->picture().isNull()) << where.toStdString();
        }
    }
}

TEST(ThinPictureDeskew, TurningAOnePixelWideStripKeepsItsSize) {
    // Turned by a degree, a 1 x 5000 strip covers only part of a row of its
    // former place; the result keeps its size all the same.
    QImage strip(1, 5000, QImage::Format_ARGB32);
    strip.fill(qRgb(0, 0, 0));
    const QImage turned = imaging::deskew::rotateKeepingSize(strip, 1.0);
    EXPECT_EQ(turned.size(), strip.size());
}

TEST_F(ThinPictureTest, FiltersSayWhenAPictureIsTooSmallForThem) {
    for (const char* item :
         {"EdgeEnhancementLow", "ImageEmboss", "DespeckleLargeLevel1", "ImageEnhance"}) {
        open(QSize(1, 5000));
        const QImage before = window->picture();
        window->chooseMenuItem(QString::fromLatin1(item));
        // ASSERT, because messages[0] is read next and would be out of range on an empty list.
        ASSERT_EQ(ui->messages.size(), 1) << item;
        EXPECT_TRUE(ui->messages[0].startsWith(
            QLatin1String("Error processing image: The picture is too small for this")))
            << item << ": " << ui->messages[0].toStdString();
        EXPECT_EQ(window->picture(), before) << item;
    }
}

}  // namespace
