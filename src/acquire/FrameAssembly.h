#pragma once

#include <QImage>
#include <utility>
#include <vector>

#include "acquire/ScanFrames.h"
#include "acquire/ScanSettings.h"
#include "acquire/Scanner.h"

// Puts a scan's frames together into one picture (Format_ARGB32): each frame's
// bytes are kept as they come, telling `progress` how far the frame is, and
// turned into pixels on all cores when it ends. What cannot be a picture (an
// unknown form, a size past the limits of ScanLimits.h, colour parts of
// different sizes) throws std::runtime_error with a message for the user, a
// size past the limits before its memory is taken: as the frame begins when it
// says its lines, else as soon as the lines sent pass the limits.
class FrameAssembly : public FrameReceiver {
public:
    explicit FrameAssembly(ScanProgress& progress) : progress_(progress) {}

    void begin(const FrameFormat& format) override;
    void add(const unsigned char* bytes, size_t count) override;
    void end() override;

    // Whether the picture's last frame has ended.
    bool complete() const { return complete_; }
    // The picture, once complete, handed over: turning its type afterwards
    // works on it in place, with no copy left behind here.
    QImage takePicture() { return std::move(picture_); }

private:
    ScanProgress& progress_;
    FrameFormat format_;
    std::vector<unsigned char> data_;
    QImage picture_;
    bool complete_ = false;
};

// Turns a scanned picture (Format_ARGB32) into `type`, where the device gave a
// richer one: grey by luminance, black and white at its middle grey. In place.
void convertToPictureType(QImage& scanned, PictureType type);
