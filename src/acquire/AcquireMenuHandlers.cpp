// Camera capture and scanning.
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "acquire/AcquireDevices.h"
#include "acquire/winCameraCapture.h"
#include "acquire/winScanWindows.h"
#include "app/DefaultInstance.h"
#include "app/ViewerHost.h"
#include "app/WorkingStatus.h"
#include "commands/CommandFrame.h"
#include "document/CropAndUndo.h"
#include "menus/MenuHandlerTable.h"

namespace {

// Where a scanned picture is named until the user saves it: "Scanned-Image.png"
// in the user's Documents folder. Nothing is written there by scanning.
QString scannedImagePath() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(QStringLiteral("Scanned-Image.png"));
}

// A new picture that is no file's (camera) or a file not yet written (scan):
// the title names it, and Save asks before it writes anything.
void nameTakenPicture(ViewerHost& window, const QString& file, const QString& name) {
    window.setDocumentFile(file, false);
    window.setTitle(window.titleBase() + QStringLiteral(" - Image Name = ") + name);
    window.ImageIsLoaded();
}

bool FileCameraCapture_Action(ViewerHost& window) {
    ImageCommand capture = takeCommand([](ViewerHost& w) {
        return std::exchange(w.parameters().get<CameraHandBack>().frame, QImage());
    });
    capture.showAtFullSize = true;
    capture.askParameters = askDialog<winCameraCapture>;
    const bool taken = runPictureCommand(window, capture);
    window.parameters().get<CameraHandBack>() = {};
    // A frame has no file: Save must not write it over the file shown before.
    if (taken) nameTakenPicture(window, QString(), QStringLiteral("Camera"));
    return true;
}

// Holds a close of the main window (a session manager's, say) while the scan
// windows wait on the user: they end as their Cancel does, and the main window
// closes once the command has returned. Closed at once, it would destroy them
// under the code that waits on them. A close while work runs is the main
// window's own to hold.
class CloseHeldForScanWindows : public QObject {
public:
    explicit CloseHeldForScanWindows(ViewerHost& window) : window_(window) {
        window.hostWidget().installEventFilter(this);
    }
    ~CloseHeldForScanWindows() override {
        if (!closeAsked_) return;
        QWidget& host = window_.hostWidget();
        QMetaObject::invokeMethod(
            &host, [&host] { host.close(); }, Qt::QueuedConnection);
    }
    CloseHeldForScanWindows(const CloseHeldForScanWindows&) = delete;
    CloseHeldForScanWindows& operator=(const CloseHeldForScanWindows&) = delete;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Close || window_.workingStatus()->isRunning()) return false;
        event->ignore();
        closeAsked_ = true;
        if (winScanWindows* scan = DefaultInstance<winScanWindows>::existing())
            scan->endAsCancelled();
        return true;
    }

private:
    ViewerHost& window_;
    bool closeAsked_ = false;
};

// The scanned picture comes from the scan window in memory: nothing is written
// to disk and nothing read back.
bool FileScanImageWindows_Action(ViewerHost& window) {
    window.parameters().get<ScanHandBack>() = {};
    ImageCommand scan = takeCommand([](ViewerHost& w) {
        return std::exchange(w.parameters().get<ScanHandBack>().picture, QImage());
    });
    scan.showAtFullSize = true;
    scan.askParameters = askDialog<winScanWindows>;
    const CloseHeldForScanWindows held(window);
    const bool taken = runPictureCommand(window, scan);
    window.parameters().get<ScanHandBack>() = {};
    if (taken) {
        window.chosenFile() = scannedImagePath();
        nameTakenPicture(window, window.chosenFile(), QFileInfo(window.chosenFile()).fileName());
    }
    return true;
}

}  // namespace

void addAcquireCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("FileCameraCapture"), window, FileCameraCapture_Action);
    table.addItem(QStringLiteral("FileScanImageWindows"), window, FileScanImageWindows_Action);
}
