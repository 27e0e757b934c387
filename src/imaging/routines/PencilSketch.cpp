#include "imaging/routines/PencilSketch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "imaging/PixelAccess.h"
#include "imaging/effects/GaussianKernel.h"

namespace imaging::pencil {

namespace {

using DodgeTable = std::array<uint8_t, 256 * 256>;  // [grey][blurred negative]

const DodgeTable& dodgeTable() {
    static const DodgeTable table = [] {
        DodgeTable t{};
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) t[g * 256 + b] = uint8_t(dodge(g, b));
        return t;
    }();
    return table;
}

using BlendTable = std::vector<uint8_t>;  // [drawing value][colour value]

BlendTable blendTable(double weight) {
    BlendTable t(256 * 256);
    const double keep = 1.0 - weight;
    for (int s = 0; s < 256; ++s) {
        const int base = std::max(30, s);
        const double factor = 255.0 / (256 - base);
        for (int c = 0; c < 256; ++c) {
            const int dodged = int(std::min(255.0, factor * c));
            const double out = base * keep + dodged * weight;
            // The mix overshoots for every weight above 1: clamp instead of
            // letting the value wrap into another colour.
            t[s * 256 + c] = uint8_t(clampChannel((long long)out));
        }
    }
    return t;
}

}  // namespace

namespace {

void greyRow(const QRgb* in, uint8_t* grey, int width) {
    for (int x = 0; x < width; ++x) grey[x] = uint8_t(greyLevel(in[x]));
}

// Gaussian blur of byte rows, the edge pixels repeated beyond the picture.
class RowBlur {
public:
    RowBlur(int width, int radius)
        : width_(width),
          radius_(radius),
          kernel_(effects::GaussianKernel::sampled(std::max(radius / 2.0, 0.5), radius, 8)),
          padded_(size_t(width) + 2 * radius),
          shifted_(size_t(kernel_.taps())) {
        for (size_t k = 0; k < shifted_.size(); ++k) shifted_[k] = padded_.data() + k;
    }

    int radius() const { return radius_; }
    int taps() const { return kernel_.taps(); }

    // One row blurred across; with `invert` the row is read as its negative.
    void across(const uint8_t* in, uint8_t* out, bool invert) {
        const int width = width_, radius = radius_;
        uint8_t* mid = padded_.data() + radius;
        if (invert) {
            for (int x = 0; x < width; ++x) mid[x] = uint8_t(255 - in[x]);
        } else {
            std::copy(in, in + width, mid);
        }
        std::fill(mid - radius, mid, mid[0]);
        std::fill(mid + width, mid + width + radius, mid[width - 1]);
        kernel_.weigh(shifted_.data(), out, size_t(width));
    }

    // One row blurred down from the taps() rows around it, top to bottom.
    void down(const uint8_t* const* rows, uint8_t* out) {
        kernel_.weigh(rows, out, size_t(width_));
    }

private:
    int width_, radius_;
    effects::GaussianKernel kernel_;  // 8-bit weights: 16-bit sums, twice the lanes
    std::vector<uint8_t> padded_;
    std::vector<const uint8_t*> shifted_;  // padded_ seen from each tap
};

// The drawing, row after row from `firstRow` down: only the rows the blur
// needs are kept (a ring of blurred negatives), never a whole plane.
class SketchRows {
public:
    SketchRows(const QImage& argb, int firstRow)
        : bits_(argb.constBits()),
          stride_(argb.bytesPerLine()),
          width_(argb.width()),
          height_(argb.height()),
          blur_(width_, blurRadiusFor(width_)),
          ring_(size_t(blur_.taps()) * width_),
          grey_(width_),
          blurred_(width_),
          rows_(blur_.taps()),
          next_(std::max(0, firstRow - blur_.radius())) {}

    // The drawing's values of row y; rows are asked for in order.
    void row(int y, uint8_t* out) {
        const int r = blur_.radius();
        while (next_ <= std::min(height_ - 1, y + r)) {
            greyRow(line(next_), grey_.data(), width_);
            blur_.across(grey_.data(), slot(next_), true);
            ++next_;
        }
        for (int k = 0; k < blur_.taps(); ++k)
            rows_[k] = slot(std::clamp(y + k - r, 0, height_ - 1));
        blur_.down(rows_.data(), blurred_.data());
        greyRow(line(y), grey_.data(), width_);
        const DodgeTable& table = dodgeTable();
        const uint8_t* grey = grey_.data();
        const uint8_t* blurred = blurred_.data();
        for (int x = 0, width = width_; x < width; ++x) out[x] = table[grey[x] * 256 + blurred[x]];
    }

private:
    const QRgb* line(int y) const { return rowOf(bits_, stride_, y); }
    uint8_t* slot(int y) { return ring_.data() + size_t(y % blur_.taps()) * width_; }

