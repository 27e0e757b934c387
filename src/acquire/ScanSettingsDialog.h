#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "acquire/Scanner.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class ScanAreaView;

// The choices of the last scan, offered again at the next one while the
// program runs (kept in the main window's parameter store).
struct ScanChoices {
    QString device;  // the scanner's name; empty before the first scan
    ScanSettings settings;
    QImage preview;  // the device's last preview scan, if any
};

// Asked before every scan, in place of the system's own scan dialog: the
// scanner, the picture type, the resolution (the scanner's own list, its
// default chosen) and the area (the whole page, or a part dragged out on a
// preview scan where the scanner allows it), with the size in pixels these
// give; a scan past the picture limits is refused here. It opens on the
// choices of the last scan of this run; "Scan" hands back the choices, which
// are kept for the next one.
class ScanSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // How the dialog reaches the scanner: both calls may take seconds and
    // throw std::runtime_error with a message for the user; both give nothing
    // when the user cancelled them. `over` is the window a progress window
    // would stand over. `stop` stops the call in progress as its Cancel does.
    struct Services {
        std::function<std::optional<ScannerOptions>(QWidget* over, const ScannerDevice&)>
            readOptions;
        std::function<QImage(QWidget* over, const ScannerDevice&, const ScanSettings&)> preview;
        std::function<void()> stop;
    };

    ScanSettingsDialog(const std::vector<ScannerDevice>& devices, const ScanChoices& kept,
                       Services services, const QString& title, QWidget* parent);

    QListWidget* lstScanners() const { return lstScanners_; }
    QComboBox* cmbType() const { return cmbType_; }
    QComboBox* cmbResolution() const { return cmbResolution_; }
    QLabel* lblArea() const { return lblArea_; }
    QLabel* lblSize() const { return lblSize_; }  // the picture's size the choices give
    ScanAreaView* areaView() const { return areaView_; }
    QPushButton* btnPreview() const { return btnPreview_; }
    QPushButton* btnWholePage() const { return btnWholePage_; }
    QPushButton* btnOK() const { return btnOK_; }  // "Scan"
    QPushButton* btnCancel() const { return btnCancel_; }

    // The scanner and the settings as the controls stand.
    const ScannerDevice& chosen() const;
    ScanSettings settings() const;
    // What to keep for the next scan.
    ScanChoices choices() const;

    void btnPreview_Pressed();

protected:
    // A close while the scanner is asked stops the call, and the window closes
    // as soon as it has returned.
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs `call` (a call of the services); a close asked meanwhile is carried
    // out once it has returned.
    template <class Call>
    auto askScanner(Call&& call);
    void showDevice(int row);
    void showArea(const QRectF& area);
    void showSize();
    void btnOK_Pressed();

    std::vector<ScannerDevice> devices_;
    ScanChoices kept_;
    Services services_;
    ScannerOptions options_;
    bool optionsRead_ = false;
    bool askingScanner_ = false;
    bool closeAsked_ = false;  // while the scanner was asked
    QListWidget* lstScanners_ = nullptr;
    QComboBox* cmbType_ = nullptr;
    QComboBox* cmbResolution_ = nullptr;
    QLabel* lblArea_ = nullptr;
    QLabel* lblSize_ = nullptr;
    ScanAreaView* areaView_ = nullptr;
    QPushButton* btnPreview_ = nullptr;
    QPushButton* btnWholePage_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
