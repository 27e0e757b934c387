// Camera capture and scanning.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <utility>

#include "acquire/AcquireDevices.h"
#include "acquire/winCameraCapture.h"
#include "acquire/winScanWindows.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"
#include "commands/CommandFrame.h"
#include "document/CropAndUndo.h"
#include "document/PictureFiles.h"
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

// The scan file goes into a private folder of its own (QTemporaryDir: a
// unique name, readable by this user only), removed with all it holds
// however the command ends.
bool FileScanImageWindows_Action(winImageViewer& window) {
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("vexlo-scan-XXXXXX")));
    if (!folder.isValid()) {
        ui().showMessage(QStringLiteral("Error processing image: ") + folder.errorString());
        return true;
    }
    ScanHandBack& handBack = window.parameters().get<ScanHandBack>();
    handBack = {folder.path(), QString()};

    ImageCommand scan = takeCommand([](winImageViewer& w) {
        return LoadPictureFromFolderItem(w.doc().fTemp, *w.workingStatus());
    });
    scan.showAtFullSize = true;
    scan.askParameters = [](winImageViewer& w) {
        const bool ok = askDialog<winScanWindows>(w);
        w.doc().fTemp = w.parameters().get<ScanHandBack>().file;
        return ok && !w.doc().fTemp.isEmpty();
    };
    const bool taken = runPictureCommand(window, scan);
    if (taken) {
        window.doc().f = scannedImagePath();
        nameTakenPicture(window, window.doc().f, QFileInfo(window.doc().f).fileName());
    }

    const QString scanFile = window.doc().fTemp;
    QFile file(scanFile);
    if (!scanFile.isEmpty() && file.exists() && !file.remove())
        ui().showMessage(QStringLiteral("Error deleting file: ") + file.errorString());
    window.parameters().get<ScanHandBack>() = {};
    return true;
}

}  // namespace

void addAcquireCommands(MenuHandlerTable& table, winImageViewer& window) {
    table.addItem(QStringLiteral("FileCameraCapture"), window, FileCameraCapture_Action);
    table.addItem(QStringLiteral("FileScanImageWindows"), window, FileScanImageWindows_Action);
}
