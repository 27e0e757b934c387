// PNG written on all cores, as parallel gzip tools do: the rows are filtered
// in bands at once, then the filtered data is cut into parts that libdeflate
// deflates on their own threads; each part's stream is made to end on a byte
// boundary without being final, so that the parts join into one zlib stream.
// A part starts without the 32 KB before it, which costs a few bytes a part;
// libdeflate still makes smaller files than zlib. The file holds what
// GraphicsMagick writes for our pictures: 8-bit RGB, or RGBA with a white
// background colour when a pixel is not fully opaque.
#include <libdeflate.h>
#include <zlib.h>

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/DeflateJoin.h"
#include "imaging/DirectCodecs.h"
#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace imaging {

namespace {

// libdeflate's default level: smaller files than GraphicsMagick's zlib level 7
// (its default quality of 75) in a small part of the time.
constexpr int kLevel = 6;
constexpr size_t kWindow = 32768;
constexpr size_t kMinPartBytes = size_t(1) << 20;
constexpr size_t kChunk = size_t(1) << 20;  // stream bytes per IDAT chunk

// The Paeth predictor written with selects only, so that it vectorises: b
// where it is strictly nearer than a, c where it is strictly nearer than both.
inline int paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int nearer = pb < pa ? b : a;
    return pc < std::min(pa, pb) ? c : nearer;
}

// A filtered byte's weight in libpng's choice: its distance from zero, read as signed.
inline uint32_t weight(uchar v) {
    return v < 128 ? v : 256u - v;
}

// The four filtered bytes of one byte `x` whose left, upper and upper left
// neighbours are a, b and c; adds every filter's weight to `sums`.
struct Trial {
    uchar sub, up, average, paeth;
};
inline Trial tryFilters(int x, int a, int b, int c, uint32_t (&sums)[5]) {
    const Trial t{uchar(x - a), uchar(x - b), uchar(x - ((a + b) >> 1)), uchar(x - paeth(a, b, c))};
    sums[0] += weight(uchar(x));
    sums[1] += weight(t.sub);
    sums[2] += weight(t.up);
    sums[3] += weight(t.average);
    sums[4] += weight(t.paeth);
    return t;
}

// libpng's adaptive choice: of the five filters, the one whose bytes, read as
// signed, sum to the least in magnitude (the earlier one on a tie). All four
// filters are tried in one pass the compiler can vectorise; `above` is the
// row above (zeros for the first row).
void filterRow(const uchar* __restrict row, const uchar* __restrict above, size_t length,
               size_t bpp, uchar* out, std::vector<uchar>& trials) {
    trials.resize(length * 4);
    uchar* __restrict sub = trials.data();
    uchar* __restrict up = sub + length;
    uchar* __restrict average = up + length;
    uchar* __restrict paethed = average + length;
    uint32_t sums[5] = {};
    auto keep = [&](size_t i, const Trial& t) {
        sub[i] = t.sub;
        up[i] = t.up;
        average[i] = t.average;
        paethed[i] = t.paeth;
    };
    const size_t head = std::min(bpp, length);
    for (size_t i = 0; i < head; ++i) keep(i, tryFilters(row[i], 0, above[i], 0, sums));
    for (size_t i = head; i < length; ++i)
        keep(i, tryFilters(row[i], row[i - bpp], above[i], above[i - bpp], sums));
    int best = 0;
    for (int filter = 1; filter < 5; ++filter)
        if (sums[filter] < sums[best]) best = filter;
    out[0] = uchar(best);
    const uchar* chosen[5] = {row, sub, up, average, paethed};
    std::memcpy(out + 1, chosen[best], length);
}

// A part of the filtered rows deflated with zlib as part of one stream: primed
// with what precedes it, ended on a byte boundary unless it is the last. Only
// needed should libdeflate's part ever not be readable for joining.
QByteArray deflateWithZlib(const uchar* begin, const uchar* end, const uchar* streamStart,
                           bool last) {
    z_stream z{};
    if (deflateInit2(&z, 7, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) throw std::bad_alloc();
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

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A part of the filtered rows as raw deflate data that the next part may follow.
QByteArray deflatePart(const uchar* begin, const uchar* end, const uchar* streamStart, bool last) {
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kLevel));
    if (!compressor) throw std::bad_alloc();
    const size_t length = size_t(end - begin);
    QByteArray out(qsizetype(libdeflate_deflate_compress_bound(compressor.get(), length)),
                   Qt::Uninitialized);
    const size_t size = libdeflate_deflate_compress(compressor.get(), begin, length, out.data(),
                                                    size_t(out.size()));
    if (size == 0) throw std::runtime_error("The PNG data could not be compressed.");
    out.truncate(qsizetype(size));
    if (!last && !continueDeflateStream(out)) return deflateWithZlib(begin, end, streamStart, last);
    return out;
}

// Stream bytes [at, at + length) copied to their places in the file, whose IDAT
// chunks (starting at `first`) hold kChunk stream bytes each.
void placeInChunks(uchar* first, size_t at, const char* from, size_t length) {
    while (length > 0) {
        const size_t chunk = at / kChunk, inChunk = at % kChunk;
        const size_t n = std::min(length, kChunk - inChunk);
        std::memcpy(first + chunk * (kChunk + 12) + 8 + inChunk, from, n);
        at += n;
        from += n;
        length -= n;
    }
}

