#include "commands/PixelRoutineCommands.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"
#include "imaging/operations/MatrixFilter.h"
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
    // An empty result keeps the picture (the frame ignores a null result). The
    // result is taken, not shared: the main window keeps no second full-size copy.
    command.apply = [](const QImage&, winImageViewer& window) {
        return std::exchange(window.doc().HistoResult, QImage());
    };
    return command;
}

ImageCommand matrixFilter(ParameterDialog dialog) {
    ImageCommand command;
    command.needsPictureBeforeDialog = true;
    command.askParameters = [dialog](winImageViewer& window) { return dialog && dialog(window); };
    command.apply = [](const QImage& current, winImageViewer& window) {
        using imaging::operations::MatrixFilter;
        const auto& run = window.parameters().get<std::optional<MatrixFilter>>();
        // No Run before OK: nothing to change.
        return run ? imaging::operations::apply(current, *run) : QImage();
    };
    return command;
}

}  // namespace commands
