#include "commands/PixelRoutineCommands.h"

#include <memory>
#include <optional>
#include <utility>

#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "imaging/operations/MatrixFilter.h"
#include "imaging/routines/AutoWhiteBalance.h"
#include "imaging/routines/Deskew.h"
#include "imaging/routines/PencilSketch.h"
#include "imaging/routines/Posterize.h"
#include "imaging/routines/PrismScreen.h"

namespace commands {

ImageCommand autoWhiteBalance(ParameterDialog dialog) {
    return operationCommand<imaging::awb::Params>([dialog](ViewerHost& window) {
        if (dialog && !dialog(window)) return false;
        // White balance has its own word for a missing picture.
        if (window.picture().isNull()) {
            ui().showMessage(QStringLiteral("Error: mypict is empty."));
            return false;
        }
        return true;
    });
}

ImageCommand posterize(ParameterDialog dialog) {
    return operationCommand<imaging::posterize::Params>(std::move(dialog));
}

ImageCommand pencilSketchGray() {
    return workCommand(
        [](const QImage& current, imaging::Progress*) { return imaging::pencil::sketch(current); });
}

ImageCommand pencilSketchColor(ParameterDialog dialog) {
    return operationCommand<imaging::pencil::ColorParams>(std::move(dialog));
}

ImageCommand prismScreenEffect() {
    return operationCommand<imaging::prism::Params>();
}

ImageCommand deskew() {
    ImageCommand command = workCommand(
        [](const QImage& current, imaging::Progress*) { return imaging::deskew::apply(current); });
    command.showAtFullSize = true;  // a straightened page is shown at 100 %, whatever the zoom
    return command;
}

ImageCommand histogram(ParameterDialog dialog) {
    // An empty result keeps the picture (the frame ignores a null result). The
    // result is taken, not shared: the main window keeps no second full-size copy.
    ImageCommand command = takeCommand(
        [](ViewerHost& window) { return std::exchange(window.levelsResult(), QImage()); });
    command.askParameters = [dialog](ViewerHost& window) { return dialog && dialog(window); };
    return command;
}

ImageCommand matrixFilter(ParameterDialog dialog) {
    ImageCommand command;
    command.needsPictureBeforeDialog = true;
    command.askParameters = [dialog](ViewerHost& window) { return dialog && dialog(window); };
    command.prepare = [](ViewerHost& window) -> PictureWork {
        using imaging::operations::MatrixFilter;
        const std::optional<MatrixFilter> run =
            window.parameters().get<std::optional<MatrixFilter>>();
        if (!run) return {};  // no Run before OK: nothing to change
        return [filter = *run](const QImage& current, imaging::Progress*) {
            return imaging::operations::apply(current, filter);
        };
    };
    return command;
}

}  // namespace commands
