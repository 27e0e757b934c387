/*
 * Shrinks pictures in two ways. downscaleToFit and downscaleTo halve repeatedly while both sides
 * are at least twice the target, then let Qt's smooth scaling do the rest; averageDownTo instead
 * weighs each source pixel by the area it covers, in a single pass. Both ways spread rows over
 * threads through parallelFor, each slice writing only its own output rows. Colours are averaged
 * premultiplied wherever there is transparency: halvePicture reports that case with a null
 * picture, and halveTowards then converts and tries again.
 */
#include "imaging/PictureDownscale.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "imaging/Parallel.h"

namespace {

// The mean of two pixels, each 8-bit channel on its own, rounded up (as SSE2's pavgb).
inline quint32 mean2(quint32 a, quint32 b) {
    // a + b equals 2 * (a | b) - (a ^ b), so taking off half the difference bits gives the mean
    // rounded up. The mask clears each byte's lowest bit, which the shift would otherwise push
    // into the byte below. For 3 and 6: 7 - (4 >> 1) = 5.
    return (a | b) - (((a ^ b) & 0xFEFEFEFEu) >> 1);
}

// Halves output pixels [0, w) of one row pair; returns how many it did, 4 at a time.
int halveRowFast(const quint32* r0, const quint32* r1, quint32* out, int w, quint32& alphaAnd) {
    int x = 0;
#if defined(__SSE2__)
    __m128i all = _mm_set1_epi32(-1);
    for (; x + 4 <= w; x += 4) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * x));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 2 * x + 4));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * x));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 2 * x + 4));
        // The AND of every source pixel keeps 0xFF in its alpha byte only if all of them are
        // opaque.
        all = _mm_and_si128(all, _mm_and_si128(_mm_and_si128(a0, a1), _mm_and_si128(b0, b1)));
        const __m128 v0 = _mm_castsi128_ps(_mm_avg_epu8(a0, b0));  // columns 0..3, rows averaged
        const __m128 v1 = _mm_castsi128_ps(_mm_avg_epu8(a1, b1));  // columns 4..7
        // The casts to float only relabel the bits so that the shuffle can pick whole pixels:
        // columns 0, 2, 4, 6 here and 1, 3, 5, 7 below, which makes each output pixel the mean of
        // two neighbours.
        const __m128i even = _mm_castps_si128(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_avg_epu8(even, odd));
    }
    alignas(16) quint32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all);
    alphaAnd &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#else
    Q_UNUSED(r0);
    Q_UNUSED(r1);
    Q_UNUSED(out);
    Q_UNUSED(w);
    Q_UNUSED(alphaAnd);
#endif
    // The caller's plain loop goes on from here; without SSE2 this is 0 and that loop does the
    // whole row.
    return x;
}

}  // namespace

