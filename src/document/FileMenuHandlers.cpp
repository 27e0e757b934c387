// File menu: open, reload, save, save as, exit.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/UiServices.h"
#include "app/WorkingIndicator.h"
#include "app/WorkingStatus.h"
#include "app/winImageViewer.h"
#include "document/DocumentFiles.h"
#include "document/FileTypes1.h"
#include "document/PictureFiles.h"
#include "menus/MenuHandlerTable.h"

namespace {

void LoadingImage(winImageViewer& window) {
    const QString chosen = ui().chooseOpenFile(
        QStringLiteral("Open Image"),
        FileTypes1::dialogFilter({&FileTypes1::LoadAll(), &FileTypes1::AllFiles()}));
    window.doc().f = chosen;
    if (!chosen.isEmpty()) loadDocumentFile(window, chosen);
}

void ReloadImage(winImageViewer& window) {
    const QString file = window.doc().OriginalFile;
    if (file.isEmpty()) return;  // nothing to reload
    loadDocumentFile(window, file);
}

// After a successful save the written file is the document's file.
void showSavedFile(winImageViewer& window, const QImage& picture, const QString& file) {
    DocumentState& doc = window.doc();
    doc.OriginalFile = file;
    doc.OriginalFileIsOurs = true;
    showDocumentName(window, file);
    doc.ImageWidth = picture.width();
    doc.ImageHeight = picture.height();
    window.ShowImageSize();
}

void SavingImage(winImageViewer& window) {
    const QImage picture = window.doc().mypict;  // the picture shown when Save As was chosen
    const QString chosen = ui().chooseSaveFile(QStringLiteral("Save Image As"), QString(),
                                               FileTypes1::SaveAll().dialogFilter());
    window.doc().f = chosen;
    if (chosen.isEmpty()) return;
    if (SavePictureToFolderItem(picture, chosen, *window.workingStatus()))
        showSavedFile(window, picture, chosen);
}

// A default name (after Paste Image or a scan) may name a file this document
// never came from: ask before replacing it.
bool mayReplace(winImageViewer& window) {
    const DocumentState& doc = window.doc();
    if (!QFileInfo::exists(doc.OriginalFile)) return true;
    const QFileInfo info(doc.OriginalFile);
    if (doc.OriginalFileIsOurs) {
        // Only the picture shown is written: the file's other frames or pages
        // would be lost without a word.
        const int pictures = runWhileWorking(*window.workingStatus(), [&doc](WorkProgress&) {
            return countPicturesInFile(doc.OriginalFile);
        });
        if (pictures <= 1) return true;
        return ui().askYesNo(
            QStringLiteral("The file \"%1\" holds %2 pictures; saving keeps only the one shown.\n"
                           "Do you want to replace it? Choose No to save the picture under "
                           "another name.")
                .arg(info.fileName())
                .arg(pictures));
    }
    return ui().askYesNo(QStringLiteral("The file \"%1\" already exists in %2.\n"
                                        "Do you want to replace it? Choose No to save the "
                                        "picture under another name.")
                             .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath())));
}

void SavingImageToOriginal(winImageViewer& window) {
    const DocumentState& doc = window.doc();
    if (doc.OriginalFile.isEmpty() || !mayReplace(window)) {
        SavingImage(window);
        return;
    }
    const QImage picture = doc.mypict;
    const QString file = doc.OriginalFile;
    if (SavePictureToFolderItem(picture, file, *window.workingStatus()))
        showSavedFile(window, picture, file);
}

}  // namespace

static bool FileLoad_Action(winImageViewer& window) {
    WorkingIndicator working(window);
    LoadingImage(window);
    return true;
}

static bool FileReload_Action(winImageViewer& window) {
    WorkingIndicator working(window);
    ReloadImage(window);
    return true;
}

static bool FileSave_Action(winImageViewer& window) {
    WorkingIndicator working(window);
    SavingImageToOriginal(window);
    return true;
}

static bool FileSaveAs_Action(winImageViewer& window) {
    WorkingIndicator working(window);
    SavingImage(window);
    return true;
}

static bool FileQuit_Action(winImageViewer&) {
    // Nothing is asked or saved on the way out.
    QCoreApplication::exit(0);
    return true;
}

void addFileCommands(MenuHandlerTable& table, winImageViewer& window) {
    table.addItem(QStringLiteral("FileLoad"), window, FileLoad_Action);
    table.addItem(QStringLiteral("FileReload"), window, FileReload_Action);
    table.addItem(QStringLiteral("FileSave"), window, FileSave_Action);
    table.addItem(QStringLiteral("FileSaveAs"), window, FileSaveAs_Action);
    table.addItem(QStringLiteral("FileQuit"), window, FileQuit_Action);
}
