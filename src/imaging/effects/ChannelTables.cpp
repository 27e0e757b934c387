#include "imaging/effects/ChannelTables.h"

#include "imaging/Parallel.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"

namespace imaging::effects {

QImage applyChannelTables(const QImage& picture, const uint8_t* red, const uint8_t* green,
                          const uint8_t* blue) {
    const QImage src = asArgb32(picture);
    QImage out = newPicture(src.size());
    // Tables shifted to their channel's place: one OR per channel and pixel.
    uint32_t r32[256], g32[256], b32[256];
    for (int v = 0; v < 256; ++v) {
        r32[v] = uint32_t(red[v]) << 16;
        g32[v] = uint32_t(green[v]) << 8;
        b32[v] = blue[v];
    }
    const int w = src.width();
    uchar* outBits = out.bits();  // detach once, before the threads start
    const qsizetype outStride = out.bytesPerLine();
    // A preview-sized picture is done here: starting threads would cost more
    // than the lookups.
    parallelFor(
        src.height(),
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                auto* o = reinterpret_cast<QRgb*>(outBits + y * outStride);
                for (int x = 0; x < w; ++x) {
                    const QRgb p = in[x];
                    o[x] = (p & 0xFF000000u) | r32[(p >> 16) & 0xFF] | g32[(p >> 8) & 0xFF] |
                           b32[p & 0xFF];
                }
            }
        },
        rowsPerThread(w));
    return out;
}

}  // namespace imaging::effects
