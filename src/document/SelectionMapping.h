#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "canvas/ViewMapping.h"

// The picture pixels a view selection covers, for Crop To Selection and Copy
// Selection. The origin is raised to 0 without shortening the size (a drag past
// the canvas's left or top edge still counts its full length); only the
// picture's right and bottom edges shorten it. No rectangle when less than one
// pixel in either direction is left (a click without a drag, a backwards
// selection, one beyond the picture).
inline std::optional<QRect> selectionPictureRect(const QRectF& selection, const ViewMapping& view,
                                                 QSize picture) {
    if (!view.valid() || picture.isEmpty()) return std::nullopt;
    const int64_t x = std::max<int64_t>(0, view.column(selection.left()));
    const int64_t y = std::max<int64_t>(0, view.row(selection.top()));
    const int64_t w = std::min<int64_t>(view.length(selection.width()), picture.width() - x);
    const int64_t h = std::min<int64_t>(view.length(selection.height()), picture.height() - y);
    if (w < 1 || h < 1) return std::nullopt;
    return QRect(int(x), int(y), int(w), int(h));
}

// Where Paste Into Selection draws a pasted picture of `pasted` size: the
// selection's box in picture pixels (not clamped to the picture), with the pasted
// picture fitted inside keeping its proportions and centred along the other
// direction. Empty when nothing would be drawn.
inline QRect pasteTargetRect(const QRectF& selection, const ViewMapping& view, QSize pasted) {
    if (!view.valid() || pasted.isEmpty()) return QRect();
    const int64_t bx = view.column(selection.left());
    const int64_t by = view.row(selection.top());
    const int64_t bw = view.length(selection.width());
    const int64_t bh = view.length(selection.height());
    if (bw < 1 || bh < 1) return QRect();
    const double ratio = double(pasted.width()) / pasted.height();
    int64_t dx = 0, dy = 0, dw = 0, dh = 0;
    if (ratio > double(bw) / double(bh)) {
        dw = bw;
        dh = ViewMapping::truncated(bw / ratio);
        dy = ViewMapping::truncated((bh - dh) * 0.5);
    } else {  // ties take the full box height
        dh = bh;
        dw = ViewMapping::truncated(ratio * bh);
        dx = ViewMapping::truncated((bw - dw) * 0.5);
    }
    if (dw < 1 || dh < 1) return QRect();
    // Selections are canvas-sized, so the box fits an int unless the view state is absurd.
    static constexpr int64_t kMax = std::numeric_limits<int>::max() / 2;
    const auto fit = [](int64_t v) { return int(std::clamp<int64_t>(v, -kMax, kMax)); };
    return QRect(fit(bx + dx), fit(by + dy), fit(dw), fit(dh));
}
