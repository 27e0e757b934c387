#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "acquire/ScanFrames.h"
#include "acquire/ScanSettings.h"

// How the viewer and the scanner's child program (vexlo-scanner) talk.
//
//   vexlo-scanner devices
//   vexlo-scanner options DEVICE
//   vexlo-scanner scan DEVICE TYPE RESOLUTION LEFT TOP RIGHT BOTTOM PREVIEW DESCRIPTOR
//
// It answers in lines on its standard output, each a letter and its fields
// separated by spaces (text percent-encoded): "D name label" for each scanner,
// "O types resolutions default area width height" for a scanner's options
// (the page in millimetres, -1 -1 when not known), "S type" for a scan that
// ended with its picture (of the type the device sent), "C" for a scan
// cancelled (SIGTERM, or the viewer stopped reading), "X message" for a
// failure told in the user's words, and "E" at the end: a program that ends
// without it stopped working. A scan's frames go, as they come, to the pipe
// DESCRIPTOR, which it inherits (see FrameWriter).
namespace scanner_protocol {

QStringList scanArguments(const QString& device, const ScanSettings& settings, int descriptor);

// What a scan's arguments ask for.
struct ScanRequest {
    QString device;
    ScanSettings settings;
    int descriptor = -1;
};
// The request of the arguments scanArguments made; nothing when they are not one.
std::optional<ScanRequest> scanRequest(const QStringList& arguments);

QByteArray deviceLine(const ScannerDevice& device);
QByteArray optionsLine(const ScannerOptions& options);
QByteArray scannedLine(PictureType sent);
QByteArray failureLine(const QString& message);
inline const QByteArray kCancelledLine = "C";
inline const QByteArray kEndLine = "E";

// What the program said, from all of its output.
struct Answer {
    std::vector<ScannerDevice> devices;
    std::optional<ScannerOptions> options;
    std::optional<PictureType> scanned;  // the type the device sent
    std::optional<QString> failure;
    bool cancelled = false;
    bool finished = false;  // it printed its end line
};
Answer readAnswer(const QByteArray& output);

// Thrown by FrameWriter when the viewer no longer reads.
class FrameStreamClosed : public std::exception {};

// The program's side of the frame pipe: each frame as its format, then its
// bytes in pieces, each with its length before it, and a length 0 at its end.
class FrameWriter : public FrameReceiver {
public:
    explicit FrameWriter(int descriptor) : descriptor_(descriptor) {}
    void begin(const FrameFormat& format) override;
    void add(const unsigned char* bytes, size_t count) override;
    void end() override;

private:
    int descriptor_;
};

// The viewer's side: reads the frames from the pipe `descriptor` (not
// blocking) into `receiver`. `watch` is asked before each look at the pipe
// (about every 50 ms while it is empty) with how long nothing has come, in ms;
// it answers false once nothing more will come (the program has ended).
// Throws what the receiver throws, and for bytes that are not frames.
void readFrameStream(int descriptor, FrameReceiver& receiver,
                     const std::function<bool(qint64 quietMs)>& watch);

}  // namespace scanner_protocol
