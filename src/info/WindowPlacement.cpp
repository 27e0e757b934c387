#include "info/WindowPlacement.h"

#include <QWidget>

#include "app/winImageViewer.h"

void placeOverMainWindow(QWidget& window) {
    const QRect main = mainWindow().frameGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(main.center());
    window.move(frame.topLeft());
}
