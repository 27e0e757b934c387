// File menu: open, reload, save, save as, exit.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/UiServices.h"
#include "app/ViewerHost.h"
#include "app/WorkingIndicator.h"
#include "app/WorkingStatus.h"
#include "document/DocumentFiles.h"
#include "document/FileTypes1.h"
#include "document/PictureFiles.h"
#include "menus/MenuHandlerTable.h"

namespace {

void LoadingImage(ViewerHost& window) {
    const QString chosen = ui().chooseOpenFile(
        QStringLiteral("Open Image"),
        FileTypes1::dialogFilter({&FileTypes1::LoadAll(), &FileTypes1::AllFiles()}));
    window.chosenFile() = chosen;
    if (!chosen.isEmpty()) loadDocumentFile(window, chosen);
}

void ReloadImage(ViewerHost& window) {
    const QString file = window.documentFile();
    if (file.isEmpty()) return;  // nothing to reload
    loadDocumentFile(window, file);
}

// After a successful save the written file is the document's file.
void showSavedFile(ViewerHost& window, const QImage& picture, const QString& file) {
    nameDocumentFile(window, file, true);
    window.showImageSize(picture.size());
}

void SavingImage(ViewerHost& window) {
    const QImage picture = window.picture();  // the picture shown when Save As was chosen
    const QString chosen = ui().chooseSaveFile(QStringLiteral("Save Image As"), QString(),
                                               FileTypes1::SaveAll().dialogFilter());
    window.chosenFile() = chosen;
    if (chosen.isEmpty()) return;
    if (SavePictureToFolderItem(picture, chosen, *window.workingStatus()))
        showSavedFile(window, picture, chosen);
}

// A default name (after Paste Image or a scan) may name a file this document
// never came from: ask before replacing it.
bool mayReplace(ViewerHost& window) {
    const QString file = window.documentFile();
    if (!QFileInfo::exists(file)) return true;
    const QFileInfo info(file);
    if (window.documentFileIsOurs()) {
        // Only the picture shown is written: the file's other frames or pages
        // would be lost without a word.
        const int pictures = runWhileWorking(
            *window.workingStatus(), [&file](WorkProgress&) { return countPicturesInFile(file); });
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

void SavingImageToOriginal(ViewerHost& window) {
    if (window.documentFile().isEmpty() || !mayReplace(window)) {
        SavingImage(window);
        return;
    }
    const QImage picture = window.picture();
    const QString file = window.documentFile();
    if (SavePictureToFolderItem(picture, file, *window.workingStatus()))
        showSavedFile(window, picture, file);
}

}  // namespace

static bool FileLoad_Action(ViewerHost& window) {
    WorkingIndicator working(window);
    LoadingImage(window);
    return true;
}

static bool FileReload_Action(ViewerHost& window) {
    WorkingIndicator working(window);
    ReloadImage(window);
    return true;
}

static bool FileSave_Action(ViewerHost& window) {
    WorkingIndicator working(window);
    SavingImageToOriginal(window);
    return true;
}

static bool FileSaveAs_Action(ViewerHost& window) {
    WorkingIndicator working(window);
    SavingImage(window);
    return true;
}

static bool FileQuit_Action(ViewerHost&) {
    // Nothing is asked or saved on the way out.
    QCoreApplication::exit(0);
    return true;
}

void addFileCommands(MenuHandlerTable& table, ViewerHost& window) {
    table.addItem(QStringLiteral("FileLoad"), window, FileLoad_Action);
    table.addItem(QStringLiteral("FileReload"), window, FileReload_Action);
    table.addItem(QStringLiteral("FileSave"), window, FileSave_Action);
    table.addItem(QStringLiteral("FileSaveAs"), window, FileSaveAs_Action);
    table.addItem(QStringLiteral("FileQuit"), window, FileQuit_Action);
}
