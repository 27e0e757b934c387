// Our own pixel routines and the information commands.
#include <QLocale>
#include <numeric>

#include "app/DefaultInstance.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"
#include "commands/PixelRoutineCommands.h"
#include "imaging/routines/UniqueColors.h"
#include "info/winEXIF.h"

// The parameter dialogs of white balance, posterize and colour pencil are not
// part of the program yet: those commands run with the stored parameters. The
// levels and matrix filter dialogs are not either; their commands end as after
// Cancel until they are.

bool winImageViewer::ColorAWB_Action() {
    return runImageCommand(*this, commands::autoWhiteBalance());
}

bool winImageViewer::ColorPosterize_Action() {
    return runImageCommand(*this, commands::posterize());
}

bool winImageViewer::PencilSketchColor_Action() {
    return runImageCommand(*this, commands::pencilSketchColor());
}

bool winImageViewer::PencilSketchGray_Action() {
    return runImageCommand(*this, commands::pencilSketchGray());
}

bool winImageViewer::ImagePrismEffect_Action() {
    return runImageCommand(*this, commands::prismScreenEffect());
}

bool winImageViewer::OrientationDeskew_Action() {
    return runImageCommand(*this, commands::deskew());
}

bool winImageViewer::ImageHistogram_Action() {
    return runImageCommand(*this, commands::histogram({}));
}

bool winImageViewer::ImageMatrixFilter_Action() {
    return runImageCommand(*this, commands::matrixFilter({}));
}

// --- Information commands ---

namespace {

// Digits in groups of three with the current locale's separator, also under
// locales (such as C) that leave grouping out by default.
QString groupedNumber(qint64 n) {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n);
}

// Shows a fact about the current picture with the Working label around it.
template <class Describe>
bool reportOnPicture(winImageViewer& window, Describe describe) {
    window.WorkingOn();
    const QImage& picture = window.doc().mypict;
    if (picture.isNull()) {
        ui().showMessage(QStringLiteral("No input image provided."));
    } else {
        ui().showMessage(describe(picture));
    }
    window.WorkingOff();
    return true;
}

}  // namespace

bool winImageViewer::ImageInfoAspectRatio_Action() {
    return reportOnPicture(*this, [](const QImage& picture) {
        const qint64 w = picture.width(), h = picture.height();
        const qint64 g = std::gcd(w, h);
        return QStringLiteral("The image has an aspect ratio of %1:%2").arg(w / g).arg(h / g);
    });
}

bool winImageViewer::ImageInfoNumberofPixels_Action() {
    return reportOnPicture(*this, [](const QImage& picture) {
        const qint64 n = qint64(picture.width()) * picture.height();
        return QStringLiteral("The image contains ") + groupedNumber(n) +
               QStringLiteral(" total pixels.");
    });
}

bool winImageViewer::ImageInfoUniqueColors_Action() {
    return reportOnPicture(*this, [](const QImage& picture) {
        return QStringLiteral("The image contains ") +
               groupedNumber(imaging::countUniqueColors(picture)) +
               QStringLiteral(" unique colors.");
    });
}

bool winImageViewer::ImageInfoBitDepth_Action() {
    return reportOnPicture(*this, [](const QImage& picture) {
        return QStringLiteral("The image bit depth is: %1 bits per channel").arg(picture.depth());
    });
}

bool winImageViewer::ImageInfoViewEXIF_Action() {
    winEXIF& window = DefaultInstance<winEXIF>::get();
    // The window closes itself while opening when there is no document file.
    if (DefaultInstance<winEXIF>::existing() == &window) {
        window.show();
        window.raise();
        window.activateWindow();
    }
    return true;
}
