#pragma once

#include <QObject>
#include <QVideoFrame>
#include <memory>

#include "acquire/VideoSource.h"

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The system's cameras through Qt Multimedia: the device list, one capture
// session whose frames go to a video sink, and the latest frame kept as it
// came (converted to a picture only when someone asks for it).
class QtVideoSource : public QObject, public VideoSource {
    Q_OBJECT
public:
    QtVideoSource();
    ~QtVideoSource() override;

    std::vector<VideoDevice> devices() override;
    bool connectTo(const VideoDevice& device) override;
    void stop() override;
    void start() override;
    QImage latestFrame() override;
    QString errorText() const override { return error_; }

private:
    void makeSession();
    void disconnectDevice();

    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    std::unique_ptr<QCamera> camera_;
    QVideoFrame latest_;
    QString error_;
};
