#pragma once

#include <QImage>

// The prism screen effect: every channel is the pixel's own channel scaled by a
// wave over its position, red by sin(x / 15), green by cos(y / 20) and blue by
// sin(x * y / 100); the truncated product, reduced modulo 255, without its sign.
namespace imaging::prism {

// A new opaque picture after `passes` passes (each on the previous result);
// fewer than one pass gives an unchanged opaque copy.
QImage apply(const QImage& source, int passes = 1);

struct Params {
    int passes = 1;
};
inline QImage apply(const QImage& source, const Params& params) {
    return apply(source, params.passes);
}

}  // namespace imaging::prism
