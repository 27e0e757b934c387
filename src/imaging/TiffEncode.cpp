// TIFF with LZW and predictor 2 written on all cores. TIFF strips are
// compressed independently of each other, so each strip is compressed on its
// own thread by libtiff's own codec (as the only strip of a small TIFF in
// memory), and libtiff then writes the finished strips in order into one file
// with its directory. The tags, the rows per strip and the codec are
// GraphicsMagick's, so the file is the one it writes for our pictures, byte
// for byte: 8-bit RGB, with a fourth (unspecified) extra sample when a pixel
// is not fully opaque.
#include <Magick++.h>
#include <tiffio.h>

#include <QtGlobal>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/DirectCodecs.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace imaging {

namespace {

// GraphicsMagick aims at about this many uncompressed bytes per strip.
constexpr uint64_t kBytesPerStrip = 1048576;
// Larger than this and a classic TIFF file could not hold the picture.
constexpr uint64_t kLargestData = uint64_t(1) << 31;

// A file in memory that libtiff writes through its client procs, either in a
// buffer of its own that grows or in a fixed place in another one; it also
// keeps libtiff's first error. Bytes libtiff writes from the very spot they
// are to go to (strips put in place beforehand) are not copied again.
struct MemoryFile {
    QByteArray owned;
    char* fixed = nullptr;
    uint64_t room = 0;  // of the fixed place
    uint64_t size = 0;
    uint64_t at = 0;
    int writes = 0;
    std::string error;

