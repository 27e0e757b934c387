/*
 * Connecting picks a camera by its id, drops the one in use and attaches the new one to a session
 * and sink that are reused across connections. The sink's handler then stores each valid frame and
 * calls changed(), camera errors take a similar path through error_, and latestFrame() converts
 * whatever was stored last.
 */
#include "acquire/QtVideoSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDebug>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoSink>

QtVideoSource::QtVideoSource() = default;

// The capture session is made at the first connection: listing the devices
// alone starts no media pipeline.
void QtVideoSource::makeSession() {
    if (session_) return;
    session_ = std::make_unique<QMediaCaptureSession>();
    sink_ = std::make_unique<QVideoSink>();
    session_->setVideoSink(sink_.get());
    // Frames may arrive on a thread of the media system: the context object
    // brings them to this object's thread.
    connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (!frame.isValid()) return;
        latest_ = frame;
        changed();
    });
}

QtVideoSource::~QtVideoSource() {
    disconnectDevice();
}

std::vector<VideoDevice> QtVideoSource::devices() {
    std::vector<VideoDevice> list;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        list.push_back({device.description(), QString::fromUtf8(device.id())});
    return list;
}

bool QtVideoSource::connectTo(const VideoDevice& device) {
    QCameraDevice chosen;
    for (const QCameraDevice& candidate : QMediaDevices::videoInputs())
        if (QString::fromUtf8(candidate.id()) == device.id) chosen = candidate;
    // Checked before the current camera is dropped, so a failed choice leaves it as it was.
    if (chosen.isNull()) {
        error_ = QStringLiteral("The camera \"%1\" is no longer there.").arg(device.name);
        return false;
    }
    disconnectDevice();
    makeSession();
    error_.clear();
    camera_ = std::make_unique<QCamera>(chosen);
    connect(camera_.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& text) {
                error_ = text.isEmpty() ? QStringLiteral("The camera stopped working.") : text;
                changed();
            });
    session_->setCamera(camera_.get());
    qDebug() << "Camera:" << chosen.description() << chosen.id();
    camera_->start();
    // True means the camera was found and told to start; a failure after that arrives through
    // errorOccurred and shows in errorText().
    return true;
}

void QtVideoSource::stop() {
    // The camera stays attached and the last frame stays stored, so start() can resume it.
    if (camera_) camera_->stop();
}

void QtVideoSource::start() {
    if (camera_) camera_->start();
}

QImage QtVideoSource::latestFrame() {
    if (!latest_.isValid()) return QImage();
    return latest_.toImage().convertToFormat(QImage::Format_ARGB32);
}

void QtVideoSource::disconnectDevice() {
    if (!camera_) return;
    camera_->stop();
    // The session holds a plain pointer to the camera, so it is detached before the camera is
    // destroyed.
    session_->setCamera(nullptr);
    camera_.reset();
    // Keeps the old camera's picture from passing as the next one's.
    latest_ = QVideoFrame();
}
