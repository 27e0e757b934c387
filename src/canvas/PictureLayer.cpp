#include "canvas/PictureLayer.h"

#include <QPainter>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "imaging/PictureDownscale.h"
#include "imaging/PixelAccess.h"

const QImage& PictureLayer::paintImage(const QImage& picture) {
    if (picture.cacheKey() == key_ && !levels_.empty()) return levels_[0];
    key_ = picture.cacheKey();
    source_ = picture;
    levels_.clear();
    scaled_ = QImage();
    QImage paint;
    switch (picture.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied:
            paint = picture;
            break;
        case QImage::Format_ARGB32:
            // An opaque picture has the same bits as RGB32, which paints as a plain
            // copy: share the pixels instead of converting them.
            if (!imaging::hasTransparency(picture)) {
                paint = QImage(picture.constBits(), picture.width(), picture.height(),
                               picture.bytesPerLine(), QImage::Format_RGB32);
            } else {
                paint = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            break;
        default:
            paint = picture.convertToFormat(picture.hasAlphaChannel()
                                                ? QImage::Format_ARGB32_Premultiplied
                                                : QImage::Format_RGB32);
    }
    levels_.push_back(paint);
    return levels_[0];
}

const QImage& PictureLayer::level(int k) {
    while (int(levels_.size()) <= k) levels_.push_back(halvePicture(levels_.back()));
    return levels_[size_t(k)];
}

const QImage& PictureLayer::scaledImage(const QImage& picture, double zoom, QSize zoomedSize,
                                        const QRect& needed) {
    const QImage& full = paintImage(picture);
    if (!scaled_.isNull() && scaledZoom_ == zoom && scaledRect_.contains(needed)) return scaled_;

    // A zoomed picture up to a few screens is scaled whole, so scrolling never
    // rescales; a larger one only around what is needed, a screen's worth of margin
    // on every side.
    const QRect whole(QPoint(), zoomedSize);
    constexpr qint64 kWholeLimit = 4'000'000;
    QRect region = whole;
    if (qint64(zoomedSize.width()) * zoomedSize.height() > kWholeLimit) {
        const int mx = std::max(256, needed.width());
        const int my = std::max(256, needed.height());
        region = needed.adjusted(-mx, -my, mx, my) & whole;
    }

    // Scale from the smallest halving still at least as large as the zoomed
    // picture: the halvings average every pixel, the last step is at most 2:1.
    int k = 0;
    while ((full.width() >> (k + 1)) >= zoomedSize.width() &&
           (full.height() >> (k + 1)) >= zoomedSize.height() && (full.width() >> (k + 1)) > 0 &&
           (full.height() >> (k + 1)) > 0)
        ++k;
    const QImage& from = level(k);
    const QImage::Format format =
        from.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    scaled_ = QImage(region.size(), format);
    scaledRect_ = region;
    scaledZoom_ = zoom;
    if (scaled_.isNull() || from.isNull()) return scaled_;  // out of memory: draw nothing
    scaled_.fill(Qt::transparent);
    {
        QPainter painter(&scaled_);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, from.size() != zoomedSize);
        painter.translate(-region.topLeft());
        painter.scale(double(zoomedSize.width()) / from.width(),
                      double(zoomedSize.height()) / from.height());
        painter.drawImage(QPoint(0, 0), from);
    }
    return scaled_;
}

// Each view pixel shows the picture pixel that the view mapping puts under it; rows
// that repeat a picture row are copied whole.
const QImage& PictureLayer::magnified(const QImage& picture, const ViewMapping& mapping,
                                      const QRect& visible) {
    const QImage& full = paintImage(picture);
    constexpr int kBlock = 4;
    if (magnified_.format() != full.format() || magnified_.width() < visible.width() + kBlock ||
        magnified_.height() < visible.height()) {
        magnified_ =
            QImage(QSize(visible.width() + kBlock, visible.height()).expandedTo(magnified_.size()),
                   full.format());
    }
    if (magnified_.isNull() || full.isNull()) return magnified_;  // out of memory: draw nothing
    const double z = mapping.zoom;
    const int64_t lastX = full.width() - 1;
    const int64_t lastY = full.height() - 1;
    // Runs of view columns that show the same picture column.
    runs_.clear();
    for (int x = 0; x < visible.width(); ++x) {
        const auto px = int64_t(std::floor(double(visible.left() + x + mapping.scrollX) / z));
        const int column = int(std::clamp<int64_t>(px, 0, lastX));
        if (!runs_.empty() && runs_.back().column == column) {
            ++runs_.back().length;
        } else {
            runs_.push_back({column, 1});
        }
    }
    const size_t rowBytes = size_t(visible.width()) * 4;
    int64_t previous = -1;
    uchar* bits = magnified_.bits();
    const qsizetype stride = magnified_.bytesPerLine();
    for (int y = 0; y < visible.height(); ++y) {
        const auto py = std::clamp<int64_t>(
            int64_t(std::floor(double(visible.top() + y + mapping.scrollY) / z)), 0, lastY);
        auto* out = reinterpret_cast<uint32_t*>(bits + y * stride);
        if (py == previous) {
            std::memcpy(out, bits + (y - 1) * stride, rowBytes);
            continue;
        }
        const auto* in = reinterpret_cast<const uint32_t*>(full.constScanLine(int(py)));
        for (const Run& run : runs_) {
            const int length = run.length;  // a local: the stores below could alias it
            const uint32_t value = in[run.column];
            // Four at once whatever the run (the rows have room for the overshoot,
            // and the next run writes over it), then the rest of a longer run.
            for (int i = 0; i < kBlock; ++i) out[i] = value;
            for (int i = kBlock; i < length; ++i) out[i] = value;
            out += length;
        }
        previous = py;
    }
    return magnified_;
}

void PictureLayer::draw(QPainter& painter, const QImage& picture, const ViewMapping& mapping,
                        const QRect& area) {
    if (picture.isNull()) return;
    const QRect placed = mapping.pictureRect(picture.size());
    const QRect visible = placed & area;
    if (visible.isEmpty()) return;
    // Every path ends in a one-to-one copy, the quickest thing a painter draws.
    if (mapping.zoom < 1.0) {
        const QRect needed = visible.translated(-placed.topLeft());
        const QImage& scaled = scaledImage(picture, mapping.zoom, placed.size(), needed);
        painter.drawImage(visible.topLeft(), scaled, needed.translated(-scaledOrigin()));
    } else if (mapping.zoom == 1.0) {
        painter.drawImage(visible.topLeft(), paintImage(picture),
                          visible.translated(int(mapping.scrollX), int(mapping.scrollY)));
    } else {
        painter.drawImage(visible.topLeft(), magnified(picture, mapping, visible),
                          QRect(QPoint(), visible.size()));
    }
}
