/*
 * Turns a picture by any angle with quarter turns and three shears done in place. The picture,
 * after its quarter turns, is widened to 16-bit samples on a background border; rows, then
 * columns, then rows again are shifted by amounts that grow with their distance from the middle.
 * The same shears applied to the four corners give the box that is cut out and narrowed to 8 bits.
 * The shears share one buffer, so each must finish before the next starts, and each works on the
 * span the one before it has filled.
 */
#include "imaging/ShearRotation.h"

#include <QTransform>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "imaging/MagickSafety.h"
#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"

namespace imaging {

namespace {

// The full sample value, which also stands for a whole place when a fraction of a shift is kept as
// a weight.
constexpr double kMax = 65535.0;

// One working pixel: red, green, blue in 16 bits (v * 257 for an 8-bit v).
struct Sample {
    uint16_t r, g, b;
};

Sample toSample(QRgb c) {
    return {uint16_t(qRed(c) * 257), uint16_t(qGreen(c) * 257), uint16_t(qBlue(c) * 257)};
}
// Rounds to the nearest byte and undoes toSample exactly: 65535 gives 65663 / 257 = 255.
uint32_t toByte(uint16_t v) {
    return (uint32_t(v) + 128u) / 257u;
}
// The limits are tested before the cast, since converting a double outside the range of uint16_t
// is undefined.
uint16_t roundToSample(double v) {
    if (v <= 0) return 0;
    if (v >= kMax) return 65535;
    return uint16_t(v + 0.5);
}
// `from` weighed by 1 - weight/kMax, `to` by weight/kMax, rounded.
Sample blend(const Sample& from, const Sample& to, double weight) {
    // A weight of a quarter of kMax between 1000 and 2000 gives 1250.
    const double keep = kMax - weight;
    return {roundToSample((from.r * keep + to.r * weight) / kMax),
            roundToSample((from.g * keep + to.g * weight) / kMax),
            roundToSample((from.b * keep + to.b * weight) / kMax)};
}

// One row or column of the working image: `size` samples `stride` apart.
class Line {
public:
    // A view that owns nothing: the samples must outlive it, and indexes are not checked. Even a
    // const Line lets its samples be written.
    Line(Sample* first, ptrdiff_t stride, long size)
        : first_(first), stride_(stride), size_(size) {}
    Sample& operator[](long i) const { return first_[i * stride_]; }
    long size() const { return size_; }

private:
    Sample* first_;
    ptrdiff_t stride_;
    long size_;
};

// Shifts the `length` samples from `start` on by `displacement` (positive:
// towards the line's end), blending neighbours for the fraction; the places
// left behind take the background. Samples outside the shifted span and
// beyond its reach keep what they hold.
void shearLine(const Line& line, long start, long length, double displacement,
               const Sample& background) {
    if (displacement == 0.0) return;
    const bool forward = displacement > 0.0;
    const double distance = std::fabs(displacement);
    long step = long(std::floor(distance));
    // The fraction of a place left after the whole steps, scaled to 0..kMax.
    const double weight = kMax * (distance - double(step));
    const long size = line.size();
    if (weight == 0.0) {  // a whole number of places: a plain move
        if (!forward) {
            // Samples that would land before place 0 are passed over: with start 2 and step 5,
            // skip is 3, so the sample at 5 goes to 0. Copying upwards matters because source and
            // target overlap; each sample is read before it is overwritten.
            const long skip = step > start ? step - start : 0;
            long to = start + skip - step;
            for (long from = start + skip; from < start + length; ++from) line[to++] = line[from];
            for (long i = 0; i < step; ++i) line[to++] = background;
        } else {
            // `after` is the free room behind the span; samples that would not fit there are
            // dropped. This move runs downwards from the far end, again to read each sample before
            // it is overwritten.
            const long after = size - length - start;
            const long skip = step > after ? step - after : 0;
            long from = start + length - skip, to = from + step;
            for (long i = 0; i < length - skip; ++i) line[--to] = line[--from];
            for (long i = 0; i < step; ++i) line[--to] = background;
        }
        return;
    }
    // A fractional shift touches one place more than the whole steps, so step is now the distance
    // rounded up. Moving by -2.25 gives step 3: a sample leaves a quarter of itself 3 places back
    // and three quarters 2 places back.
    ++step;
    Sample previous = background;
    if (!forward) {
        long from = start, to = start - step;
        for (long i = 0; i < length; ++i) {
            if (start + i < step) {  // would land before the line's start
                previous = line[++from];
                ++to;
                continue;
            }
            line[to] = blend(previous, line[from], weight);
            ++to;
            // Kept as a copy, because with step 1 the next write lands on the very place this
            // sample came from.
            previous = line[from++];
        }
        line[to] = blend(previous, background, weight);
        ++to;
        for (long i = 0; i < step - 1; ++i) line[to++] = background;
    } else {
        // Works from the far end down. With start 10, length 5 and a shift of 2.25, places 17 to
        // 13 are written here, 12 takes the first sample blended with background, and 11 and 10
        // become plain background.
        long from = start + length, to = from + step;
        for (long i = 0; i < length; ++i) {
            --from;
            --to;
            if (start + length + step - i > size) continue;  // would land past the end
            line[to] = blend(previous, line[from], weight);
            previous = line[from];
        }
        --to;
        line[to] = blend(previous, background, weight);
        for (long i = 0; i < step - 1; ++i) line[--to] = background;
    }
}

// The working image: the picture on a background border wide enough for
// all three shears.
struct Canvas {
    // Samples lie row after row without padding, so a row has stride 1 and a column has stride
    // `width`.
    long width = 0, height = 0;
    std::unique_ptr<Sample[]> samples;
    Line row(long y) const { return Line(samples.get() + y * width, 1, width); }
    Line column(long x) const { return Line(samples.get() + x, width, height); }
};

// Shears `count` rows (or columns) from `first` on; line i of them moves by
// factor * (i - count / 2).
void shearLines(const Canvas& canvas, bool rows, double factor, long start, long length, long first,
                long count, const Sample& background) {
    parallelFor(
        int(count),
        [&](int begin, int end) {
            for (long i = begin; i < end; ++i) {
                const Line line = rows ? canvas.row(first + i) : canvas.column(first + i);
                shearLine(line, start, length, factor * (double(i) - double(count) / 2.0),
                          background);
            }
        },
        rows ? 16 : 4);
}

}  // namespace

QImage rotateByShears(const QImage& picture, double degrees, QRgb background) {
    // The angle as quarter turns and a rest within -45..45 degrees.
    double angle = degrees - 360.0 * int(degrees / 360.0);
    // The angle lies strictly between -360 and 360 here. -100 becomes 260, and the loop takes off
    // three quarter turns to leave -10; 350 takes four, which the remainder turns into none.
    if (angle < -45.0) angle += 360.0;
    int quarterTurns = 0;
    for (; angle > 45.0; ++quarterTurns) angle -= 90.0;
    quarterTurns %= 4;
    const QImage turned =
        quarterTurns == 0 ? picture : picture.transformed(QTransform().rotate(90.0 * quarterTurns));
    // Stops here also for a null picture, before its size is used.
    if (turned.isNull()) throw std::bad_alloc();

    const double radians = angle * M_PI / 180.0;
    // Shearing by -tan(a / 2) along x, sin(a) along y and -tan(a / 2) along x again equals a
    // rotation by a. For 30 degrees the factors are about -0.268, 0.5 and -0.268.
    const double shearX = -std::tan(radians / 2.0);
    const double shearY = std::sin(radians);
    if (shearX == 0.0 || shearY == 0.0) return asArgb32(turned);

    const long width = turned.width(), height = turned.height();
    // Each size builds on the one before: 400 x 300 at 30 degrees widens to 480, grows to a height
    // of 540, then widens to 625. The 2 added below leaves spare room for blended edges, giving
    // offsets of 114 and 121 and a working image of 628 x 542.
    const long shear1Width = long(std::floor(std::fabs(height * shearX) + width + 0.5));
    const long shear2Height = long(std::floor(std::fabs(shear1Width * shearY) + height + 0.5));
    const long shear3Width = long(std::floor(std::fabs(shear2Height * shearX) + shear1Width + 0.5));
    const long maxWidth = std::max(shear3Width, shear1Width) + 2;
    const long maxHeight = shear2Height + 2;
    const long xOffset = long(std::floor((maxWidth - width) / 2.0 + 0.5));
    const long yOffset = long(std::floor((maxHeight - height) / 2.0 + 0.5));

    Canvas canvas;
    canvas.width = width + 2 * xOffset;
    canvas.height = height + 2 * yOffset;
    // The same ceiling GraphicsMagick keeps for its own images, checked before
    // the memory is taken.
    if (int64_t(canvas.width) * int64_t(canvas.height) > kMaxPicturePixels)
        throw std::runtime_error("The turned picture would be too large to make.");
    // The samples start out uninitialised; the pass below must write every one, border included,
    // before any shear reads them.
    canvas.samples.reset(new Sample[size_t(canvas.width) * size_t(canvas.height)]);
    const Sample back = toSample(background);
    const QImage source = asArgb32(turned);
    parallelFor(int(canvas.height), [&](int begin, int end) {
        for (long y = begin; y < end; ++y) {
            Sample* out = canvas.samples.get() + y * canvas.width;
            const long sourceY = y - yOffset;
            if (sourceY < 0 || sourceY >= height) {
                std::fill(out, out + canvas.width, back);
                continue;
            }
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(int(sourceY)));
            std::fill(out, out + xOffset, back);
            for (long x = 0; x < width; ++x) out[xOffset + x] = toSample(in[x]);
            std::fill(out + xOffset + width, out + canvas.width, back);
        }
    });

