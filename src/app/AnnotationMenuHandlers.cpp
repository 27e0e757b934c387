// Annotation menu: ruler/protractor removal and the annotation colour.
#include <QLabel>

#include "app/winImageViewer.h"
#include "canvas/CustomCanvas.h"

namespace {

struct AnnotationColorChoice {
    QRgb color;
    const char* name;
};

// The colour and its name in the label change together; the canvas repaints so a
// ruler or protractor on screen takes the new colour at once.
void chooseAnnotationColor(winImageViewer& window, AnnotationColorChoice choice) {
    window.doc().AnnotationColor = choice.color;
    window.lblAnnotationColor()->setText(QStringLiteral("Annotation Color = ") +
                                         QLatin1String(choice.name));
    window.Canvas1()->update();
}

}  // namespace

bool winImageViewer::AnnotationRemoveProtractor_Action() {
    Canvas1()->RemoveProtractor();
    Canvas1()->update();
    return true;
}

bool winImageViewer::AnnotationRemoveRuler_Action() {
    doc_.startX = doc_.startY = doc_.endX = doc_.endY = -1;
    Canvas1()->update();
    return true;
}

bool winImageViewer::ColorRed_Action() {
    chooseAnnotationColor(*this, {0xFF0000, "Red"});
    return true;
}

bool winImageViewer::ColorBlue_Action() {
    chooseAnnotationColor(*this, {0x0000FF, "Blue"});
    return true;
}

bool winImageViewer::ColorGreen_Action() {
    chooseAnnotationColor(*this, {0x00FF00, "Green"});
    return true;
}

bool winImageViewer::ColorBlack_Action() {
    chooseAnnotationColor(*this, {0x000000, "Black"});
    return true;
}

bool winImageViewer::ColorWhite_Action() {
    chooseAnnotationColor(*this, {0xFFFFFF, "White"});
    return true;
}
