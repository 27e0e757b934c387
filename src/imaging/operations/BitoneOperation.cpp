// Bitone in our own pixel code, with the pixels GraphicsMagick made of it: the
// Rec. 601 grey normalized in its 16-bit levels, then its threshold (a level
// at or below the threshold is black) or its adaptive threshold followed by a
// negation. Alpha is normalized alike and, in the adaptive mode, thresholded
// against its own neighbourhood's mean. The grey is worked out pixel by pixel
// wherever it is read, never kept as a picture.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "imaging/NormalizeLevels.h"
#include "imaging/PixelAccess.h"
#include "imaging/operations/Bitone.h"
#include "imaging/operations/ParameterCheck.h"

namespace imaging::operations {

namespace {

constexpr QRgb kRgb = 0x00FFFFFFu;

// Each grey level's normalized 16-bit sample, and the alpha it ends with.
struct GreyLevels {
    std::array<uint32_t, 256> level{};    // indexed by the grey level
    std::array<uint32_t, 256> opacity{};  // 16-bit opacity, by alpha
    std::array<QRgb, 256> alpha{};        // the normalized alpha byte in place
    bool transparent = false;
};

GreyLevels levelsOf(const QImage& argb) {
    const NormalizeCurves curves = normalizeGreyCurves(argb);
    GreyLevels l;
    for (uint32_t v = 0; v < 256; ++v) {
        // Red, green and blue are equal and are stretched alike.
        l.level[v] = curves.red[v];
        l.opacity[v] = 65535 - curves.alpha[v];
        l.alpha[v] = levelOf16(curves.alpha[v]) << 24;
    }
    l.transparent = curves.transparent;
    return l;
}

QImage basicThreshold(const QImage& argb, uint32_t threshold) {
    const GreyLevels l = levelsOf(argb);
    std::array<QRgb, 256> colour;
    for (uint32_t v = 0; v < 256; ++v) colour[v] = l.level[v] <= threshold * 257 ? 0 : kRgb;
    return mapRows(argb, [&](int, const QRgb* in, QRgb* out, int w) {
        for (int x = 0; x < w; ++x) out[x] = l.alpha[in[x] >> 24] | colour[greyLevel(in[x])];
    });
}

// Sums of a 16-bit quantity over a width x height neighbourhood, pixels beyond
// the edges repeating the edge, the neighbourhood reaching (size - 1) / 2 back
// and size / 2 ahead (GraphicsMagick's placement for even sizes).
class WindowSums {
public:
    WindowSums(int pictureWidth, int width, int height, int top)
        : w_(pictureWidth),
          back_((width - 1) / 2),
          columns_(size_t(pictureWidth), 0),
          padded_(size_t(pictureWidth + width - 1), 0),
          height_(height),
          top_(top) {}

    // Starts the column sums for output row y of a picture `rows` high;
    // sample(x, y) gives the quantity.
    template <class Sample>
    void start(int y, int rows, Sample sample) {
        std::fill(columns_.begin(), columns_.end(), 0);
        for (int dy = -top_; dy < height_ - top_; ++dy)
            addRow(std::clamp(y + dy, 0, rows - 1), 1, sample);
    }

    // Moves the column sums from output row y to y + 1.
    template <class Sample>
    void advance(int y, int rows, Sample sample) {
        addRow(std::clamp(y - top_, 0, rows - 1), -1, sample);
        addRow(std::clamp(y + height_ - top_, 0, rows - 1), 1, sample);
    }

    // The neighbourhood sums of the current row, one per column, through
    // use(x, sum).
    template <class Use>
    void eachSum(int width, Use use) {
        for (int j = 0; j < int(padded_.size()); ++j)
            padded_[size_t(j)] = columns_[size_t(std::clamp(j - back_, 0, w_ - 1))];
        uint64_t sum = 0;
        for (int j = 0; j < width; ++j) sum += padded_[size_t(j)];
        for (int x = 0;; ++x) {
            use(x, sum);
            if (x + 1 == w_) break;
            sum += padded_[size_t(x + width)];
            sum -= padded_[size_t(x)];
        }
    }

private:
    template <class Sample>
    void addRow(int y, int sign, Sample sample) {
        for (int x = 0; x < w_; ++x)
            columns_[size_t(x)] += uint64_t(int64_t(sign) * int64_t(sample(x, y)));
    }

