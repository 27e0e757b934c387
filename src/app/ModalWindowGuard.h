#pragma once

#include <QObject>

// A few modal windows have a minimise box, and some window managers put one on
// every window all the same; minimised, a modal window takes its main window
// with it and leaves nothing on screen that takes input. This filter, on the
// application, brings such a dialog and its main window back at once.
class ModalWindowGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
