#include "app/DefaultInstance.h"
#include "app/VexloImageViewer.h"
#include "app/winImageViewer.h"

int main(int argc, char* argv[]) {
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    VexloImageViewer app(argc, argv);
    // Building the main window opens it; the opening reads the command line.
    DefaultInstance<winImageViewer>::get();
    return app.exec();
}