    int w_, back_;
    std::vector<uint64_t> columns_, padded_;
    int height_, top_;
};

QImage adaptiveThreshold(const QImage& argb, int width, int height, uint32_t offset) {
    const int w = argb.width(), h = argb.height();
    requireNeighbourhoodFits(w, h, width, height);
    const GreyLevels l = levelsOf(argb);
    const uint64_t area = uint64_t(width) * uint64_t(height);
    const uint64_t offset16 = uint64_t(offset) * 257;
    // At or below the mean plus the offset is white (after the negation).
    const auto bright = [&](uint64_t value, uint64_t sum) {
        return value <= std::min<uint64_t>(65535, sum / area + offset16);
    };
    const uchar* inBits = argb.constBits();
    const qsizetype inStride = argb.bytesPerLine();
    const auto level = [&](int x, int y) {
        return l.level[greyLevel(rowOf(inBits, inStride, y)[x])];
    };
    const auto opacity = [&](int x, int y) {
        return l.opacity[rowOf(inBits, inStride, y)[x] >> 24];
    };

    QImage out = newPicture(argb.size());
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const int top = (height - 1) / 2;
    parallelFor(
        h,
        [&](int y0, int y1) {
            WindowSums levels(w, width, height, top), opacities(w, width, height, top);
            levels.start(y0, h, level);
            if (l.transparent) opacities.start(y0, h, opacity);
            for (int y = y0; y < y1; ++y) {
                const QRgb* in = rowOf(inBits, inStride, y);
                QRgb* row = rowOf(outBits, outStride, y);
                levels.eachSum(width, [&](int x, uint64_t sum) {
                    row[x] = bright(l.level[greyLevel(in[x])], sum) ? kRgb : 0;
                });
                if (l.transparent) {
                    opacities.eachSum(width, [&](int x, uint64_t sum) {
                        row[x] |= bright(l.opacity[in[x] >> 24], sum) ? 0xFF000000u : 0;
                    });
                } else {
                    for (int x = 0; x < w; ++x) row[x] |= l.alpha[in[x] >> 24];
                }
                // A neighbourhood one pixel wide never reaches the first
                // column: it keeps its normalized level, negated.
                if (width == 1) {
                    const uint32_t v = levelOf16(65535 - l.level[greyLevel(in[0])]);
                    row[0] = l.alpha[in[0] >> 24] | (v << 16) | (v << 8) | v;
                }
                if (y + 1 < y1) {
                    levels.advance(y, h, level);
                    if (l.transparent) opacities.advance(y, h, opacity);
                }
            }
        },
        std::max(rowsPerThread(w), 4 * height));
    return out;
}

}  // namespace

QImage apply(const QImage& picture, const Bitone& params) {
    if (params.BitoneBasic) {  // adaptive threshold
        require(params.AdaptiveThresholdWidth >= 1 && params.AdaptiveThresholdHeight >= 1 &&
                    params.AdaptiveThresholdWidth <= 1000 && params.AdaptiveThresholdHeight <= 1000,
                "The neighbourhood of the adaptive threshold must be 1 to 1000 pixels wide and "
                "high.");
        require(withinLevels(params.AdaptiveThreshold),
                "The threshold offset must lie within 0 to 255.");
    } else {
        require(withinLevels(params.Threshhold), "The threshold must lie within 0 to 255.");
    }
    // Normalised in both modes, as the dialog's preview shows it.
    const QImage argb = asArgb32(picture);
    if (params.BitoneBasic)
        return adaptiveThreshold(argb, int(params.AdaptiveThresholdWidth),
                                 int(params.AdaptiveThresholdHeight),
                                 uint32_t(params.AdaptiveThreshold));
    return basicThreshold(argb, uint32_t(params.Threshhold));
}

}  // namespace imaging::operations