    const uchar* bits_;
    qsizetype stride_;
    int width_, height_;
    RowBlur blur_;
    std::vector<uint8_t> ring_, grey_, blurred_;
    std::vector<const uint8_t*> rows_;
    int next_;
};

}  // namespace

void greyPlane(const QImage& argb, uint8_t* grey) {
    for (int y = 0; y < argb.height(); ++y)
        greyRow(reinterpret_cast<const QRgb*>(argb.constScanLine(y)),
                grey + size_t(y) * argb.width(), argb.width());
}

void gaussianBlurPlane(const uint8_t* in, uint8_t* out, int width, int height, int radius) {
    if (radius < 1) {
        std::copy(in, in + size_t(width) * height, out);
        return;
    }
    RowBlur blur(width, radius);
    std::vector<uint8_t> across(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        blur.across(in + size_t(y) * width, across.data() + size_t(y) * width, false);
    std::vector<const uint8_t*> rows(blur.taps());
    for (int y = 0; y < height; ++y) {
        for (int k = 0; k < blur.taps(); ++k)
            rows[k] = across.data() + size_t(std::clamp(y + k - radius, 0, height - 1)) * width;
        blur.down(rows.data(), out + size_t(y) * width);
    }
}

namespace {

// Each band of rows makes its own drawing rows, from its own first row.
template <class WriteRow>
QImage drawRows(const QImage& src, WriteRow writeRow) {
    const int w = src.width(), h = src.height();
    QImage out = newPicture(QSize(w, h));
    uchar* outBits = out.bits();
    const qsizetype outStride = out.bytesPerLine();
    const auto drawBand = [&](int begin, int end) {
        SketchRows rows(src, begin);
        std::vector<uint8_t> values(w);
        for (int y = begin; y < end; ++y) {
            rows.row(y, values.data());
            writeRow(y, values.data(), rowOf(outBits, outStride, y), w);
        }
    };
    parallelFor(h, drawBand, rowsPerThread(w));
    return out;
}

}  // namespace

QImage sketch(const QImage& source) {
    const QImage src = asArgb32(source);
    if (src.isNull()) return {};
    return drawRows(src, [](int, const uint8_t* values, QRgb* line, int width) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = values[x];
            line[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    });
}

namespace {

// One blended pixel of drawing `s` over colour `c`.
inline QRgb blendPixel(uint32_t sr, uint32_t sg, uint32_t sb, QRgb c, const BlendTable& table) {
    if ((sr + sg + sb) / 3 > 245) return 0xFFFFFFFFu;
    return 0xFF000000u | (uint32_t(table[sr * 256 + ((c >> 16) & 0xFF)]) << 16) |
           (uint32_t(table[sg * 256 + ((c >> 8) & 0xFF)]) << 8) | table[sb * 256 + (c & 0xFF)];
}

}  // namespace

QImage blendWithColor(const QImage& drawingIn, const QImage& colourIn, double weight) {
    const QImage drawing = asArgb32(drawingIn);
    const QImage colour = asArgb32(colourIn);
    if (drawing.isNull() || colour.size() != drawing.size()) return {};
    const BlendTable table = blendTable(weight);
    const uchar* colourBits = colour.constBits();
    const qsizetype colourStride = colour.bytesPerLine();
    return mapRows(drawing, [&](int y, const QRgb* s, QRgb* line, int width) {
        const QRgb* c = rowOf(colourBits, colourStride, y);
        for (int x = 0; x < width; ++x)
            line[x] = blendPixel((s[x] >> 16) & 0xFF, (s[x] >> 8) & 0xFF, s[x] & 0xFF, c[x], table);
    });
}

QImage applyColor(const QImage& source, double weight) {
    // The same as blendWithColor(sketch(source), source, weight), row by row,
    // without a full-size drawing in between.
    const QImage src = asArgb32(source);
    if (src.isNull()) return {};
    // The drawing is grey, so its mean is its value: values above 245 give
    // white, which their rows of the table now say themselves.
    BlendTable table = blendTable(weight);
    std::fill(table.begin() + 246 * 256, table.end(), uint8_t(255));
    const uchar* colourBits = src.constBits();
    const qsizetype colourStride = src.bytesPerLine();
    return drawRows(src, [&](int y, const uint8_t* values, QRgb* line, int width) {
        const QRgb* c = rowOf(colourBits, colourStride, y);
        const uint8_t* t = table.data();
        for (int x = 0; x < width; ++x) {
            const uint8_t* row = t + values[x] * 256;
            const QRgb p = c[x];
            line[x] = 0xFF000000u | (uint32_t(row[(p >> 16) & 0xFF]) << 16) |
                      (uint32_t(row[(p >> 8) & 0xFF]) << 8) | row[p & 0xFF];
        }
    });
}

}  // namespace imaging::pencil
