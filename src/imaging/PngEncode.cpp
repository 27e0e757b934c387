// PNG written on all cores, as parallel gzip tools do: the rows are filtered in
// bands at once, then each band is deflated on its own thread, primed with the
// last 32 KB before it so that the file stays as small as one stream would
// make it; the bands' streams end on byte boundaries and join into one. The
// file holds what GraphicsMagick writes for our pictures: 8-bit RGB, or RGBA
// with a white background colour when a pixel is not fully opaque.
#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "imaging/DirectCodecs.h"
#include "imaging/PixelAccess.h"

namespace imaging {

namespace {

constexpr int kLevel = 7;  // GraphicsMagick's default PNG quality (75) means level 7
constexpr size_t kWindow = 32768;
constexpr size_t kBandBytes = size_t(4) << 20;

void appendChunk(QByteArray& file, const char type[4], const char* data, size_t length) {
    uchar head[8];
    qToBigEndian<quint32>(quint32(length), head);
    std::memcpy(head + 4, type, 4);
    file.append(reinterpret_cast<const char*>(head), 8);
    file.append(data, qsizetype(length));
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), uInt(length));
    uchar tail[4];
    qToBigEndian<quint32>(quint32(crc), tail);
    file.append(reinterpret_cast<const char*>(tail), 4);
}

// One row of our pixels as R, G, B (and A) bytes.
void packRow(const QRgb* in, uchar* out, int width, bool alpha) {
    for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        *out++ = uchar(p >> 16);
        *out++ = uchar(p >> 8);
        *out++ = uchar(p);
        if (alpha) *out++ = uchar(p >> 24);
    }
}

inline int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// libpng's adaptive choice: of the five filters, the one whose bytes, read as
// signed, sum to the least in magnitude (the earlier one on a tie).
void filterRow(const uchar* row, const uchar* above, size_t length, int bpp, uchar* out,
               std::vector<uchar>& trial) {
    trial.resize(length);
    size_t best = SIZE_MAX;
    for (int filter = 0; filter < 5; ++filter) {
        size_t sum = 0;
        for (size_t i = 0; i < length; ++i) {
            const int a = i >= size_t(bpp) ? row[i - bpp] : 0;
            const int b = above ? above[i] : 0;
            const int c = (above && i >= size_t(bpp)) ? above[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) >> 1;
                    break;
                case 4:
                    predicted = paeth(a, b, c);
                    break;
                default:
                    break;
            }
            const uchar v = uchar(row[i] - predicted);
            trial[i] = v;
            sum += v < 128 ? v : 256 - v;
            if (sum >= best) break;
        }
        if (sum < best) {
            best = sum;
            out[0] = uchar(filter);
            std::copy(trial.begin(), trial.end(), out + 1);
        }
    }
}

// A band of filtered rows deflated as part of one stream: primed with what
// precedes it, ended on a byte boundary unless it is the last.
QByteArray deflateBand(const uchar* begin, const uchar* end, const uchar* streamStart, bool last) {
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) throw std::bad_alloc();
    const size_t primed = std::min(kWindow, size_t(begin - streamStart));
    if (primed) deflateSetDictionary(&z, begin - primed, uInt(primed));
    QByteArray out;
    out.resize(qsizetype(deflateBound(&z, uLong(end - begin)) + 16));
    z.next_in = const_cast<Bytef*>(begin);
    z.avail_in = uInt(end - begin);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    if (!ok) throw std::runtime_error("The PNG data could not be compressed.");
    return out;
}

}  // namespace

QByteArray encodePngDirect(const QImage& picture) {
    if (picture.isNull()) throw std::invalid_argument("No picture to convert.");
    const QImage argb = asArgb32(picture);
    const int w = argb.width(), h = argb.height();
    const bool alpha = argb.hasAlphaChannel() && hasTransparency(argb);
    const int bpp = alpha ? 4 : 3;
    const size_t rowBytes = size_t(w) * bpp, filteredRow = rowBytes + 1;

    // Every row filtered against the one above, bands of rows at once.
    std::vector<uchar> filtered(filteredRow * size_t(h));
    const uchar* bits = argb.constBits();
    const qsizetype stride = argb.bytesPerLine();
    parallelFor(
        h,
        [&](int y0, int y1) {
            std::vector<uchar> above(rowBytes), row(rowBytes), trial;
            if (y0 > 0) packRow(rowOf(bits, stride, y0 - 1), above.data(), w, alpha);
            for (int y = y0; y < y1; ++y) {
                packRow(rowOf(bits, stride, y), row.data(), w, alpha);
                filterRow(row.data(), y > 0 ? above.data() : nullptr, rowBytes, bpp,
                          filtered.data() + filteredRow * size_t(y), trial);
                std::swap(row, above);
            }
        },
        rowsPerThread(w));

    const size_t total = filtered.size();
    const int bands = int(std::max<size_t>(1, (total + kBandBytes - 1) / kBandBytes));
    std::vector<QByteArray> deflated(static_cast<size_t>(bands));
    std::vector<uLong> sums(static_cast<size_t>(bands));
    const uchar* data = filtered.data();
    parallelFor(
        bands,
        [&](int b0, int b1) {
            for (int b = b0; b < b1; ++b) {
                const size_t from = size_t(b) * kBandBytes;
                const size_t to = std::min(total, from + kBandBytes);
                deflated[size_t(b)] = deflateBand(data + from, data + to, data, b == bands - 1);
                sums[size_t(b)] = adler32(adler32(0, nullptr, 0), data + from, uInt(to - from));
            }
        },
        1);

    QByteArray stream;
    size_t streamSize = 6;
    for (const QByteArray& part : deflated) streamSize += size_t(part.size());
    stream.reserve(qsizetype(streamSize));
    // zlib's header for a 32 KB window at a level above the default.
    stream.append(char(0x78)).append(char(0xDA));
    uLong adler = adler32(0, nullptr, 0);
    for (int b = 0; b < bands; ++b) {
        stream.append(deflated[size_t(b)]);
        const size_t from = size_t(b) * kBandBytes;
        const size_t length = std::min(total, from + kBandBytes) - from;
        adler = adler32_combine(adler, sums[size_t(b)], z_off_t(length));
    }
    uchar check[4];
    qToBigEndian<quint32>(quint32(adler), check);
    stream.append(reinterpret_cast<const char*>(check), 4);
    filtered = {};

    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    uchar header[13];
    qToBigEndian<quint32>(quint32(w), header);
    qToBigEndian<quint32>(quint32(h), header + 4);
    header[8] = 8;                             // bits per sample
    header[9] = alpha ? 6 : 2;                 // RGBA or RGB
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, not interlaced
    file.reserve(qsizetype(streamSize + streamSize / 100000 * 12 + 128));
    appendChunk(file, "IHDR", reinterpret_cast<const char*>(header), sizeof header);
    if (alpha) {
        static const char white[6] = {0, char(0xFF), 0, char(0xFF), 0, char(0xFF)};
        appendChunk(file, "bKGD", white, sizeof white);
    }
    constexpr size_t kChunk = size_t(1) << 20;
    for (size_t at = 0; at < size_t(stream.size()); at += kChunk)
        appendChunk(file, "IDAT", stream.constData() + at,
                    std::min(kChunk, size_t(stream.size()) - at));
    appendChunk(file, "IEND", "", 0);
    return file;
}

}  // namespace imaging
