// Image commands built on our effects kit and on GraphicsMagick. Each one is a
// dialog step (or none) and a pure picture-to-picture step, run by the frame.
// A command whose dialog does not exist yet works with the parameters stored
// in the document; its dialog plugs in as `askParameters = askDialog<winX>`.
#include <QString>
#include <cmath>
#include <stdexcept>

#include "app/winImageViewer.h"
#include "commands/CommandFrame.h"
#include "dialogs/adjust/winBlur.h"
#include "imaging/MagickBridge.h"
#include "imaging/effects/Effects.h"

namespace fx = imaging::effects;

namespace {

using Params = const DocumentState&;

// A command whose work is one effect of the kit, its settings read from the
// document after the dialog.
template <class MakeParams>
ImageCommand effectCommand(MakeParams makeParams) {
    ImageCommand command;
    command.apply = [makeParams](const QImage& current, winImageViewer& window) {
        return fx::apply(current, makeParams(window.doc()));
    };
    return command;
}

// A command whose work is a short GraphicsMagick sequence on the picture;
// `check` refuses the stored settings the sequence cannot take, before any
// conversion.
template <class Check, class Operation>
ImageCommand magickCommand(Check check, Operation operation) {
    ImageCommand command;
    command.apply = [check, operation](const QImage& current, winImageViewer& window) {
        check(window.doc());
        Magick::Image image = imaging::toMagick(current);
        image.quiet(true);  // warnings do not stop a command; errors do
        operation(image, window.doc());
        return imaging::fromMagick(image);
    };
    return command;
}

template <class Operation>
ImageCommand magickCommand(Operation operation) {
    return magickCommand([](Params) {}, operation);
}

void require(bool ok, const QString& message) {
    if (!ok) throw std::invalid_argument(message.toStdString());
}

bool withinLevels(int64_t v) {
    return v >= 0 && v <= 255;
}

}  // namespace

// --- Effect-kit commands ---

bool winImageViewer::ImageBlur_Action() {
    ImageCommand command = effectCommand([](Params d) {
        // Whole pixels only, as the dialog hands them back.
        return fx::GaussianBlur{std::trunc(d.radius)};
    });
    command.askParameters = askDialog<winBlur>;
    return runImageCommand(*this, command);
}

bool winImageViewer::ImageBiasGain_Action() {
    return runImageCommand(*this, effectCommand([](Params d) {
        return fx::GainBias{d.GainValue / 100.0, d.BiasValue / 100.0};
    }));
}

bool winImageViewer::ImageBrightnessandContrast_Action() {
    ImageCommand command;
    command.apply = [](const QImage& current, winImageViewer& window) {
        const DocumentState& d = window.doc();
        // Brightness first, then contrast on its result.
        return fx::apply(fx::apply(current, fx::Brightness{d.BrightnessValue / 1000.0}),
                         fx::Contrast{d.ContrastValue / 1000.0});
    };
    return runImageCommand(*this, command);
}

bool winImageViewer::ImageContrastStretch_Action() {
    return runImageCommand(*this, effectCommand([](Params) { return fx::ContrastStretch{}; }));
}

bool winImageViewer::ImageEqualize_Action() {
    return runImageCommand(*this, effectCommand([](Params) { return fx::Equalize{}; }));
}

bool winImageViewer::ImageConvolutionFilter_Action() {
    return runImageCommand(*this, effectCommand([](Params d) {
        require(d.ConvolutionType >= 0 && d.ConvolutionType <= 5,
                QStringLiteral("Unknown convolution type."));
        require(d.ConvolutionSmoothWeight >= 0 && d.ConvolutionSmoothWeight <= 255,
                QStringLiteral("The smooth weight must lie within 0 to 255."));
        return fx::Convolution{int(d.ConvolutionType), int(d.ConvolutionSmoothWeight)};
    }));
}

bool winImageViewer::ImageOilPainting_Action() {
    return runImageCommand(*this, effectCommand([](Params d) {
        require(d.OilBrushSize >= 0 && d.OilBrushSize <= 20,
                QStringLiteral("The brush size must lie within 0 to 20."));
        return fx::OilPaint{int(d.OilBrushSize), d.OilSmoothness / 100.0};
    }));
}

