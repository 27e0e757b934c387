/*
 * Measures both windows with their frames, because move() also positions the frame's top-left
 * corner.
 */
#include "info/WindowPlacement.h"

#include <QWidget>

#include "app/ViewerHost.h"

void placeOverMainWindow(QWidget& window) {
    const QRect main = viewerHost().hostWidget().frameGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(main.center());
    window.move(frame.topLeft());
}
