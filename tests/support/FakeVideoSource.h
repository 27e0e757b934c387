#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "acquire/VideoSource.h"

// What a FakeVideoSource was asked to do; owned by the test, so it can be read
// after the camera window (and with it the source) is gone.
struct FakeCameraLog {
    std::vector<VideoDevice> devices;  // what the system "has"
    bool connectFails = false;         // connectTo answers false with this text:
    QString connectError = QStringLiteral("The camera is busy.");
    QString connectedId;
    int starts = 0, stops = 0;
    bool alive = false;
};

// A video source without hardware: the devices and answers come from the log,
// frames from push().
class FakeVideoSource : public VideoSource {
public:
    explicit FakeVideoSource(FakeCameraLog& log) : log_(log) { log_.alive = true; }
    ~FakeVideoSource() override { log_.alive = false; }

    std::vector<VideoDevice> devices() override { return log_.devices; }
    bool connectTo(const VideoDevice& device) override {
        if (log_.connectFails) {
            error_ = log_.connectError;
            return false;
        }
        log_.connectedId = device.id;
        frame_ = QImage();
        return true;
    }
    void stop() override { ++log_.stops; }
    void start() override { ++log_.starts; }
    QImage latestFrame() override { return frame_; }
    QString errorText() const override { return error_; }

    // A frame arrives from the device.
    void push(const QImage& frame) {
        frame_ = frame.convertToFormat(QImage::Format_ARGB32);
        changed();
    }

private:
    FakeCameraLog& log_;
    QImage frame_;
    QString error_;
};
