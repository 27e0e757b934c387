#pragma once

#include <QImage>
#include <QString>
#include <atomic>
#include <functional>

// The pixels handed to the barcode reader's child program. A large picture is
// laid on white and written out a part at a time, so that a stop is seen
// within a fraction of a second however large the picture.
namespace barcodes {

struct HandoverParts {
    int rows = 1024;                  // rows laid on white at a time
    qint64 bytes = qint64(64) << 20;  // bytes written at a time
    std::function<void()> afterPart;  // told after each part laid or written, when set
};

// The picture's own buffer when it is opaque (written out without a copy), else
// the picture laid on white, so codes on a transparent background show as they
// are seen. Null once `stop` is set.
QImage readablePixels(const QImage& picture, const std::atomic<bool>* stop,
                      const HandoverParts& parts = {});

// The pixels' bytes, row after row as they lie in memory, into the file at
// `path`; false when they could not be written or `stop` was set.
bool writePixels(const QString& path, const QImage& pixels, const std::atomic<bool>* stop,
                 const HandoverParts& parts = {});

}  // namespace barcodes