    // Centres the first shear's wider result: (628 - 480) / 2 = 74 in the example above.
    const long columnStart = (canvas.width - shear1Width) / 2;
    shearLines(canvas, true, shearX, xOffset, width, yOffset, height, back);
    shearLines(canvas, false, shearY, yOffset, height, columnStart, shear1Width, back);
    shearLines(canvas, true, shearX, columnStart, shear1Width, (canvas.height - shear2Height) / 2,
               shear2Height, back);

    // The box of the turned picture within the working image.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    const double corners[4][2] = {{-width / 2.0, -height / 2.0},
                                  {width / 2.0, -height / 2.0},
                                  {-width / 2.0, height / 2.0},
                                  {width / 2.0, height / 2.0}};
    // The corners are taken about the picture's centre and sheared in the same order as the
    // pixels, then moved to the centre of the working image.
    for (int i = 0; i < 4; ++i) {
        double x = corners[i][0], y = corners[i][1];
        x += shearX * y;
        y += shearY * x;
        x += shearX * y;
        x += canvas.width / 2.0;
        y += canvas.height / 2.0;
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y > maxY) maxY = y;
    }
    // Sizes round to the nearest whole number; the origin does too, with halves going down. In the
    // example the box is 496 x 460 at (66, 41).
    const long boxWidth = long(std::floor(maxX - minX + 0.5));
    const long boxHeight = long(std::floor(maxY - minY + 0.5));
    const long boxX = long(std::ceil(minX - 0.5));
    const long boxY = long(std::ceil(minY - 0.5));

    QImage result = newPicture(QSize(int(boxWidth), int(boxHeight)));
    uchar* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    parallelFor(int(boxHeight), [&](int begin, int end) {
        for (long y = begin; y < end; ++y) {
            auto* out = reinterpret_cast<QRgb*>(bits + y * stride);
            const long canvasY = boxY + y;
            for (long x = 0; x < boxWidth; ++x) {
                const long canvasX = boxX + x;
                // The box is rounded separately from the working image, so a place outside it
                // takes the background instead of reading beyond the samples.
                const bool inside = canvasX >= 0 && canvasX < canvas.width && canvasY >= 0 &&
                                    canvasY < canvas.height;
                const Sample s =
                    inside ? canvas.samples[size_t(canvasY * canvas.width + canvasX)] : back;
                out[x] = qRgba(int(toByte(s.r)), int(toByte(s.g)), int(toByte(s.b)), 255);
            }
        }
    });
    return result;
}

}  // namespace imaging