bool winImageViewer::ImageSepia_Action() {
    return runImageCommand(
        *this, effectCommand([](Params d) { return fx::Sepia{d.SepiaLevel / 1000.0}; }));
}

// --- GraphicsMagick one-step commands ---

namespace {
ImageCommand medianCommand(double radius) {
    return magickCommand([radius](Magick::Image& image, Params) { image.medianFilter(radius); });
}
ImageCommand edgeCommand(double radius) {
    return magickCommand([radius](Magick::Image& image, Params) { image.edge(radius); });
}
}  // namespace

bool winImageViewer::DespeckleLargeLevel1_Action() {
    return runImageCommand(*this, medianCommand(2.0));
}
bool winImageViewer::DespeckleLargeLevel2_Action() {
    return runImageCommand(*this, medianCommand(3.0));
}
bool winImageViewer::DespeckleLargeLevel3_Action() {
    return runImageCommand(*this, medianCommand(4.0));
}
bool winImageViewer::DespeckleLargeLevel4_Action() {
    return runImageCommand(*this, medianCommand(5.0));
}
bool winImageViewer::EdgeEnhancementLow_Action() {
    return runImageCommand(*this, edgeCommand(1.0));
}
bool winImageViewer::EdgeEnhancementMedium_Action() {
    return runImageCommand(*this, edgeCommand(2.0));
}
bool winImageViewer::EdgeEnhancementHigh_Action() {
    return runImageCommand(*this, edgeCommand(3.0));
}

bool winImageViewer::ImageDespeckle_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i, Params) { i.despeckle(); }));
}

bool winImageViewer::ImageEmboss_Action() {
    return runImageCommand(*this,
                           magickCommand([](Magick::Image& i, Params) { i.emboss(0.0, 1.0); }));
}

bool winImageViewer::ImageEnhance_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i, Params) { i.enhance(); }));
}

bool winImageViewer::ImageNormalize_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i, Params) { i.normalize(); }));
}

bool winImageViewer::ImageGrayScale_Action() {
    return runImageCommand(
        *this, magickCommand([](Magick::Image& i, Params) { i.modulate(100.0, 0.0, 100.0); }));
}

bool winImageViewer::ImageNegative_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i, Params) { i.negate(false); }));
}

bool winImageViewer::ImageHorizontalFlip_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i, Params) { i.flop(); }));
}

bool winImageViewer::ImageVerticalFlip_Action() {
    return runImageCommand(*this, magickCommand([](Magick::Image& i, Params) { i.flip(); }));
}

// --- Resize and rotation ---

bool winImageViewer::ImageResize_Action() {
    return runImageCommand(
        *this,
        magickCommand(
            [](Params d) {
                require(d.ImageWidth >= 1 && d.ImageWidth <= kLargestPictureSide &&
                            d.ImageHeight >= 1 && d.ImageHeight <= kLargestPictureSide,
                        QStringLiteral("The new width and height must each lie within 1 to 32767 "
                                       "pixels."));
                require(d.ImageResizeFilter >= 0 && d.ImageResizeFilter <= 5,
                        QStringLiteral("Unknown resize filter."));
            },
            [](Magick::Image& image, Params d) {
                Magick::Geometry size(unsigned(d.ImageWidth), unsigned(d.ImageHeight));
                size.aspect(d.AspectRatio);  // true: exactly this size, ratio ignored
                static const Magick::FilterTypes filters[] = {
                    Magick::UndefinedFilter, Magick::LanczosFilter,  Magick::CubicFilter,
                    Magick::BoxFilter,       Magick::TriangleFilter, Magick::GaussianFilter};
                if (d.ImageResizeFilter == 0)
                    image.resize(size);
                else
                    image.resize(size, filters[d.ImageResizeFilter]);
            }));
}

namespace {
ImageCommand rotateCommand(double degrees) {
    // A positive angle turns clockwise as the picture is shown.
    return magickCommand([degrees](Magick::Image& image, Params) { image.rotate(degrees); });
}
}  // namespace