// Expects 32-bit pixels, since rows are read as quint32. Opaque Format_ARGB32 comes back as
// Format_RGB32, other formats keep theirs. Null means either see-through pixels in Format_ARGB32
// or no memory for the output.
QImage halvePicture(const QImage& picture) {
    const QImage::Format format = picture.format();
    // An odd last column or row is dropped: 5 x 3 becomes 2 x 1.
    const int w = picture.width() / 2, h = picture.height() / 2;
    if (w < 1 || h < 1) return picture;
    const bool straight = format == QImage::Format_ARGB32;
    const QImage::Format outFormat = straight ? QImage::Format_RGB32 : format;
    QImage out(w, h, outFormat);
    if (out.isNull()) return QImage();
    // Row addresses are taken here: scanLine() on the output from several threads would race.
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    std::atomic<bool> opaque{true};
    const auto halveBand = [&](int first, int last) {
        quint32 alphaAnd = 0xFFFFFFFFu;
        for (int y = first; y < last; ++y) {
            const auto* r0 = reinterpret_cast<const quint32*>(picture.constScanLine(2 * y));
            const auto* r1 = reinterpret_cast<const quint32*>(picture.constScanLine(2 * y + 1));
            auto* o = reinterpret_cast<quint32*>(outBits + y * outStride);
            for (int x = halveRowFast(r0, r1, o, w, alphaAnd); x < w; ++x) {
                const quint32 a = r0[2 * x], b = r0[2 * x + 1], c = r1[2 * x], d = r1[2 * x + 1];
                alphaAnd &= a & b & c & d;
                // Rows first, then columns, as in halveRowFast. Rounding up twice makes the order
                // matter: a = 1, b = 1, c = 2, d = 0 gives 2 this way and 1 the other, so the
                // row's tail would differ from its vectorised part.
                o[x] = mean2(mean2(a, c), mean2(b, d));
            }
        }
        // Bands only ever clear the flag, so their order does not matter; it is read after
        // parallelFor has joined its threads.
        if ((alphaAnd >> 24) != 0xFFu) opaque = false;
    };
    imaging::parallelFor(h, halveBand, 64);
    // Straight (non-premultiplied) colours of see-through pixels must not be averaged.
    if (straight && !opaque) return QImage();
    return out;
}

namespace {

// Halves `picture` while both its sides are at least twice those of `target`;
// premultiplied where it has transparency.
QImage halveTowards(const QImage& picture, QSize target) {
    QImage work = picture;
    const QImage::Format f = work.format();
    // halvePicture can only read 32-bit pixels, so other formats are converted first.
    if (f != QImage::Format_ARGB32 && f != QImage::Format_RGB32 &&
        f != QImage::Format_ARGB32_Premultiplied) {
        work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // 5000 x 3000 towards 1000 x 1000 is halved once, to 2500 x 1500, as 1500 is below 2000.
    // Halving never goes below the target. The target's sides must be at least 1, which both
    // callers check: with 0 the condition would stay true forever.
    while (work.width() >= 2 * target.width() && work.height() >= 2 * target.height()) {
        QImage half = halvePicture(work);
        if (half.isNull()) {  // transparency: average premultiplied colours
            work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            half = halvePicture(work);
        }
        // If the second attempt gave null too, the sides are now 0, which ends the loop and hands
        // the null picture to the caller.
        work = half;
    }
    // Reached when no halving took place, so transparency has not been looked for; premultiplying
    // keeps the scaling that follows from mixing in the colours of see-through pixels.
    if (work.format() == QImage::Format_ARGB32)
        work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return work;
}

}  // namespace

QImage downscaleToFit(const QImage& picture, QSize limit) {
    if (picture.isNull() || limit.isEmpty() ||
        (picture.width() <= limit.width() && picture.height() <= limit.height())) {
        return picture;
    }
    const QImage work = halveTowards(picture, limit);
    // True when halving landed exactly on the limit, or when it failed and the picture is null.
    if (work.width() <= limit.width() && work.height() <= limit.height()) return work;
    return work.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Meets the size exactly, even if that changes the proportions. A size larger than the picture is
// met as well: nothing is halved and Qt enlarges it.
QImage downscaleTo(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty() || picture.size() == size) return picture;
    const QImage work = halveTowards(picture, size);
    if (work.size() == size) return work;
    return work.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

// The source pixels [first, last] that one result pixel covers along a side,
// with the share of the first and the last (1 inside).
struct Span {
    int first = 0, last = 0;
    float firstShare = 1, lastShare = 1;
};

// Cuts `from` source pixels into `to` equal stretches. For 5 to 2 the step is 2.5: the first span
// is pixels 0 to 2 with a last share of 0.5, the second is 2 to 4 with a first share of 0.5, so
// pixel 2 is split between them.
std::vector<Span> spansAlong(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        // Capped at `from`, as a product rounded upwards would otherwise make the last span reach
        // one pixel past the row.
        const double begin = i * step, end = std::min<double>(from, (i + 1) * step);
        Span& s = spans[size_t(i)];
        s.first = int(begin);
        s.last = std::max(s.first, int(std::ceil(end)) - 1);
        s.firstShare = float(std::min<double>(s.first + 1, end) - begin);
        // A span within one pixel has a single share; addRow and averageDownTo then use firstShare
        // and count the pixel once.
        s.lastShare = s.last == s.first ? s.firstShare : float(end - s.last);
    }
    return spans;
}

using Sum = std::array<float, 4>;  // premultiplied blue, green, red, alpha

inline void addPixel(Sum& sum, QRgb p, float share, bool straight) {
    if (straight && qAlpha(p) != 255) p = qPremultiply(p);
    sum[0] += share * float(qBlue(p));
    sum[1] += share * float(qGreen(p));
    sum[2] += share * float(qRed(p));
    sum[3] += share * float(qAlpha(p));
}

// One source row's part in a result row: `sums` gains `share` of each span.
void addRow(const QRgb* row, const std::vector<Span>& columns, float share, bool straight,
            std::vector<Sum>& sums) {
    for (size_t x = 0; x < columns.size(); ++x) {
        const Span& c = columns[x];
        // The row is summed with its column shares first and scaled by the row's share at the end,
        // so a corner pixel weighs the product of both.
        Sum whole{};
        for (int i = c.first + 1; i < c.last; ++i) addPixel(whole, row[i], 1, straight);
        addPixel(whole, row[c.first], c.firstShare, straight);
        if (c.last != c.first) addPixel(whole, row[c.last], c.lastShare, straight);
        for (int k = 0; k < 4; ++k) sums[x][size_t(k)] += share * whole[size_t(k)];
    }
}

}  // namespace

