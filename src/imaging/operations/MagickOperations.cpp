// The operations GraphicsMagick does for us, in the units their dialogs hand back.
#include <algorithm>
#include <cmath>
#include <optional>

#include "imaging/MagickBridge.h"
#include "imaging/PictureMemory.h"
#include "imaging/PixelAccess.h"
#include "imaging/QuickCommands.h"
#include "imaging/ShearRotation.h"
#include "imaging/effects/Effects.h"
#include "imaging/operations/AddBorder.h"
#include "imaging/operations/FreeRotation.h"
#include "imaging/operations/ParameterCheck.h"
#include "imaging/operations/Resize.h"
#include "imaging/operations/Sharpen.h"

namespace imaging::operations {

// A radius of 0 is allowed, as GraphicsMagick then picks a kernel width from sigma; sigma itself
// must be above 0.
QImage apply(const QImage& picture, const Sharpen& params) {
    require(std::isfinite(params.radius) && std::isfinite(params.sigma) && params.radius >= 0 &&
                params.radius <= 100 && params.sigma > 0 && params.sigma <= 100,
            "The sharpen sigma must lie above 0 and the radius within 0 to 100.");
    return withMagick(picture,
                      [&](Magick::Image& image) { image.sharpen(params.radius, params.sigma); });
}

// Works out the size the resize will give without touching a pixel, and returns an empty string
// when there is no objection to it. With AspectRatio set the asked size is taken as it stands.
QString resizeSizeRefusal(QSize picture, const Resize& params) {
    int64_t width = params.width, height = params.height;
    // An empty picture skips the fit, which would divide by its zero width or height.
    if (!params.AspectRatio && !picture.isEmpty()) {
        // GraphicsMagick's fit within width x height, the aspect ratio kept.
        const double scale =
            std::min(double(width) / picture.width(), double(height) / picture.height());
        // The smaller scale wins, so both sides fit: 400 x 300 into 200 x 200 scales by 0.5 and
        // gives 200 x 150. Adding 0.5 before the floor rounds to the nearest pixel; a very thin
        // picture can reach 0, as 1000 x 1 into 100 x 100 gives 100 x 0.
        width = int64_t(std::floor(scale * picture.width() + 0.5));
        height = int64_t(std::floor(scale * picture.height() + 0.5));
    }
    const QString refusal = resultSizeRefusal(width, height);
    return refusal.isEmpty() ? refusal : QStringLiteral("The resized picture ") + refusal;
}

QImage apply(const QImage& picture, const Resize& params) {
    // These bounds come first, so the casts to unsigned further down keep the values.
    require(params.width >= 1 && params.width <= kLargestSide && params.height >= 1 &&
                params.height <= kLargestSide,
            "The new width and height must each lie within 1 to 32767 pixels.");
    require(params.ImageResizeFilter >= 0 && params.ImageResizeFilter <= 5,
            "Unknown resize filter.");
    // The predicted result is judged before GraphicsMagick is given the picture.
    require(resizeSizeRefusal(picture.size(), params));
    return withMagick(picture, [&](Magick::Image& image) {
        Magick::Geometry size(unsigned(params.width), unsigned(params.height));
        size.aspect(params.AspectRatio);  // true: exactly this size, ratio ignored
        // The order is that of ImageResizeFilter's values, so 3 selects the box filter. Entry 0
        // only holds the place: that value takes the branch without a filter and leaves the choice
        // to the library.
        static const Magick::FilterTypes filters[] = {
            Magick::UndefinedFilter, Magick::LanczosFilter,  Magick::CubicFilter,
            Magick::BoxFilter,       Magick::TriangleFilter, Magick::GaussianFilter};
        if (params.ImageResizeFilter == 0)
            image.resize(size);
        else
            image.resize(size, filters[params.ImageResizeFilter]);
    });
}

namespace {
void requireAngle(const FreeRotation& params) {
    require(params.Rotation >= -360 && params.Rotation <= 360,
            "The angle must lie within -360 to 360 degrees.");
}

// The colour GraphicsMagick gives the corners of a turned picture of ours.
QRgb magickBackground() {
    // Worked out once, on the first call, by converting a one-pixel picture and reading back its
    // background; later calls return the stored colour.
    static const QRgb colour = [] {
        QImage pixel(1, 1, QImage::Format_ARGB32);
        pixel.fill(Qt::black);
        const Magick::Color c = toMagick(pixel).backgroundColor();
        // Brings a 16-bit sample to the nearest 8-bit level: 65535 gives 65663 / 257, cut to 255,
        // while 128 gives 0 and 129 gives 1.
        const auto level = [](Magick::Quantum q) { return int((uint32_t(q) + 128u) / 257u); };
        return qRgb(level(c.redQuantum()), level(c.greenQuantum()), level(c.blueQuantum()));
    }();
    return colour;
}

// An opaque picture turns by our own shears, pixel for pixel GraphicsMagick's
// result in a fraction of its memory; one with transparency by GraphicsMagick.
QImage rotate(const QImage& picture, const FreeRotation& params, std::optional<QRgb> corners) {
    // Both public turns come through here, so the angle is checked once for them. Without a value
    // in `corners` the picture's GraphicsMagick background is used.
    requireAngle(params);
    const double degrees = double(params.Rotation);
    const QImage argb = asArgb32(picture);
    // The shears need the corner colour handed to them, so the default is looked up here; the
    // other path already has it in the image.
    if (!hasTransparency(argb))
        return rotateByShears(argb, degrees, corners ? *corners : magickBackground());
    return withMagick(picture, [&](Magick::Image& image) {
        // The colour must be set before the turn, because rotate fills the corners from the
        // image's background. ColorRGB takes components from 0 to 1, hence the division by 255.
        if (corners)
            image.backgroundColor(Magick::ColorRGB(qRed(*corners) / 255.0, qGreen(*corners) / 255.0,
                                                   qBlue(*corners) / 255.0));
        image.rotate(degrees);
    });
}
}  // namespace

QImage apply(const QImage& picture, const FreeRotation& params) {
    return rotate(picture, params, std::nullopt);
}

QImage applyOnWhite(const QImage& picture, const FreeRotation& params) {
    return rotate(picture, params, qRgb(255, 255, 255));
}

// Returns an empty string when the bordered size is acceptable, otherwise a whole sentence for the
// user.
QString borderSizeRefusal(QSize picture, int64_t width) {
    const QString prefix = QStringLiteral("With this border the picture ");
    // Checked first, so the sides below cannot overflow.
    if (width > kLargestSide)
        return prefix +
               QStringLiteral("would be wider and higher than %1 pixels.").arg(kLargestSide);
    // The border lies on both sides, so each dimension grows by twice the width: 1000 x 800 with a
    // border of 10 becomes 1020 x 820.
    const QString refusal =
        resultSizeRefusal(picture.width() + 2 * width, picture.height() + 2 * width);
    return refusal.isEmpty() ? refusal : prefix + refusal;
}

QImage apply(const QImage& picture, const AddBorder& params) {
    // The lower bound matters to borderSizeRefusal as well, which tests only for widths that are
    // too large.
    require(params.BorderWidth >= 0 && params.BorderWidth <= kLargestSide,
            "The border width must lie within 0 to 32767 pixels.");
    // Each bevel within the width before the sum, which then cannot overflow.
    require(params.BorderInnerBevel >= 0 && params.BorderOuterBevel >= 0 &&
                params.BorderInnerBevel <= params.BorderWidth &&
                params.BorderOuterBevel <= params.BorderWidth &&
                params.BorderInnerBevel + params.BorderOuterBevel <= params.BorderWidth,
            "The bevels may not be wider together than the border.");
    // qRgb keeps just the low eight bits of each component, so an unchecked 256 would turn into 0.
    require(withinLevels(params.BorderRed) && withinLevels(params.BorderGreen) &&
                withinLevels(params.BorderBlue),
            "Each colour component of the border must lie within 0 to 255.");
    // Before any pixel of the result is allocated.
    require(borderSizeRefusal(picture.size(), params.BorderWidth));
    // Reached only after every check, so a zero border with a bevel or a colour out of range has
    // already been refused.
    if (params.BorderWidth == 0) return asArgb32(picture);  // a border of nothing
    // Our own frame, GraphicsMagick's pixels.
    return addFrame(picture, int(params.BorderWidth), int(params.BorderInnerBevel),
                    int(params.BorderOuterBevel),
                    qRgb(int(params.BorderRed), int(params.BorderGreen), int(params.BorderBlue)));
}

}  // namespace imaging::operations
