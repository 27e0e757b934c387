#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The chunks of a PNG file as far as its pixels go, read without libpng so that
// the image data can be inflated in one go.
namespace imaging {

struct PngLayout {
    uint32_t width = 0, height = 0;
    int depth = 0;       // bits per sample
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    int paletteSize = 0;
    std::array<QRgb, 256> palette{};  // with the tRNS chunk's alpha

    // Where each IDAT chunk's data lies in the file, in order (the chunk's CRC
    // follows its data); their CRCs are left to whoever reads the data.
    struct Span {
        size_t at, length;
    };
    std::vector<Span> data;
    size_t dataBytes = 0;

    int channels() const;
    size_t rowBytes() const;  // one row's samples, without its filter byte
};

// The layout of a well-formed PNG: signature, IHDR first, palette and tRNS in
// their places, IDAT chunks in one run, IEND; every chunk but IDAT with a
// correct CRC. Anything libpng would stop at or merely warn about, and
// anything GraphicsMagick might read in its own way (a transparent colour key
// outside a palette, a palette for a grey picture), gives nullopt.
std::optional<PngLayout> readPngLayout(const QByteArray& file);

// The IDAT chunks' data joined into `out` (dataBytes long), every chunk's CRC
// checked; false on a bad CRC.
bool gatherPngData(const QByteArray& file, const PngLayout& layout, unsigned char* out);

// Whether the one IDAT chunk at `span` has a correct CRC.
bool pngDataCrcHolds(const QByteArray& file, PngLayout::Span span);

// The pictures of a non-interlaced layout: the image data inflated whole, its
// rows unfiltered and converted as libpng's lossless transforms would give
// them (16-bit samples reduced with GraphicsMagick's rounding). nullopt when
// the data is damaged, too short or too long, or a palette index is out of
// range: GraphicsMagick then reads the file and judges.
std::optional<QImage> decodePngRows(const QByteArray& file, const PngLayout& layout);

}  // namespace imaging