// An empty size gives a null picture here, whereas downscaleTo returns its input.
QImage averageDownTo(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty()) return QImage();
    QImage source = picture;
    const QImage::Format f = source.format();
    if (f != QImage::Format_ARGB32 && f != QImage::Format_RGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool straight = source.format() == QImage::Format_ARGB32;
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return QImage();
    const std::vector<Span> columns = spansAlong(source.width(), size.width());
    const std::vector<Span> rows = spansAlong(source.height(), size.height());
    // The sum of all weights behind one result pixel: 5 x 4 down to 2 x 2 gives 2.5 * 2 = 5.
    const float area =
        float(double(source.width()) / size.width() * double(source.height()) / size.height());
    const uchar* const in = source.constBits();
    const qsizetype inStride = source.bytesPerLine();
    uchar* const outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    imaging::parallelFor(
        size.height(),
        [&](int y0, int y1) {
            // One buffer for each slice, cleared for every result row, so threads share no sums.
            std::vector<Sum> sums(columns.size());
            for (int y = y0; y < y1; ++y) {
                std::fill(sums.begin(), sums.end(), Sum{});
                const Span& r = rows[size_t(y)];
                for (int sy = r.first; sy <= r.last; ++sy) {
                    // The first row is tested first, so a span of a single row takes firstShare.
                    const float share =
                        sy == r.first ? r.firstShare : (sy == r.last ? r.lastShare : 1.0f);
                    addRow(reinterpret_cast<const QRgb*>(in + sy * inStride), columns, share,
                           straight, sums);
                }
                auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
                for (size_t x = 0; x < sums.size(); ++x) {
                    // In the order of Sum: blue, green, red, alpha. Adding 0.5 before the cast
                    // rounds to the nearest level.
                    int v[4];
                    for (int k = 0; k < 4; ++k)
                        v[k] = std::clamp(int(sums[x][size_t(k)] / area + 0.5f), 0, 255);
                    // Rounding may lift a channel past its opacity.
                    o[x] = qRgba(std::min(v[2], v[3]), std::min(v[1], v[3]), std::min(v[0], v[3]),
                                 v[3]);
                }
            }
        },
        1);
    return out;
}
