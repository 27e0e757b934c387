#pragma once

#include <Magick++.h>

#include <QImage>

// The one bridge between our pictures (QImage, Format_ARGB32, non-premultiplied)
// and GraphicsMagick images. Bulk pixel import/export, never per pixel. The
// installed GraphicsMagick keeps 16 bits per sample; 8-bit values convert
// exactly both ways (v * 257 and back).
namespace imaging {

// A GraphicsMagick exception record, released however the call ends.
struct MagickExceptionInfo {
    MagickLib::ExceptionInfo info;
    MagickExceptionInfo() { MagickLib::GetExceptionInfo(&info); }
    ~MagickExceptionInfo() { MagickLib::DestroyExceptionInfo(&info); }
    MagickExceptionInfo(const MagickExceptionInfo&) = delete;
    MagickExceptionInfo& operator=(const MagickExceptionInfo&) = delete;
    // Throws GraphicsMagick's own exception for an error (warnings pass).
    void throwIfError() {
        if (info.severity >= MagickLib::ErrorException) Magick::throwException(info);
    }
};

// Initialises GraphicsMagick once per process (safe to call often).
void ensureMagickInitialised();

// Our picture as a GraphicsMagick image; with a matte channel only when the
// picture has a pixel that is not fully opaque.
Magick::Image toMagick(const QImage& picture);

// A GraphicsMagick image as our picture (Format_ARGB32).
QImage fromMagick(const Magick::Image& image);

// Runs `operation` on the picture as a GraphicsMagick image and hands back the
// result as our picture. Warnings do not stop it; errors throw.
template <class Operation>
QImage withMagick(const QImage& picture, Operation operation) {
    Magick::Image image = toMagick(picture);
    image.quiet(true);
    operation(image);
    return fromMagick(image);
}

// Scales a 0..255 level to GraphicsMagick's sample range (MaxRGB).
inline double levelToQuantum(double level255) {
    return level255 * MaxRGB / 255.0;
}

}  // namespace imaging
