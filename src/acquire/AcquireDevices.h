#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

#include "acquire/Scanner.h"
#include "acquire/VideoSource.h"

// Which camera and scanner systems the acquisition windows use, kept in the
// main window's parameter store: the real ones unless a test puts fakes there.
struct AcquireDevices {
    std::function<std::unique_ptr<VideoSource>()> makeVideoSource;
    std::function<std::unique_ptr<Scanner>()> makeScanner;

    std::unique_ptr<VideoSource> videoSource() const;
    std::unique_ptr<Scanner> scanner() const;
};

// What the camera window hands back: the frame taken by "Get Picture".
struct CameraHandBack {
    QImage frame;
};

// What the scan window hands back: the picture of its last scan, at full size.
struct ScanHandBack {
    QImage picture;
};
