#pragma once

#include <QImage>
#include <QRect>
#include <vector>

#include "canvas/ViewMapping.h"

class QPainter;

// Draws the current picture for the canvas, fast enough for a 24-megapixel photo:
// the picture is turned into the quickest format to paint once per picture (keyed
// on its cacheKey), zooms below 1 paint from a scaled copy of the picture (or, for
// a large one, of the part around the view) kept while the zoom stays and the view
// lies inside it, and only the part of the picture inside the area to repaint is
// drawn.
class PictureLayer {
public:
    // Draws `picture` through `mapping` wherever it meets `area` (view pixels).
    void draw(QPainter& painter, const QImage& picture, const ViewMapping& mapping,
              const QRect& area);

    // The picture in its paint format (shares the pixels when it can).
    const QImage& paintImage(const QImage& picture);
    // Zooms below 1: the zoomed picture (of `zoomedSize`) scaled down at least over
    // `needed` (zoomed-picture pixels), from the cache when it covers them. Its
    // top-left corner lies at scaledOrigin() in zoomed-picture pixels.
    const QImage& scaledImage(const QImage& picture, double zoom, QSize zoomedSize,
                              const QRect& needed);
    QPoint scaledOrigin() const { return scaledRect_.topLeft(); }

private:
    const QImage& level(int k);  // the paint image halved k times
    // The visible area at a zoom above 1, pixel blocks as the view mapping lays them.
    const QImage& magnified(const QImage& picture, const ViewMapping& mapping,
                            const QRect& visible);

    qint64 key_ = 0;
    QImage source_;               // keeps the picture's pixels alive while they are shared
    std::vector<QImage> levels_;  // levels_[0] the paint image, then halves
    QImage scaled_;
    QRect scaledRect_;  // the zoomed-picture pixels scaled_ holds
    double scaledZoom_ = 0;
    QImage magnified_;  // reused from paint to paint
    struct Run {
        int column;  // picture column
        int length;  // view columns showing it
    };
    std::vector<Run> runs_;
};
