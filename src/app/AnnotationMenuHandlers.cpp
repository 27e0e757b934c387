// Annotation menu: ruler/protractor removal and the annotation colour.
#include "app/DocumentState.h"
#include "app/winImageViewer.h"
#include "canvas/CustomCanvas.h"
#include "menus/MenuHandlerTable.h"

namespace {

struct AnnotationColorChoice {
    // Written as 0xRRGGBB, so the alpha byte is 0: red is 0x00FF0000, not 0xFFFF0000. Code that
    // read it with its alpha would get a fully transparent colour.
    QRgb color;
    const char* name;
};

// The colour and its name in the label change together.
void chooseAnnotationColor(winImageViewer& window, AnnotationColorChoice choice) {
    window.doc().AnnotationColor = choice.color;
    // QLatin1String wraps the pointer without copying; the literals passed by the handlers below
    // last for the whole run.
    window.ShowAnnotationColor(QLatin1String(choice.name));
}

}  // namespace

static bool AnnotationRemoveProtractor_Action(winImageViewer& window) {
    window.Canvas1()->RemoveProtractor();
    window.Canvas1()->update();
    return true;
}

static bool AnnotationRemoveRuler_Action(winImageViewer& window) {
    // All four go to -1 because 0 is a valid picture coordinate. Setting them repaints nothing, so
    // update() has to follow.
    window.doc().startX = window.doc().startY = window.doc().endX = window.doc().endY = -1;
    window.Canvas1()->update();
    return true;
}

static bool ColorRed_Action(winImageViewer& window) {
    chooseAnnotationColor(window, {0xFF0000, "Red"});
    return true;
}

static bool ColorBlue_Action(winImageViewer& window) {
    chooseAnnotationColor(window, {0x0000FF, "Blue"});
    return true;
}

static bool ColorGreen_Action(winImageViewer& window) {
    chooseAnnotationColor(window, {0x00FF00, "Green"});
    return true;
}

static bool ColorBlack_Action(winImageViewer& window) {
    chooseAnnotationColor(window, {0x000000, "Black"});
    return true;
}

static bool ColorWhite_Action(winImageViewer& window) {
    chooseAnnotationColor(window, {0xFFFFFF, "White"});
    return true;
}

void addAnnotationCommands(MenuHandlerTable& table, winImageViewer& window) {
    // This helper lives only for the call, but the lambda it stores in the table keeps a reference
    // to `window`, so the window must outlive any use of that entry. The handler pointer is
    // copied, and the int passed in is ignored.
    const auto add = [&table, &window](const char* itemName, bool (*handler)(winImageViewer&)) {
        table.add(MenuHandlerTable::keyFor(QLatin1String(itemName)),
                  [&window, handler](int) { return handler(window); });
    };
    add("AnnotationRemoveProtractor", AnnotationRemoveProtractor_Action);
    add("AnnotationRemoveRuler", AnnotationRemoveRuler_Action);
    add("ColorRed", ColorRed_Action);
    add("ColorBlue", ColorBlue_Action);
    add("ColorGreen", ColorGreen_Action);
    add("ColorBlack", ColorBlack_Action);
    add("ColorWhite", ColorWhite_Action);
}
