#pragma once

#include <cstddef>

// A scan comes as frames of lines, as a scanner's driver sends them: one frame
// for a grey or colour picture, or one for each colour part.

// How one frame is sent.
struct FrameFormat {
    enum class Kind { Grey, Rgb, Red, Green, Blue };
    Kind kind = Kind::Grey;
    int depth = 8;  // bits a sample: 1 (a set bit is black), 8 or 16 (in the machine's order)
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int lines = -1;    // -1 while not known (a hand scanner)
    bool last = true;  // the picture's last frame
};

// Takes a scan's frames as they come. Each may throw std::runtime_error with
// a message for the user; the scan then stops.
class FrameReceiver {
public:
    virtual ~FrameReceiver() = default;
    virtual void begin(const FrameFormat& format) = 0;
    virtual void add(const unsigned char* bytes, size_t count) = 0;
    virtual void end() = 0;
};
