#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "acquire/AcquireDialog.h"
#include "acquire/Scanner.h"

class QPushButton;
class ScanSettingsDialog;

// The scan window's canvas: the prompt as its backdrop, and over it, at the
// top-left corner, the scanned picture (already fitted) once there is one.
class ScanCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ScanCanvas(QWidget* parent) : QWidget(parent) {}
    void setBackdrop(const QImage& backdrop);
    void setPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage backdrop_, picture_;
};

// File > Scan Image: "Scan" asks for the scanner and the scan's settings
// (ScanSettingsDialog), scans off the user-interface thread and shows the
// picture fitted to the canvas; the picture itself is handed back to the
// command in memory (ScanHandBack). "OK" is enabled once a scan of this window
// gave a picture; "OK" and "Cancel" are the only ways out.
class winScanWindows : public AcquireDialog {
    Q_OBJECT
public:
    winScanWindows();
    ~winScanWindows() override;

    QPushButton* btnScan() const { return btnScan_; }
    ScanCanvas* Canvas1() const { return Canvas1_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    // The prompt picture and the picture the canvas shows over it.
    const QImage& prompt() const { return prompt_; }
    const QImage& shownPicture() const { return m_Picture; }

    // The canvas prompt: "Press the scan button" ... at x 20 around mid-height.
    static QImage makePrompt(QSize size);

    void Event_Opening();
    void btnScan_Pressed();
    void btnOK_Pressed() { acceptWithResult(); }
    void btnCancel_Pressed() { reject(); }

    // Cancels the scan in progress, as the progress window's Cancel does.
    void cancelScan();
    // Ends the window as its Cancel does, once what it waits on has ended: the
    // settings window closes unchosen and a scan is cancelled. For a close of
    // the program while the window is open.
    void endAsCancelled();

    void reject() override;  // not while a scan runs

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs `work` with a scanner of its own under the main window's working
    // status (app/WorkingStatus.h), its progress window with Cancel over
    // `over` (over this window while `over` is not shown yet); a failure after
    // Cancel says nothing.
    void runScanJob(QWidget* over, const QString& label,
                    const std::function<void(Scanner&, ScanProgress&)>& work);
    // Places a progress window over the canvas below the prompt, which stays readable.
    void placeBelowPrompt(QWidget& progressWindow) const;
    std::vector<ScannerDevice> findScanners();
    std::optional<ScannerOptions> readOptions(QWidget* over, const ScannerDevice& device);
    QImage previewScan(QWidget* over, const ScannerDevice& device, const ScanSettings& settings);
    void scanPicture(const ScannerDevice& device, const ScanSettings& settings);
    void setBusy(bool busy);
    void scanEnded();  // Scan's handler is done: idle again, or ended as asked

    // The last job's scanner and progress, for cancelScan().
    std::shared_ptr<Scanner> scanner_;
    std::shared_ptr<ScanProgress> progress_;
    QPointer<ScanSettingsDialog> settings_;  // while the settings are asked
    bool busy_ = false;
    bool endAsked_ = false;
    QImage pic, m_Picture, prompt_;
    ScanCanvas* Canvas1_ = nullptr;
    QPushButton* btnScan_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
