// Hiding and reading messages in pixels.
#include "app/DefaultInstance.h"
#include "app/ParameterStore.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "commands/CommandFrame.h"
#include "document/CropAndUndo.h"
#include "menus/MenuHandlerTable.h"
#include "stego/HiddenMessage.h"
#include "stego/winDecryptSteganography.h"
#include "stego/winEncryptSteganography.h"

// Hides the message typed in the hiding window in the current picture. The
// window refuses what cannot be hidden, so success is told only when the
// picture really changed.
static bool EncryptAMessage_Action(ViewerHost& window) {
    ImageCommand command;
    command.needsPictureBeforeDialog = true;
    command.askParameters = askDialog<winEncryptSteganography>;
    command.prepare = [](ViewerHost& host) -> PictureWork {
        return [request = host.parameters().get<HiddenMessageRequest>()](const QImage& current,
                                                                         imaging::Progress*) {
            return stego::HideTextInImage(current, request.message, request.password);
        };
    };
    const bool hidden = runPictureCommand(window, command);
    // Neither the message nor the password outlives the command.
    window.parameters().get<HiddenMessageRequest>() = {};
    if (hidden)
        ui().showMessage(
            QStringLiteral("Message is now encrypted in the image.\n"
                           "You need to save it in a lossless image format like png."));
    return true;
}

static bool DecryptAMessage_Action(ViewerHost& window) {
    if (window.picture().isNull()) {
        ui().showMessage(QStringLiteral("No input image provided."));
        window.WorkingOff();
        return true;
    }
    // A new window shows itself; an open one comes forward as it was.
    winDecryptSteganography& reader = DefaultInstance<winDecryptSteganography>::get();
    reader.show();
    reader.raise();
    reader.activateWindow();
    return true;
}

void addStegoCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("EncryptAMessage"), window, EncryptAMessage_Action);
    table.addItem(QStringLiteral("DecryptAMessage"), window, DecryptAMessage_Action);
}
