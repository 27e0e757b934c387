// A non-interlaced PNG's pixels in three steps: the IDAT data joined and
// inflated whole by libdeflate (much faster than zlib's streaming inflate),
// then the rows unfiltered in place and converted to our pixels. Rows filtered
// with None or Sub do not look at the row above, so each such row starts a run
// that can be unfiltered apart from the others: the runs go to all cores.
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/PngChunks.h"

namespace imaging {

namespace {

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A fresh block of `bytes`, its pages faulted in on all cores: one thread
// faulting in 70 MB page by page is a good part of an inflate's time.
std::unique_ptr<uchar[]> freshBlock(size_t bytes) {
    std::unique_ptr<uchar[]> block(new uchar[bytes]);
    adviseHugePages(block.get(), bytes);
    constexpr size_t kPage = 4096, kSlice = size_t(2) << 20;
    uchar* data = block.get();
    parallelFor(
        int((bytes + kSlice - 1) / kSlice),
        [&](int first, int last) {
            const size_t end = std::min(bytes, size_t(last) * kSlice);
            for (size_t at = size_t(first) * kSlice; at < end; at += kPage) data[at] = 0;
        },
        4);
    return block;
}

// The whole zlib stream inflated into exactly `expected` bytes; nullptr when a
// CRC is wrong or the stream is damaged, ends early, is longer or is followed
// by more data. Scattered IDAT data is joined in `spare` when it fits there.
std::unique_ptr<uchar[]> inflateData(const QByteArray& file, const PngLayout& layout,
                                     size_t expected, uchar* spare, size_t spareBytes) {
    std::unique_ptr<uchar[]> out = freshBlock(expected);
    std::unique_ptr<uchar[]> joined;
    const uchar* source = reinterpret_cast<const uchar*>(file.constData()) + layout.data[0].at;
    if (layout.data.size() == 1) {
        if (!pngDataCrcHolds(file, layout.data[0])) return nullptr;
    } else {
        uchar* into = spare;
        if (layout.dataBytes > spareBytes) {
            joined.reset(new uchar[layout.dataBytes]);
            into = joined.get();
        }
        if (!gatherPngData(file, layout, into)) return nullptr;
        source = into;
    }
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
    size_t read = 0, written = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor.get(), source, layout.dataBytes, out.get(), expected, &read, &written);
    if (result != LIBDEFLATE_SUCCESS || read != layout.dataBytes || written != expected)
        return nullptr;
    return out;
}

inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// One row's filter undone in place; `prior` is the row above, already
// unfiltered (zeros above the first row).
void unfilterRow(uchar* row, const uchar* prior, size_t length, size_t bpp, int filter) {
    switch (filter) {
        case 1:
            for (size_t i = bpp; i < length; ++i) row[i] = uchar(row[i] + row[i - bpp]);
            break;
        case 2:
            for (size_t i = 0; i < length; ++i) row[i] = uchar(row[i] + prior[i]);
            break;
        case 3:
            for (size_t i = 0; i < bpp; ++i) row[i] = uchar(row[i] + (prior[i] >> 1));
            for (size_t i = bpp; i < length; ++i)
                row[i] = uchar(row[i] + ((row[i - bpp] + prior[i]) >> 1));
            break;
        case 4:
            for (size_t i = 0; i < bpp; ++i) row[i] = uchar(row[i] + prior[i]);
            for (size_t i = bpp; i < length; ++i)
                row[i] = uchar(row[i] + paeth(row[i - bpp], prior[i], prior[i - bpp]));
            break;
        default:
            break;
    }
}

// A 16-bit big-endian sample reduced as GraphicsMagick reduces it.
inline uint32_t reduced(const uchar* s) {
    return ((uint32_t(s[0]) << 8 | s[1]) + 128u) / 257u;
}

template <int Channels, bool Wide>
void convertSamples(const uchar* in, QRgb* out, int width) {
    constexpr int size = Wide ? 2 : 1;
    auto sample = [](const uchar* s) -> uint32_t {
        if constexpr (Wide) return reduced(s);
        return *s;
    };
    for (int x = 0; x < width; ++x, in += Channels * size) {
        if constexpr (Channels <= 2) {
            const uint32_t alpha = Channels == 2 ? sample(in + size) : 255u;
            out[x] = (alpha << 24) | sample(in) * 0x010101u;
        } else {
            const uint32_t alpha = Channels == 4 ? sample(in + 3 * size) : 255u;
            out[x] = (alpha << 24) | (sample(in) << 16) | (sample(in + size) << 8) |
                     sample(in + 2 * size);
        }
    }
}

// Rows of one sample of at most 8 bits (palette or grey) through a table.
struct IndexedRows {
    std::array<QRgb, 256> table{};
    int entries = 256;  // indices from here on are out of range
    int depth = 8;

