/*
 * Turns a picture into opaque pixels and streams their bytes to a file, in two separate steps that
 * share no state. Both loops poll the stop flag before each part and report after it, so a stop
 * set from the callback takes effect before the next part.
 */
#include "barcodes/PixelHandover.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace barcodes {

namespace {

bool stopAsked(const std::atomic<bool>* stop) {
    return stop && stop->load();
}

void partDone(const HandoverParts& parts) {
    if (parts.afterPart) parts.afterPart();
}

}  // namespace

QImage readablePixels(const QImage& picture, const std::atomic<bool>* stop,
                      const HandoverParts& parts) {
    QImage pixels = imaging::asArgb32(picture);
    // A null picture comes back null too, so a null result does not by itself mean a stop.
    if (pixels.isNull() || !imaging::hasTransparency(pixels)) return pixels;
    QImage onWhite = imaging::newPicture(pixels.size());
    uchar* const white = onWhite.bits();
    const size_t rowBytes = size_t(onWhite.bytesPerLine());
    // At least one row, or the loop would never advance.
    const int rowsAPart = std::max(parts.rows, 1);
    QPainter painter(&onWhite);
    for (int top = 0; top < pixels.height(); top += rowsAPart) {
        if (stopAsked(stop)) return QImage();
        // The last part is cut to what remains: 2500 rows at 1024 go as 1024, 1024 and 452.
        const QRect rows(0, top, pixels.width(), std::min(rowsAPart, pixels.height() - top));
        // Opaque white: every byte 0xFF.
        std::memset(white + rowBytes * size_t(top), 0xFF, rowBytes * size_t(rows.height()));
        // Drawing blends over what is already there, so these rows must be white first.
        painter.drawImage(rows.topLeft(), pixels, rows);
        partDone(parts);
    }
    return onWhite;
}

bool writePixels(const QString& path, const QImage& pixels, const std::atomic<bool>* stop,
                 const HandoverParts& parts) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const char* bytes = reinterpret_cast<const char*>(pixels.constBits());
    const qint64 size = pixels.sizeInBytes();
    const qint64 bytesAPart = std::max<qint64>(parts.bytes, 1);
    for (qint64 done = 0; done < size; done += bytesAPart) {
        // A stop leaves the bytes written so far in the file.
        if (stopAsked(stop)) return false;
        const qint64 part = std::min(bytesAPart, size - done);
        if (out.write(bytes + done, part) != part) return false;
        partDone(parts);
    }
    // Buffered bytes may still fail to reach the file, so the flush decides the result.
    return out.flush();
}

}  // namespace barcodes
