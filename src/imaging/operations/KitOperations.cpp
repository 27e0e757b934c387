// The operations made of our own effects kit, in the units their dialogs hand back.
#include "imaging/effects/Effects.h"
#include "imaging/operations/Blur.h"
#include "imaging/operations/BrightnessContrast.h"
#include "imaging/operations/ConvolutionFilter.h"
#include "imaging/operations/GainBias.h"
#include "imaging/operations/OilPaint.h"
#include "imaging/operations/ParameterCheck.h"
#include "imaging/operations/Sepia.h"

namespace fx = imaging::effects;

namespace imaging::operations {

QImage apply(const QImage& picture, const Blur& params) {
    return fx::apply(picture, fx::GaussianBlur{params.radius});
}

// Both dialog values count in thousandths, so 250 becomes 0.25 for the kit. Brightness and
// contrast go over as one effect, in that order.
QImage apply(const QImage& picture, const BrightnessContrast& params) {
    return fx::apply(picture, fx::BrightnessThenContrast{{params.BrightnessValue / 1000.0},
                                                         {params.ContrastValue / 1000.0}});
}

// Dividing by 100.0 keeps the fraction that an integer division would drop: the neutral 50 becomes
// 0.5, not 0.
QImage apply(const QImage& picture, const GainBias& params) {
    return fx::apply(picture, fx::GainBias{params.GainValue / 100.0, params.BiasValue / 100.0});
}

// The level is in thousandths too: 500 gives 0.5.
QImage apply(const QImage& picture, const Sepia& params) {
    return fx::apply(picture, fx::Sepia{params.SepiaLevel / 1000.0});
}

QImage apply(const QImage& picture, const OilPaint& params) {
    // The range is settled before the narrowing to int below, so the cast cannot change the size.
    // Both 0 and 20 pass.
    require(params.OilBrushSize >= 0 && params.OilBrushSize <= 20,
            "The brush size must lie within 0 to 20.");
    // The brush size passes as a whole number, while smoothness is in hundredths: 25 becomes 0.25.
    return fx::apply(picture, fx::OilPaint{int(params.OilBrushSize), params.OilSmoothness / 100.0});
}

QImage apply(const QImage& picture, const ConvolutionFilter& params) {
    require(params.ConvolutionType >= 0 && params.ConvolutionType <= 5,
            "Unknown convolution type.");
    // Type and weight are both checked before either is cast to int.
    require(params.ConvolutionSmoothWeight >= 0 && params.ConvolutionSmoothWeight <= 255,
            "The smooth weight must lie within 0 to 255.");
    return fx::apply(
        picture, fx::Convolution{int(params.ConvolutionType), int(params.ConvolutionSmoothWeight)});
}

}  // namespace imaging::operations
