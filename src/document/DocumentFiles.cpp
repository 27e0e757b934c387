#include "document/DocumentFiles.h"

#include <QDebug>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <new>
#include <utility>

#include "app/ExceptionGuard.h"
#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "app/WorkingStatus.h"
#include "document/PictureFiles.h"
#include "imaging/PictureMemory.h"

bool loadDocumentFile(ViewerHost& window, const QString& file) {
    const QString document = window.documentFile();
    const bool sameFile =
        !document.isEmpty() && (file == document || QFileInfo(file) == QFileInfo(document));
    const QImage picture = LoadPictureFromFolderItem(file, *window.workingStatus());
    // Closed during the read: the program is ending, the picture is not taken.
    if (picture.isNull() || !stillOpen(window)) return false;
    // Another file's undo copy belongs to the previous document: undoing into it
    // and saving would write another picture over this file. Reading the same
    // file again (Reload) keeps it, so the last change can still be undone.
    using Change = ViewerHost::PictureChange;
    window.ChangePicture(picture, {sameFile ? Change::Undo::Keep : Change::Undo::Drop});
    nameDocumentFile(window, file, true);
    window.ImageIsLoaded();
    return true;
}

void nameDocumentFile(ViewerHost& window, const QString& file, bool ours) {
    window.setDocumentFile(file, ours);
    window.setTitle(window.titleBase() + QStringLiteral(" - Image Name = ") +
                    QFileInfo(file).fileName());
}

QImage ownHandedPicture(QImage handed) {
    handed = imaging::asArgb32(handed);
    handed.detach();
    if (handed.isNull()) throw std::bad_alloc();
    return handed;
}

// --- Pictures and files dropped on the canvas, and the file named on the command line ---

namespace {

// Picture data (not a file) dropped on the canvas becomes the current picture. It
// has no file of its own, so Save asks where to put it.
void takeDroppedPicture(ViewerHost& window, QImage dropped) {
    if (dropped.isNull()) {
        ui().showMessage(QStringLiteral("NIL"));
        return;
    }
    const QImage picture = ownHandedPicture(std::move(dropped));
    window.setDocumentFile(QString(), false);
    window.setTitle(window.titleBase());
    window.ChangePicture(picture, {});
    window.ImageIsLoaded();
}

// A dropped file: the first one only, and only a file on this computer.
void DropLoadingImage(ViewerHost& window) {
    const QString file = window.chosenFile();
    if (!file.isEmpty()) loadDocumentFile(window, file);
    window.WorkingOff();
}

void dropObject(ViewerHost& window, const QMimeData& data) {
    if (data.hasImage()) {
        // Taken out of its variant first, so that a picture decoded for this drop
        // is held by nothing else and need not be copied.
        QImage dropped = qvariant_cast<QImage>(data.imageData());
        takeDroppedPicture(window, std::move(dropped));
        return;
    }
    if (!data.hasUrls() || data.urls().isEmpty()) return;
    const QUrl url = data.urls().constFirst();
    if (!url.isLocalFile()) return;  // the program never fetches from the network
    window.chosenFile() = url.toLocalFile();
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

void dropOnViewer(ViewerHost& host, QDropEvent* event) {
    if (!event || !event->mimeData()) return;
    event->acceptProposedAction();
    try {
        dropObject(host, *event->mimeData());
    } catch (const std::bad_alloc&) {
        host.WorkingOff();
        ui().showMessage(QStringLiteral("No memory for image!  "));
        return;
    } catch (...) {
        reportUnhandled(std::current_exception());
        return;
    }
    host.updateCanvas();
}

void loadCommandLine(ViewerHost& host, const QStringList& arguments) {
    if (arguments.size() < 2) return;
    const QString file = commandLineFile(arguments);
    if (file.isEmpty()) {
        qDebug() << "No file path provided in command line arguments";
        return;
    }
    host.WorkingOn();
    try {
        loadDocumentFile(host, file);
    } catch (...) {
        qDebug() << "Runtime error:" << describeException(std::current_exception());
    }
    host.WorkingOff();
    host.hostWidget().update();
}