    // False when an index falls outside the palette.
    bool convert(const uchar* in, QRgb* out, int width) const {
        int top = 0;
        if (depth == 8) {
            for (int x = 0; x < width; ++x) {
                out[x] = table[in[x]];
                top = std::max(top, int(in[x]));
            }
        } else {
            const int perByte = 8 / depth, mask = (1 << depth) - 1;
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - depth * (x % perByte + 1);
                const int index = (in[x / perByte] >> shift) & mask;
                out[x] = table[size_t(index)];
                top = std::max(top, index);
            }
        }
        return top < entries;
    }
};

IndexedRows indexedRows(const PngLayout& layout) {
    IndexedRows rows;
    rows.depth = layout.depth;
    if (layout.colourType == 3) {
        rows.table = layout.palette;
        rows.entries = layout.paletteSize;
    } else {  // grey spread over 0..255 by repeating its bits, as libpng does
        const int levels = 1 << layout.depth;
        const uint32_t scale = 255u / uint32_t(levels - 1);
        for (int v = 0; v < levels; ++v)
            rows.table[size_t(v)] = 0xFF000000u | (v * scale * 0x010101u);
    }
    return rows;
}

using SampleConverter = void (*)(const uchar*, QRgb*, int);

SampleConverter sampleConverter(const PngLayout& layout) {
    const bool wide = layout.depth == 16;
    switch (layout.channels()) {
        case 1:
            return convertSamples<1, true>;  // grey below 16 bits goes through a table
        case 2:
            return wide ? convertSamples<2, true> : convertSamples<2, false>;
        case 3:
            return wide ? convertSamples<3, true> : convertSamples<3, false>;
        default:
            return wide ? convertSamples<4, true> : convertSamples<4, false>;
    }
}

}  // namespace

std::optional<QImage> decodePngRows(const QByteArray& file, const PngLayout& layout) {
    const size_t rowBytes = layout.rowBytes(), stride = rowBytes + 1;
    const int w = int(layout.width), h = int(layout.height);
    // The picture's memory holds the joined IDAT data until the rows overwrite it.
    QImage picture = newPicture(QSize(w, h));
    uchar* bits = picture.bits();
    std::unique_ptr<uchar[]> rows =
        inflateData(file, layout, stride * size_t(h), bits, size_t(picture.sizeInBytes()));
    if (!rows) return std::nullopt;

    std::vector<int> runs;  // first row of each run, then the height
    for (int y = 0; y < h; ++y) {
        const int filter = rows[stride * size_t(y)];
        if (filter > 4) return std::nullopt;
        if (y == 0 || filter <= 1) runs.push_back(y);
    }
    runs.push_back(h);

    const bool indexed = layout.channels() == 1 && layout.depth <= 8;
    const IndexedRows table = indexed ? indexedRows(layout) : IndexedRows{};
    const SampleConverter convert = sampleConverter(layout);
    const size_t bpp = std::max<size_t>(1, size_t(layout.channels() * layout.depth / 8));
    const std::vector<uchar> zeros(rowBytes, 0);

    const qsizetype bytesPerLine = picture.bytesPerLine();
    std::atomic<bool> inRange{true};
    const int runCount = int(runs.size()) - 1;
    const bool small = stride * size_t(h) < (size_t(1) << 20);
    parallelFor(
        runCount,
        [&](int first, int last) {
            for (int run = first; run < last; ++run)
                for (int y = runs[size_t(run)]; y < runs[size_t(run) + 1]; ++y) {
                    uchar* line = rows.get() + stride * size_t(y);
                    const uchar* prior = y == 0 ? zeros.data() : line - stride + 1;
                    unfilterRow(line + 1, prior, rowBytes, bpp, line[0]);
                    QRgb* out = rowOf(bits, bytesPerLine, y);
                    if (!indexed)
                        convert(line + 1, out, w);
                    else if (!table.convert(line + 1, out, w))
                        inRange = false;
                }
        },
        small ? runCount + 1 : 1);
    if (!inRange) return std::nullopt;  // libpng would show black where GraphicsMagick may not
    return picture;
}

}  // namespace imaging
