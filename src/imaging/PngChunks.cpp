/*
 * Walks the chunks of a PNG held in memory, without inflating anything, and notes its dimensions,
 * palette and the places of its image data. The walk is strict: a chunk out of order, damaged or
 * not understood ends it with nullopt. The resulting layout holds offsets, not pixels, so the same
 * file bytes must be passed along with it when the image data is later joined or checked. Joining
 * copies the noted pieces in parallel and makes the CRC checks that the walk leaves out for them.
 */
#include "imaging/PngChunks.h"

#include <libdeflate.h>

#include <QtEndian>
#include <atomic>
#include <cstring>

#include "imaging/MagickSafety.h"
#include "imaging/Parallel.h"

namespace imaging {

namespace {

// libpng's own default limit on either side.
constexpr uint32_t kMaxSide = 1'000'000;

bool isType(const uchar* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// The CRC stored after a chunk's data against the one over its type and data.
bool crcHolds(const uchar* type, size_t length) {
    // Type and data lie side by side, so one run of length + 4 bytes covers both. The caller must
    // know that the four CRC bytes after them are still inside the file.
    return libdeflate_crc32(0, type, length + 4) == qFromBigEndian<quint32>(type + 4 + length);
}

bool validDepth(int colourType, int depth) {
    switch (colourType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        // Palette indices stop at 8 bits because a palette has at most 256 entries.
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

bool readHeader(const uchar* body, size_t length, PngLayout& layout) {
    if (length != 13) return false;
    // The fields are filled before they are checked, so after a false return the layout must not
    // be used.
    layout.width = qFromBigEndian<quint32>(body);
    layout.height = qFromBigEndian<quint32>(body + 4);
    layout.depth = body[8];
    layout.colourType = body[9];
    layout.interlaced = body[12] == 1;
    // Two sides of a million give 10^12 pixels, too many for 32 bits, so the product is taken in
    // 64.
    return layout.width > 0 && layout.height > 0 && layout.width <= kMaxSide &&
           layout.height <= kMaxSide &&
           int64_t(layout.width) * layout.height <= kMaxPicturePixels &&
           validDepth(layout.colourType, layout.depth) && body[10] == 0 && body[11] == 0 &&
           body[12] <= 1;
}

bool readPalette(const uchar* body, size_t length, PngLayout& layout) {
    // A palette is only a suggestion for colour pictures and has no place in grey ones.
    if (layout.colourType == 0 || layout.colourType == 4) return false;
    const size_t entries = length / 3;
    if (length % 3 != 0 || entries == 0 || entries > 256) return false;
    // An index must be able to reach each entry: at depth 2 a palette of 5 colours is refused, one
    // of 4 or fewer passes.
    if (layout.colourType == 3 && entries > (size_t(1) << layout.depth)) return false;
    for (size_t i = 0; i < entries; ++i)
        layout.palette[i] = qRgb(body[3 * i], body[3 * i + 1], body[3 * i + 2]);
    layout.paletteSize = int(entries);
    return true;
}

// Runs after readPalette, whose qRgb made the entries opaque. The chunk may be shorter than the
// palette: 3 bytes for 10 colours set the first three alphas and leave the other seven at 255.
bool readTransparency(const uchar* body, size_t length, PngLayout& layout) {
    if (layout.colourType != 3 || length == 0 || length > size_t(layout.paletteSize)) return false;
    for (size_t i = 0; i < length; ++i)
        layout.palette[i] = (layout.palette[i] & 0x00FFFFFFu) | (QRgb(body[i]) << 24);
    return true;
}

}  // namespace

int PngLayout::channels() const {
    switch (colourType) {
        case 2:
            return 3;
        case 4:
            return 2;
        case 6:
            return 4;
        default:
            return 1;
    }
}

size_t PngLayout::rowBytes() const {
    // Rounded up to whole bytes: 10 grey pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    return (size_t(width) * size_t(channels()) * size_t(depth) + 7) / 8;
}

std::optional<PngLayout> readPngLayout(const QByteArray& file) {
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const size_t size = size_t(file.size());
    if (size < 8 || std::memcmp(bytes, signature, 8) != 0) return std::nullopt;

    // The stage only moves forward, which is what enforces the chunk order.
    enum class Stage { Start, BeforeData, Data, AfterData } stage = Stage::Start;
    bool palette = false, transparency = false;
    PngLayout layout;
    for (size_t at = 8;;) {
        // Even an empty chunk takes 12 bytes: length, type and CRC. `at` never passes `size`, so
        // the subtraction cannot wrap.
        if (size - at < 12) return std::nullopt;  // no IEND
        const size_t length = qFromBigEndian<quint32>(bytes + at);
        // Compared with what remains after those 12 bytes, so that no sum can overflow; from here
        // on the chunk's data and CRC are known to lie within the file.
        if (length > 0x7FFFFFFFu || length > size - at - 12) return std::nullopt;
        const uchar* type = bytes + at + 4;
        const uchar* body = type + 4;
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return std::nullopt;
        const bool data = isType(type, "IDAT");
        if (!data && !crcHolds(type, length)) return std::nullopt;

        if (stage == Stage::Start) {
            if (!isType(type, "IHDR") || !readHeader(body, length, layout)) return std::nullopt;
            stage = Stage::BeforeData;
        } else if (data) {
            if (stage == Stage::AfterData) return std::nullopt;  // IDAT chunks apart
            if (layout.colourType == 3 && !palette) return std::nullopt;
            stage = Stage::Data;
            layout.data.push_back({at + 8, length});
            layout.dataBytes += length;
        } else {
            // Any other chunk closes the run of image data, even one that is otherwise skipped.
            if (stage == Stage::Data) stage = Stage::AfterData;
            if (isType(type, "IEND")) {
                // AfterData is reached only through an IDAT chunk, so a layout that is returned
                // has at least one span; gatherPngData divides by their number.
                if (length != 0 || stage != Stage::AfterData) return std::nullopt;
                break;  // whatever follows is not read, as by libpng
            }
            const bool beforeData = stage == Stage::BeforeData;
            if (isType(type, "PLTE")) {
                if (!beforeData || palette || !readPalette(body, length, layout))
                    return std::nullopt;
                palette = true;
            } else if (isType(type, "tRNS")) {
                if (!beforeData || !palette || transparency ||
                    !readTransparency(body, length, layout))
                    return std::nullopt;
                transparency = true;
            } else if ((type[0] & 0x20) == 0) {
                // Bit 0x20 is the lower-case bit, which marks a chunk as optional: gAMA is passed
                // over, while an unknown type with a capital first letter ends the walk.
                return std::nullopt;  // a critical chunk we do not know, or a second IHDR
            }
        }
        at += 12 + length;
    }
    return layout;
}

bool pngDataCrcHolds(const QByteArray& file, PngLayout::Span span) {
    return crcHolds(reinterpret_cast<const uchar*>(file.constData()) + span.at - 4, span.length);
}

bool gatherPngData(const QByteArray& file, const PngLayout& layout, unsigned char* out) {
    // Each chunk's place in `out` is summed up beforehand, so that the threads can copy in any
    // order without overlapping.
    std::vector<size_t> offsets(layout.data.size());
    size_t offset = 0;
    for (size_t i = 0; i < layout.data.size(); ++i) {
        offsets[i] = offset;
        offset += layout.data[i].length;
    }
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    std::atomic<bool> intact{true};
    // About a megabyte of chunks per slice: copying and checking run at memory speed.
    const size_t perChunk = std::max<size_t>(1, layout.dataBytes / layout.data.size());
    // With chunks of 8 KB on average the last argument comes to 128; with chunks above a megabyte
    // it is 1.
    parallelFor(
        int(layout.data.size()),
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const PngLayout::Span span = layout.data[size_t(i)];
                std::memcpy(out + offsets[size_t(i)], bytes + span.at, span.length);
                // Checked on the file's bytes, since the type and the stored CRC are not copied. A
                // mismatch does not stop the copying, so after a false return `out` is filled but
                // holds damaged data.
                if (!crcHolds(bytes + span.at - 4, span.length)) intact = false;
            }
        },
        int(std::max<size_t>(1, (size_t(1) << 20) / perChunk)));
    return intact;
}

}  // namespace imaging