uchar* putChunk(uchar* at, const char type[4], const void* data, size_t length) {
    qToBigEndian<quint32>(quint32(length), at);
    std::memcpy(at + 4, type, 4);
    if (length) std::memcpy(at + 8, data, length);
    qToBigEndian<quint32>(libdeflate_crc32(0, at + 4, length + 4), at + 8 + length);
    return at + 12 + length;
}

}  // namespace

QByteArray encodePngDirect(const QImage& picture) {
    if (picture.isNull()) throw std::invalid_argument("No picture to convert.");
    const QImage argb = asArgb32(picture);
    const int w = argb.width(), h = argb.height();
    const bool alpha = argb.hasAlphaChannel() && hasTransparency(argb);
    const size_t bpp = alpha ? 4 : 3;
    const size_t rowBytes = size_t(w) * bpp, filteredRow = rowBytes + 1;

    // Every row filtered against the one above, bands of rows at once.
    const size_t total = filteredRow * size_t(h);
    std::unique_ptr<uchar[]> filtered(new uchar[total]);
    adviseHugePages(filtered.get(), total);
    const uchar* bits = argb.constBits();
    const qsizetype stride = argb.bytesPerLine();
    parallelFor(
        h,
        [&](int y0, int y1) {
            std::vector<uchar> above(rowBytes, 0), row(rowBytes), trials;
            if (y0 > 0) packRgbRow(rowOf(bits, stride, y0 - 1), above.data(), w, alpha);
            for (int y = y0; y < y1; ++y) {
                packRgbRow(rowOf(bits, stride, y), row.data(), w, alpha);
                filterRow(row.data(), above.data(), rowBytes, bpp,
                          filtered.get() + filteredRow * size_t(y), trials);
                std::swap(row, above);
            }
        },
        rowsPerThread(w));

    // Four parts per core, so that a core slowed down by other work holds up
    // the others by a small part only; parts under a megabyte are not worth it.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::clamp<size_t>(total / kMinPartBytes, 1, cores * 4);
    std::vector<QByteArray> deflated(parts);
    std::vector<uint32_t> sums(parts);
    const uchar* data = filtered.get();
    auto partStart = [&](size_t p) { return total / parts * p; };
    parallelFor(
        int(parts),
        [&](int p0, int p1) {
            for (size_t p = size_t(p0); p < size_t(p1); ++p) {
                const size_t from = partStart(p), to = p + 1 == parts ? total : partStart(p + 1);
                deflated[p] = deflatePart(data + from, data + to, data, p + 1 == parts);
                sums[p] = libdeflate_adler32(1, data + from, to - from);
            }
        },
        1);
    uLong adler = 1;
    size_t streamSize = 2;
    std::vector<size_t> offsets(parts);
    for (size_t p = 0; p < parts; ++p) {
        offsets[p] = streamSize;
        streamSize += size_t(deflated[p].size());
        const size_t to = p + 1 == parts ? total : partStart(p + 1);
        adler = adler32_combine(adler, sums[p], z_off_t(to - partStart(p)));
    }
    streamSize += 4;
    filtered.reset();

    // The file: signature, IHDR, bKGD for alpha, the stream in IDAT chunks, IEND.
    const size_t chunks = (streamSize + kChunk - 1) / kChunk;
    const size_t idatAt = 8 + 25 + (alpha ? 18 : 0);
    QByteArray file(qsizetype(idatAt + chunks * 12 + streamSize + 12), Qt::Uninitialized);
    adviseHugePages(file.data(), size_t(file.size()));
    auto* out = reinterpret_cast<uchar*>(file.data());
    std::memcpy(out, "\x89PNG\r\n\x1a\n", 8);
    uchar header[13];
    qToBigEndian<quint32>(quint32(w), header);
    qToBigEndian<quint32>(quint32(h), header + 4);
    header[8] = 8;                             // bits per sample
    header[9] = alpha ? 6 : 2;                 // RGBA or RGB
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, not interlaced
    uchar* at = putChunk(out + 8, "IHDR", header, sizeof header);
    if (alpha) {
        static const uchar white[6] = {0, 0xFF, 0, 0xFF, 0, 0xFF};
        putChunk(at, "bKGD", white, sizeof white);
    }
    uchar* const idat = out + idatAt;
    // zlib's header for a 32 KB window at a level above the default.
    placeInChunks(idat, 0, "\x78\xDA", 2);
    uchar check[4];
    qToBigEndian<quint32>(quint32(adler), check);
    placeInChunks(idat, streamSize - 4, reinterpret_cast<const char*>(check), 4);
    parallelFor(
        int(parts),
        [&](int p0, int p1) {
            for (size_t p = size_t(p0); p < size_t(p1); ++p)
                placeInChunks(idat, offsets[p], deflated[p].constData(),
                              size_t(deflated[p].size()));
        },
        1);
    // Each chunk's length, type and CRC around the data now in place.
    parallelFor(
        int(chunks),
        [&](int c0, int c1) {
            for (size_t c = size_t(c0); c < size_t(c1); ++c) {
                uchar* chunk = idat + c * (kChunk + 12);
                const size_t length = std::min(kChunk, streamSize - c * kChunk);
                qToBigEndian<quint32>(quint32(length), chunk);
                std::memcpy(chunk + 4, "IDAT", 4);
                qToBigEndian<quint32>(libdeflate_crc32(0, chunk + 4, length + 4),
                                      chunk + 8 + length);
            }
        },
        1);
    putChunk(idat + chunks * 12 + streamSize, "IEND", nullptr, 0);
    return file;
}

}  // namespace imaging
