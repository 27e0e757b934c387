#include "commands/PixelRoutineCommands.h"

#include <memory>

#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"
#include "imaging/routines/AutoWhiteBalance.h"
#include "imaging/routines/Deskew.h"
#include "imaging/routines/PencilSketch.h"
#include "imaging/routines/Posterize.h"
#include "imaging/routines/PrismScreen.h"

namespace commands {

ImageCommand autoWhiteBalance(ParameterDialog dialog) {
    ImageCommand command;
    command.askParameters = [dialog](winImageViewer& window) {
        if (dialog && !dialog(window)) return false;
        // White balance has its own word for a missing picture.
        if (window.doc().mypict.isNull()) {
            ui().showMessage(QStringLiteral("Error: mypict is empty."));
            return false;
        }
        return true;
    };
    command.apply = [](const QImage& current, winImageViewer& window) {
        return imaging::awb::apply(current, window.parameters().get<imaging::awb::Params>());
    };
    return command;
}

ImageCommand posterize(ParameterDialog dialog) {
    return operationCommand<imaging::posterize::Params>(std::move(dialog));
}

ImageCommand pencilSketchGray() {
    return {{}, [](const QImage& current, winImageViewer&) {
                return imaging::pencil::sketch(current);
            }};
}

ImageCommand pencilSketchColor(ParameterDialog dialog) {
    return operationCommand<imaging::pencil::ColorParams>(std::move(dialog));
}

ImageCommand prismScreenEffect() {
    return operationCommand<imaging::prism::Params>();
}

ImageCommand deskew() {
    ImageCommand command;
    command.apply = [](const QImage& current, winImageViewer&) {
        return imaging::deskew::apply(current);
    };
    command.showAtFullSize = true;  // a straightened page is shown at 100 %, whatever the zoom
    return command;
}

ImageCommand histogram(ParameterDialog dialog) {
    ImageCommand command;
    command.askParameters = [dialog](winImageViewer& window) { return dialog && dialog(window); };
    // An empty result keeps the picture (the frame ignores a null result).
    command.apply = [](const QImage&, winImageViewer& window) { return window.doc().HistoResult; };
    return command;
}

ImageCommand matrixFilter(ParameterDialog dialog) {
    auto result = std::make_shared<QImage>();
    ImageCommand command;
    command.askParameters = [dialog, result](winImageViewer& window) {
        DocumentState& doc = window.doc();
        if (doc.mypict.isNull()) {
            ui().showMessage(QStringLiteral("No input image provided."));
            return false;
        }
        if (!dialog) return false;
        // The dialog writes its result straight into mypict; take it back out so
        // the frame makes it current with the right undo copy.
        const QImage before = doc.mypict;
        const bool ok = dialog(window);
        *result = doc.mypict;
        doc.mypict = before;
        return ok;
    };
    command.apply = [result](const QImage&, winImageViewer&) { return *result; };
    return command;
}

}  // namespace commands