bool winImageViewer::Rotate90Deg_Action() {
    return runImageCommand(*this, rotateCommand(90.0));
}
bool winImageViewer::Rotate180Deg_Action() {
    return runImageCommand(*this, rotateCommand(180.0));
}
bool winImageViewer::Rotate270Deg_Action() {
    return runImageCommand(*this, rotateCommand(270.0));
}

bool winImageViewer::RotateFreeRotation_Action() {
    return runImageCommand(
        *this, magickCommand(
                   [](Params d) {
                       require(d.Rotation >= -360 && d.Rotation <= 360,
                               QStringLiteral("The angle must lie within -360 to 360 degrees."));
                   },
                   [](Magick::Image& image, Params d) { image.rotate(double(d.Rotation)); }));
}

// --- GraphicsMagick commands with parameters ---

bool winImageViewer::ImageAddBorder_Action() {
    return runImageCommand(
        *this,
        magickCommand(
            [](Params d) {
                require(d.BorderWidth >= 1 && d.BorderWidth <= kLargestPictureSide,
                        QStringLiteral("The border must be at least 1 pixel wide."));
                require(d.BorderInnerBevel >= 0 && d.BorderOuterBevel >= 0 &&
                            d.BorderInnerBevel + d.BorderOuterBevel <= d.BorderWidth,
                        QStringLiteral("The bevels may not be wider together than the border."));
                require(withinLevels(d.BorderRed) && withinLevels(d.BorderGreen) &&
                            withinLevels(d.BorderBlue),
                        QStringLiteral(
                            "Each colour component of the border must lie within 0 to 255."));
            },
            [](Magick::Image& image, Params d) {
                image.matteColor(Magick::ColorRGB(d.BorderRed / 255.0, d.BorderGreen / 255.0,
                                                  d.BorderBlue / 255.0));
                const auto width = unsigned(d.BorderWidth);
                image.frame(width, width, int(d.BorderInnerBevel), int(d.BorderOuterBevel));
            }));
}

bool winImageViewer::ImageBitone_Action(int) {
    return runImageCommand(
        *this,
        magickCommand(
            [](Params d) {
                if (d.BitoneBasic) {  // adaptive threshold
                    require(
                        d.AdaptiveThresholdWidth >= 1 && d.AdaptiveThresholdHeight >= 1 &&
                            d.AdaptiveThresholdWidth <= 1000 && d.AdaptiveThresholdHeight <= 1000,
                        QStringLiteral("The neighbourhood of the adaptive threshold must be 1 to "
                                       "1000 pixels wide and high."));
                    require(withinLevels(d.AdaptiveThreshold),
                            QStringLiteral("The threshold offset must lie within 0 to 255."));
                } else {
                    require(withinLevels(d.Threshhold),
                            QStringLiteral("The threshold must lie within 0 to 255."));
                }
            },
            [](Magick::Image& image, Params d) {
                image.colorSpace(Magick::GRAYColorspace);
                // Normalised in both modes, as the dialog's preview shows it.
                image.normalize();
                if (d.BitoneBasic) {
                    image.adaptiveThreshold(unsigned(d.AdaptiveThresholdWidth),
                                            unsigned(d.AdaptiveThresholdHeight),
                                            imaging::levelToQuantum(double(d.AdaptiveThreshold)));
                    image.negate(false);
                } else {
                    image.threshold(imaging::levelToQuantum(double(d.Threshhold)));
                }
                image.depth(1);
            }));
}

bool winImageViewer::ImageSharpen_Action() {
    ImageCommand command = magickCommand(
        [](Params d) {
            require(std::isfinite(d.radius) && std::isfinite(d.sigma) && d.radius >= 0 &&
                        d.radius <= 100 && d.sigma > 0 && d.sigma <= 100,
                    QStringLiteral("The sharpen sigma must lie above 0 and the radius within 0 to "
                                   "100."));
        },
        [](Magick::Image& image, Params d) { image.sharpen(d.radius, d.sigma); });
    command.needsPictureBeforeDialog = true;
    return runImageCommand(*this, command);
}
