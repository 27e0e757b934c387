#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "acquire/Scanner.h"

// How the viewer and the scanner's child program (vexlo-scanner) talk.
//
//   vexlo-scanner devices
//   vexlo-scanner options DEVICE
//   vexlo-scanner scan DEVICE TYPE RESOLUTION LEFT TOP RIGHT BOTTOM PREVIEW DESCRIPTOR
//
// It answers in lines on its standard output, each a letter and its fields
// separated by spaces (text percent-encoded): "D name label" for each scanner,
// "O types resolutions default area" for a scanner's options, "P percent" as a
// scan goes, "S width height" for a scanned picture (rows of 32-bit pixels
// B, G, R, A in the open file DESCRIPTOR, which it inherits), "X message" for
// a failure told in the user's words, "C" for a scan cancelled (SIGTERM), and
// "E" at the end: a child that ends without it stopped working.
namespace scanner_protocol {

QStringList scanArguments(const QString& device, const ScanSettings& settings, int descriptor);
// The settings of a scan's arguments after the device (TYPE ... PREVIEW);
// nothing when they are not settings.
std::optional<ScanSettings> scanSettings(const QStringList& fields);

QByteArray deviceLine(const ScannerDevice& device);
QByteArray optionsLine(const ScannerOptions& options);
QByteArray progressLine(int percent);
QByteArray pictureLine(QSize size);
QByteArray failureLine(const QString& message);
inline const QByteArray kCancelledLine = "C";
inline const QByteArray kEndLine = "E";

// What the child said, from all of its output.
struct Answer {
    std::vector<ScannerDevice> devices;
    std::optional<ScannerOptions> options;
    std::optional<QSize> picture;
    std::optional<QString> failure;
    bool cancelled = false;
    bool finished = false;  // it printed its end line
};
Answer readAnswer(const QByteArray& output);

// The percentage of the last complete progress line in `lines`, if any.
std::optional<int> lastProgress(const QByteArray& lines);

// The picture of `size` held in the open file `descriptor` (rows of 32-bit
// pixels, no gaps), mapped in, not copied: changes on either side are seen on
// both, and it is unmapped when the last copy of the picture goes. The file
// must be that long. A null picture when it cannot be mapped.
QImage mappedPicture(int descriptor, QSize size);

}  // namespace scanner_protocol
