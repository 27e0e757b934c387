#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "acquire/AcquireDialog.h"
#include "acquire/Scanner.h"

class QPushButton;

// The scan window's canvas: the prompt as its backdrop, the scanned picture
// (already fitted) over it at the top-left corner.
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

// File > Scan Image: "Scan" asks which scanner to use, scans a colour picture
// from it off the user-interface thread and shows it fitted to the canvas;
// the picture goes to a file in the folder the command gave (ScanHandBack).
// "OK" is enabled once a scan of this window gave a picture; "OK" and
// "Cancel" are the only ways out.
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
    void SetPicture();

    // Cancels the scan in progress, as the progress window's Cancel does.
    void cancelScan();

    void reject() override;  // not while a scan runs

private:
    // Runs `work` with the scanner off the user-interface thread (app/BackgroundWork.h),
    // with a progress window and its Cancel.
    void runScanJob(const QString& label, const std::function<void(Scanner&, ScanProgress&)>& work);
    std::vector<ScannerDevice> findScanners();
    QImage scanPicture(const ScannerDevice& device);
    void keepScan(const QImage& scanned);
    void setBusy(bool busy);

    std::shared_ptr<Scanner> scanner_;
    std::shared_ptr<ScanProgress> progress_;
    bool busy_ = false;
    QImage pic, m_Picture, prompt_;
    ScanCanvas* Canvas1_ = nullptr;
    QPushButton* btnScan_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
