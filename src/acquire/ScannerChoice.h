#pragma once

#include <QDialog>
#include <vector>

#include "acquire/Scanner.h"

class QListWidget;
class QPushButton;

// The scanner chosen for one scan, asked every time, even when there is only
// one: the first scanner stands selected.
class ScannerChoice : public QDialog {
    Q_OBJECT
public:
    ScannerChoice(const std::vector<ScannerDevice>& devices, const QString& title, QWidget* parent);

    QListWidget* lstScanners() const { return lstScanners_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    // The device selected when OK was pressed.
    const ScannerDevice& chosen() const { return devices_.at(size_t(chosen_)); }

private:
    void btnOK_Pressed();

    std::vector<ScannerDevice> devices_;
    int chosen_ = 0;
    QListWidget* lstScanners_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
