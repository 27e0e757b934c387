#include "app/DefaultInstance.h"
#include "app/VexloImageViewer.h"
#include "app/winImageViewer.h"
#include "document/DocumentFiles.h"
#include "document/PictureFiles.h"
#include "imaging/PrivateFolder.h"

int main(int argc, char* argv[]) {
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    VexloImageViewer app(argc, argv);
    // Folders a killed run of the program left behind (Ghostscript's pages, say).
    imaging::startRemovingAbandonedPrivateFolders();
    // The picture named on the command line starts decoding on a worker while
    // the window is built.
    readPictureFileAhead(commandLineFile(QCoreApplication::arguments()));
    // Building the main window opens and shows it; the opening leaves that
    // picture to the event loop, which opens it under the working status.
    DefaultInstance<winImageViewer>::get();
    return app.exec();
}