    char* data() { return fixed ? fixed : owned.data(); }
    bool makeRoom(uint64_t end) {
        if (fixed) return end <= room;
        if (end >= 2 * kLargestData) return false;
        try {
            if (end > uint64_t(owned.size()))
                owned.resize(qsizetype(std::max<uint64_t>(end, uint64_t(owned.size()) * 2)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
};

MemoryFile& fileOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t readProc(thandle_t handle, void* data, tmsize_t length) {
    MemoryFile& f = fileOf(handle);
    if (length < 0 || f.at >= f.size) return 0;
    const size_t n = std::min<size_t>(size_t(length), size_t(f.size - f.at));
    std::memcpy(data, f.data() + f.at, n);
    f.at += n;
    return tmsize_t(n);
}

tmsize_t writeProc(thandle_t handle, void* data, tmsize_t length) {
    MemoryFile& f = fileOf(handle);
    const uint64_t end = f.at + uint64_t(length);
    if (length < 0 || !f.makeRoom(end)) return -1;
    char* to = f.data();
    if (f.at > f.size) std::memset(to + f.size, 0, size_t(f.at - f.size));  // a gap reads as 0
    if (to + f.at != data) std::memmove(to + f.at, data, size_t(length));
    f.at = end;
    f.size = std::max(f.size, end);
    ++f.writes;
    return length;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& f = fileOf(handle);
    const uint64_t base = whence == SEEK_CUR ? f.at : whence == SEEK_END ? f.size : 0;
    f.at = base + offset;
    return f.at;
}

int closeProc(thandle_t) {
    return 0;
}

toff_t sizeProc(thandle_t handle) {
    return fileOf(handle).size;
}

int noMap(thandle_t, void**, toff_t*) {
    return 0;
}

void noUnmap(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* handle, const char* module, const char* format, va_list args) {
    MemoryFile& f = *static_cast<MemoryFile*>(handle);
    if (f.error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        f.error = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1;  // handled: not passed on to the process-wide handler
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFCleanup(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

[[noreturn]] void fail(const MemoryFile& file) {
    throw std::runtime_error("The TIFF data could not be written" +
                             (file.error.empty() ? std::string(".") : ": " + file.error));
}

// A TIFF being written into `file`, its errors kept there.
TiffHandle openMemoryTiff(MemoryFile& file) {
    std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                             TIFFOpenOptionsFree);
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, nullptr);
    TiffHandle tiff(TIFFClientOpenExt("", "w", &file, readProc, writeProc, seekProc, closeProc,
                                      sizeProc, noMap, noUnmap, options.get()));
    if (!tiff) fail(file);
    return tiff;
}

// The layout tags of an 8-bit RGB(A) picture compressed by LZW with predictor 2.
void setLayout(TIFF* tiff, int width, int rows, int samples) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(rows));
    if (samples == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNSPECIFIED};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_UINT));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
}

// GraphicsMagick's choice: libtiff's default strip grown to about a megabyte,
// and never more than 32767 strips.
uint32_t rowsPerStrip(TIFF* tiff, int height) {
    const uint64_t scanline = uint64_t(TIFFScanlineSize64(tiff));
    uint64_t rows = TIFFDefaultStripSize(tiff, 0);
    if (rows == 0 || scanline == 0) return 1;
    if (scanline < kBytesPerStrip) rows *= kBytesPerStrip / (rows * scanline);
    rows = std::clamp<uint64_t>(rows, 1, uint64_t(height));
    if (uint64_t(height) / rows > 32767) rows = uint64_t(height) / 32768;
    return uint32_t(std::max<uint64_t>(rows, 1));
}

// Our rows as R, G, B (and A) bytes.
void packRows(const uchar* bits, qsizetype stride, int y0, int y1, int width, int samples,
              uchar* out) {
    for (int y = y0; y < y1; ++y, out += size_t(width) * size_t(samples))
        packRgbRow(rowOf(bits, stride, y), out, width, samples == 4);
}

// LZW's largest output for `raw` bytes (12-bit codes, one per byte at worst,
// and a few clear codes), with the small TIFF's header before it.
uint64_t stripRoom(uint64_t raw) {
    return 8 + raw * 3 / 2 + raw / 1024 + 256;
}

// One strip as libtiff compresses it, written as the only strip of a small
// TIFF in `place`. Gives where in `place` it is and its length.
std::pair<uint64_t, uint64_t> compressStrip(std::vector<uchar>& rows, int width, int height,
                                            int samples, char* place, uint64_t room) {
    MemoryFile file;
    file.fixed = place;
    file.room = room;
    TiffHandle tiff = openMemoryTiff(file);
    setLayout(tiff.get(), width, height, samples);
    TIFFSetField(tiff.get(), TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    // The codec writes straight into the place, right after the header, where
    // libtiff then finds it in place; the room holds the whole strip, so the
    // codec never has to hand over part of it early (checked below).
    if (!TIFFWriteBufferSetup(tiff.get(), place + file.size, tmsize_t(room - file.size)))
        fail(file);
    const uint64_t start = file.size;
    if (TIFFWriteEncodedStrip(tiff.get(), 0, rows.data(), tmsize_t(rows.size())) < 0) fail(file);
    const uint64_t* offsets = nullptr;
    const uint64_t* counts = nullptr;
    if (!TIFFGetField(tiff.get(), TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tiff.get(), TIFFTAG_STRIPBYTECOUNTS, &counts) || !offsets || !counts ||
        offsets[0] != start || file.writes != 2 || offsets[0] + counts[0] > file.size)
        fail(file);
    return {offsets[0], counts[0]};
}

}  // namespace

std::optional<QByteArray> encodeTiffLzwDirect(const QImage& picture) {
    if (picture.isNull()) throw std::invalid_argument("No picture to convert.");
    returnFreedMemory();  // libtiff's buffers for each strip then come from the heap, warm
    const QImage argb = asArgb32(picture);
    const int w = argb.width(), h = argb.height();
    const int samples = argb.hasAlphaChannel() && hasTransparency(argb) ? 4 : 3;
    const uint64_t rowBytes = uint64_t(w) * uint64_t(samples);
    if (rowBytes * uint64_t(h) >= kLargestData) return std::nullopt;

    MemoryFile file;
    TiffHandle tiff = openMemoryTiff(file);
    setLayout(tiff.get(), w, h, samples);
    const uint32_t stripRows = rowsPerStrip(tiff.get(), h);
    TIFFSetField(tiff.get(), TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, stripRows);
    TIFFSetField(tiff.get(), TIFFTAG_PAGENUMBER, uint16_t(0), uint16_t(1));
    TIFFSetField(tiff.get(), TIFFTAG_DOCUMENTNAME, "");
    TIFFSetField(tiff.get(), TIFFTAG_SOFTWARE, MagickLib::GetMagickVersion(nullptr));

    const int strips = int((uint64_t(h) + stripRows - 1) / stripRows);
    auto rowsOf = [&](int s) {
        const int y0 = int(uint64_t(s) * stripRows);
        return std::make_pair(y0, int(std::min<uint64_t>(uint64_t(h), uint64_t(y0) + stripRows)));
    };

    // Every strip is compressed on some thread into a place of its own in the
    // file's buffer, one after the other, then moved down to close the gaps.
    // The buffer is advised huge pages and its untouched room costs nothing.
    std::vector<uint64_t> places(static_cast<size_t>(strips) + 1);
    places[0] = file.size;  // right after the header
    for (int s = 0; s < strips; ++s) {
        const auto [y0, y1] = rowsOf(s);
        places[size_t(s) + 1] = places[size_t(s)] + stripRoom(rowBytes * uint64_t(y1 - y0));
    }
    file.owned.resize(qsizetype(places.back() + 4096 + 16 * uint64_t(strips)));
    char* data = file.owned.data();
    adviseHugePages(data, size_t(file.owned.size()));
    std::vector<std::pair<uint64_t, uint64_t>> compressed(static_cast<size_t>(strips));
    const uchar* bits = argb.constBits();
    const qsizetype stride = argb.bytesPerLine();
    parallelFor(
        strips,
        [&](int s0, int s1) {
            std::vector<uchar> rows;
            for (int s = s0; s < s1; ++s) {
                const auto [y0, y1] = rowsOf(s);
                rows.resize(size_t(rowBytes) * size_t(y1 - y0));
                packRows(bits, stride, y0, y1, w, samples, rows.data());
                const uint64_t at = places[size_t(s)];
                compressed[size_t(s)] =
                    compressStrip(rows, w, y1 - y0, samples, data + at, places[size_t(s) + 1] - at);
            }
        },
        1);

    // libtiff appends each strip at the end of the file, the first right after
    // the header: moved there in order, each is found in place when written.
    uint64_t end = file.size;
    for (int s = 0; s < strips; ++s) {
        const auto [offset, length] = compressed[size_t(s)];
        std::memmove(data + end, data + places[size_t(s)] + offset, size_t(length));
        if (TIFFWriteRawStrip(tiff.get(), uint32_t(s), data + end, tmsize_t(length)) < 0)
            fail(file);
        end += length;
    }
    if (!TIFFWriteDirectory(tiff.get())) fail(file);
    tiff.reset();
    file.owned.resize(qsizetype(file.size));
    file.owned.squeeze();
    return std::move(file.owned);
}

}  // namespace imaging
