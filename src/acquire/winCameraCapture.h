#pragma once

#include <memory>

#include "acquire/AcquireDialog.h"
#include "app/AnchoredControls.h"

class QPushButton;
class QTreeWidget;
class VideoPreview;
class VideoSource;

// File > Camera Capture: lists the system's video input devices, shows the
// live picture of the one connected and hands one frame back to the command
// ("Get Picture"). The close box counts as Cancel.
class winCameraCapture : public AcquireDialog {
    Q_OBJECT
public:
    winCameraCapture();
    ~winCameraCapture() override;

    VideoPreview* Canvas1() const { return Canvas1_; }
    QTreeWidget* List() const { return List_; }
    QPushButton* ConnectButton() const { return ConnectButton_; }
    QPushButton* btnGetPicture() const { return btnGetPicture_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    // Titles the window and fills the device list.
    void Event_Opening();

    void List_SelectionChanged();
    void ConnectButton_Pressed();
    void btnGetPicture_Pressed();
    void btnCancel_Pressed() { reject(); }

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SourceChanged();
    void CloseInterfaces();

    std::unique_ptr<VideoSource> source_;
    AnchoredControls anchors_;
    VideoPreview* Canvas1_ = nullptr;
    QTreeWidget* List_ = nullptr;
    QPushButton* ConnectButton_ = nullptr;
    QPushButton* btnGetPicture_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};
