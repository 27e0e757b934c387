// Our own pixel routines and the information commands.
#include <QLocale>
#include <numeric>

#include "app/DefaultInstance.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "app/WorkingIndicator.h"
#include "app/WorkingStatus.h"
#include "commands/PixelRoutineCommands.h"
#include "dialogs/effect_parameters/winAWB.h"
#include "dialogs/effect_parameters/winColorPencil.h"
#include "dialogs/effect_parameters/winPosterize.h"
#include "dialogs/levels/winHistogram.h"
#include "dialogs/matrix/winMatrix.h"
#include "imaging/routines/UniqueColors.h"
#include "info/winEXIF.h"
#include "menus/MenuHandlerTable.h"

static bool ColorAWB_Action(ViewerHost& window) {
    // autoWhiteBalance wraps the dialog with its own picture test, so after OK without a picture
    // the user sees its message and not the frame's.
    return runImageCommand(window, commands::autoWhiteBalance(askDialog<winAWB>));
}

static bool ColorPosterize_Action(ViewerHost& window) {
    return runImageCommand(window, commands::posterize(askDialog<winPosterize>));
}

static bool PencilSketchColor_Action(ViewerHost& window) {
    return runImageCommand(window, commands::pencilSketchColor(askDialog<winColorPencil>));
}

static bool PencilSketchGray_Action(ViewerHost& window) {
    return runImageCommand(window, commands::pencilSketchGray());
}

static bool ImagePrismEffect_Action(ViewerHost& window) {
    // There is no dialog here: the work uses the prism parameters already held in the window's
    // store.
    return runImageCommand(window, commands::prismScreenEffect());
}

static bool OrientationDeskew_Action(ViewerHost& window) {
    return runImageCommand(window, commands::deskew());
}

static bool ImageHistogram_Action(ViewerHost& window) {
    // The work computes nothing: prepare moves the picture out of levelsResult and leaves a null
    // one there, so the same result cannot be applied twice.
    return runImageCommand(window, commands::histogram(askDialog<winHistogram>));
}

static bool ImageMatrixFilter_Action(ViewerHost& window) {
    return runImageCommand(window, commands::matrixFilter(askDialog<winMatrix>));
}

// --- Information commands ---

namespace {

// Digits in groups of three with the current locale's separator, also under
// locales (such as C) that leave grouping out by default.
QString groupedNumber(qint64 n) {
    // The option is cleared on a local copy, leaving the application's default locale and the
    // other number options alone. In US English 1234567 becomes 1,234,567.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

// Shows a fact about the current picture with the Working label around it; the
// fact is found off the interface thread (counting colours takes a while).
template <class Describe>
bool reportOnPicture(ViewerHost& window, Describe describe) {
    // Declared first and so destroyed last: the indicator covers the missing-picture branch as
    // well as the work.
    WorkingIndicator working(window);
    // The copy shares its pixels until one side writes, so it is cheap, and the work keeps reading
    // this picture even if the window's is replaced.
    const QImage picture = window.picture();
    if (picture.isNull()) {
        ui().showMessage(QStringLiteral("No input image provided."));
    } else {
        // describe runs off the interface thread and is handed only the picture; it must not touch
        // the window. The message is shown back here, after the work has returned its text.
        const QString fact = runWhileWorking(*window.workingStatus(),
                                             [&](WorkProgress&) { return describe(picture); });
        if (stillOpen(window)) ui().showMessage(fact);  // no word once the window has closed
    }
    return true;
}

}  // namespace

static bool ImageInfoAspectRatio_Action(ViewerHost& window) {
    return reportOnPicture(window, [](const QImage& picture) {
        const qint64 w = picture.width(), h = picture.height();
        // Both sides are at least 1, as a null picture was turned away earlier, so the divisor is
        // never 0. For 1920 x 1080 it is 120, giving 16:9.
        const qint64 g = std::gcd(w, h);
        return QStringLiteral("The image has an aspect ratio of %1:%2").arg(w / g).arg(h / g);
    });
}

static bool ImageInfoNumberofPixels_Action(ViewerHost& window) {
    return reportOnPicture(window, [](const QImage& picture) {
        // Widening one factor first makes the product 64-bit: 50000 x 50000 is 2500000000, more
        // than an int holds.
        const qint64 n = qint64(picture.width()) * picture.height();
        return QStringLiteral("The image contains ") + groupedNumber(n) +
               QStringLiteral(" total pixels.");
    });
}

static bool ImageInfoUniqueColors_Action(ViewerHost& window) {
    return reportOnPicture(window, [](const QImage& picture) {
        return QStringLiteral("The image contains ") +
               groupedNumber(imaging::countUniqueColors(picture)) +
               QStringLiteral(" unique colors.");
    });
}

static bool ImageInfoBitDepth_Action(ViewerHost& window) {
    return reportOnPicture(window, [](const QImage& picture) {
        return QStringLiteral("The image bit depth is: %1 bits per channel").arg(picture.depth());
    });
}

static bool ImageInfoViewEXIF_Action(ViewerHost&) {
    // After get() the reference may name a window that is already gone, so its address is compared
    // with the existing instance before anything is called on it.
    winEXIF& exif = DefaultInstance<winEXIF>::get();
    // The window closes itself while opening when there is no document file.
    if (DefaultInstance<winEXIF>::existing() == &exif) {
        // For a window that is already open, show() changes nothing; raise() and activateWindow()
        // bring it forward from behind others.
        exif.show();
        exif.raise();
        exif.activateWindow();
    }
    return true;
}

// As with the image commands, a static handler is reachable only through its line here.
void addPixelRoutineAndInfoCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("ColorAWB"), window, ColorAWB_Action);
    table.addItem(QStringLiteral("ColorPosterize"), window, ColorPosterize_Action);
    table.addItem(QStringLiteral("PencilSketchColor"), window, PencilSketchColor_Action);
    table.addItem(QStringLiteral("PencilSketchGray"), window, PencilSketchGray_Action);
    table.addItem(QStringLiteral("ImagePrismEffect"), window, ImagePrismEffect_Action);
    table.addItem(QStringLiteral("OrientationDeskew"), window, OrientationDeskew_Action);
    table.addItem(QStringLiteral("ImageHistogram"), window, ImageHistogram_Action);
    table.addItem(QStringLiteral("ImageMatrixFilter"), window, ImageMatrixFilter_Action);
    table.addItem(QStringLiteral("ImageInfoAspectRatio"), window, ImageInfoAspectRatio_Action);
    table.addItem(QStringLiteral("ImageInfoNumberofPixels"), window,
                  ImageInfoNumberofPixels_Action);
    table.addItem(QStringLiteral("ImageInfoUniqueColors"), window, ImageInfoUniqueColors_Action);
    table.addItem(QStringLiteral("ImageInfoBitDepth"), window, ImageInfoBitDepth_Action);
    table.addItem(QStringLiteral("ImageInfoViewEXIF"), window, ImageInfoViewEXIF_Action);
}
