#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "acquire/LineStore.h"
#include "acquire/ScanFrames.h"
#include "acquire/ScanSettings.h"
#include "acquire/Scanner.h"

// Puts a scan's frames together into one picture (Format_ARGB32), telling
// `progress` how far a frame is. The first frame's lines are kept as they come
// in their smallest form (8 bits a sample at most, no padding), and turned into
// pixels on all cores when it ends, each line's memory given back as it is
// turned: whatever the device says of its lines, a scan holds no more than
// its picture and a few lines, and a refused one less. Later frames (colour
// parts sent one at a time) go straight into the picture. What cannot be a
// picture (an unknown form, a size past the limits of ScanLimits.h, colour
// parts of different sizes) throws std::runtime_error with a message for the
// user, a size past the limits before its memory is taken: as the frame
// begins when it says its lines, else as soon as the lines sent pass the
// limits.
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
    // The memory the first frame's kept lines take while it comes.
    size_t keptLineBytes() const { return firstFrame_ ? firstFrame_->residentBytes() : 0; }

private:
    void takeLines(const unsigned char* lines, int64_t count);
    [[noreturn]] void refuse(const QString& text);

    ScanProgress& progress_;
    FrameFormat format_;
    int64_t bytesSent_ = 0;                // of the frame
    int64_t linesTaken_ = 0;               // whole lines of the frame
    std::vector<unsigned char> partLine_;  // the start of a line still coming
    std::unique_ptr<LineStore> firstFrame_;
    QImage picture_;
    bool complete_ = false;
};

// Turns a scanned picture (Format_ARGB32) into `type`, where the device gave a
// richer one: grey by luminance, black and white at its middle grey. In place.
void convertToPictureType(QImage& scanned, PictureType type);
