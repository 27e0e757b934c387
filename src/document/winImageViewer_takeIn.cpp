// Pictures and files dropped on the canvas, and the file named on the command line.
#include <QDebug>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <new>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/winImageViewer.h"
#include "canvas/CustomCanvas.h"
#include "document/DocumentFiles.h"

namespace {

// Picture data (not a file) dropped on the canvas becomes the current picture. It
// has no file of its own, so Save asks where to put it.
void takeDroppedPicture(winImageViewer& window, const QImage& dropped) {
    if (dropped.isNull()) {
        ui().showMessage(QStringLiteral("NIL"));
        return;
    }
    DocumentState& doc = window.doc();
    QImage copy = dropped.convertToFormat(QImage::Format_ARGB32);
    copy.detach();
    if (copy.isNull()) throw std::bad_alloc();
    doc.OriginalFile.clear();
    doc.OriginalFileIsOurs = false;
    window.setWindowTitle(doc.WindowTitles);
    window.ChangePicture(copy, {});
    window.ImageIsLoaded();
}

// A dropped file: the first one only, and only a file on this computer.
void DropLoadingImage(winImageViewer& window) {
    const QString file = window.doc().f;
    if (!file.isEmpty()) loadDocumentFile(window, file);
    window.WorkingOff();
}

void dropObject(winImageViewer& window, const QMimeData& data) {
    if (data.hasImage()) {
        takeDroppedPicture(window, qvariant_cast<QImage>(data.imageData()));
        return;
    }
    if (!data.hasUrls() || data.urls().isEmpty()) return;
    const QUrl url = data.urls().constFirst();
    if (!url.isLocalFile()) return;  // the program never fetches from the network
    window.doc().f = url.toLocalFile();
    DropLoadingImage(window);
}

}  // namespace

QString commandLineFile(const QStringList& arguments) {
    if (arguments.size() < 2) return QString();
    QString path = arguments.at(1);
    if (path.startsWith(QLatin1String("file:"))) {
        const QUrl url(path);
        if (url.isLocalFile()) path = url.toLocalFile();
    }
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

void winImageViewer::Canvas1_DropObject(QDropEvent* event) {
    if (!event || !event->mimeData()) return;
    event->acceptProposedAction();
    try {
        dropObject(*this, *event->mimeData());
    } catch (const std::bad_alloc&) {
        WorkingOff();
        ui().showMessage(QStringLiteral("No memory for image!  "));
        return;
    } catch (...) {
        reportUnhandled(std::current_exception());
        return;
    }
    Canvas1()->update();
}

void winImageViewer::CommandLineLoad() {
    if (commandLine_.size() < 2) return;
    const QString file = commandLineFile(commandLine_);
    if (file.isEmpty()) {
        qDebug() << "No file path provided in command line arguments";
        return;
    }
    WorkingOn();
    try {
        loadDocumentFile(*this, file);
    } catch (...) {
        qDebug() << "Runtime error:" << describeException(std::current_exception());
    }
    WorkingOff();
    update();
}
