// Pictures and files dropped on the canvas, and the file named on the command line.
#include <QDebug>
#include <QDropEvent>

#include "app/winImageViewer.h"

void winImageViewer::Canvas1_DropObject(QDropEvent*) {}

void winImageViewer::CommandLineLoad() {
    if (commandLine_.size() < 2) return;
    // Reading files is not built yet: report what was asked.
    qDebug() << "Command line names" << commandLine_.at(1);
}
