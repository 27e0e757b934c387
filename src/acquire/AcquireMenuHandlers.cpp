// Camera capture and scanning.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

#include "acquire/AcquireDevices.h"
#include "acquire/winCameraCapture.h"
#include "acquire/winScanWindows.h"
#include "app/winImageViewer.h"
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
void nameTakenPicture(winImageViewer& window, const QString& file, const QString& name) {
    DocumentState& doc = window.doc();
    doc.OriginalFile = file;
    doc.OriginalFileIsOurs = false;
    window.setWindowTitle(doc.WindowTitles + QStringLiteral(" - Image Name = ") + name);
    window.ImageIsLoaded();
}

bool FileCameraCapture_Action(winImageViewer& window) {
    ImageCommand capture = takeCommand([](winImageViewer& w) {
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

// The scanned picture comes from the scan window in memory: nothing is written
// to disk and nothing read back.
bool FileScanImageWindows_Action(winImageViewer& window) {
    window.parameters().get<ScanHandBack>() = {};
    ImageCommand scan = takeCommand([](winImageViewer& w) {
        return std::exchange(w.parameters().get<ScanHandBack>().picture, QImage());
    });
    scan.showAtFullSize = true;
    scan.askParameters = askDialog<winScanWindows>;
    const bool taken = runPictureCommand(window, scan);
    window.parameters().get<ScanHandBack>() = {};
    if (taken) {
        window.doc().f = scannedImagePath();
        nameTakenPicture(window, window.doc().f, QFileInfo(window.doc().f).fileName());
    }
    return true;
}

}  // namespace

void addAcquireCommands(MenuHandlerTable& table, winImageViewer& window) {
    table.addItem(QStringLiteral("FileCameraCapture"), window, FileCameraCapture_Action);
    table.addItem(QStringLiteral("FileScanImageWindows"), window, FileScanImageWindows_Action);
}
