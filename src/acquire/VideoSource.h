#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

// One video input device as the system lists it.
struct VideoDevice {
    QString name;  // what the user sees in the device list
    QString id;    // how the source finds the device again
};

// What the camera window needs of a video capture system: the devices, a
// connection to one of them, its live frames and the latest one on request.
// The program's source runs over Qt Multimedia; tests use a fake.
class VideoSource {
public:
    virtual ~VideoSource() = default;

    // The system's video input devices, in the order the system gives them.
    virtual std::vector<VideoDevice> devices() = 0;

    // Connects to `device` (dropping any earlier connection) and starts its
    // frames. False, with errorText() saying why, when the device cannot be used.
    virtual bool connectTo(const VideoDevice& device) = 0;

    // Stops and starts the frames of the connected device (nothing without one).
    virtual void stop() = 0;
    virtual void start() = 0;

    // The latest frame, ARGB32 and upright; null while none has arrived.
    virtual QImage latestFrame() = 0;

    // Why the device failed, if it did; empty otherwise.
    virtual QString errorText() const = 0;

    // Called on the user-interface thread whenever a new frame or an error arrives.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

protected:
    void changed() const {
        if (onChange_) onChange_();
    }

private:
    std::function<void()> onChange_;
};

// The video area in device pixels: the canvas rectangle (window points) times
// the screen's scale factor, each value truncated toward zero.
inline QRect videoWindowRect(const QRect& canvas, double scale) {
    return QRect(int(canvas.left() * scale), int(canvas.top() * scale), int(canvas.width() * scale),
                 int(canvas.height() * scale));
}
