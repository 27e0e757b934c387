#pragma once

#include <QImage>
#include <array>
#include <cstdint>

// Our own effects kit: plain pixel code on Format_ARGB32 pictures (any other
// format is converted first). Every effect is one pure function
//   QImage apply(const QImage& picture, const Params& params)
// that leaves its input alone and returns a new picture of the same size, alpha
// kept. Settings an effect cannot take throw std::invalid_argument with a
// message for the user; a picture too large for memory throws std::bad_alloc.
// Neutral settings give back the picture unchanged.
namespace imaging::effects {

// Gaussian blur; sigma = radius / 3. Radius 0 is the identity. Below radius 15 a
// Gaussian kernel (at most 31 taps), above it three running box sums per
// direction, whose cost does not grow with the radius.
struct GaussianBlur {
    double radius = 0.0;  // 0..1000
};

// Brightness shift; value -1..1 (the command passes -0.5..0.5), 0 is neutral.
struct Brightness {
    double value = 0.0;
};

// Contrast about mid grey; value -1..1 exclusive (the command passes -0.6..0.6).
struct Contrast {
    double value = 0.0;
};

// Brightness, then contrast on its result, in one pass.
struct BrightnessThenContrast {
    Brightness brightness;
    Contrast contrast;
};

// Stretches each colour channel's darkest..brightest level to 0..255.
struct ContrastStretch {};

// Histogram equalisation, each colour channel on its own.
struct Equalize {};

// Schlick's gain and bias; both 0..1, 0.5 and 0.5 is neutral.
struct GainBias {
    double gain = 0.5;
    double bias = 0.5;
};

// Grey by Rec. 601 luma.
struct GreyScale {};

// Negative of the colour channels.
struct Invert {};

// Blend toward the classic sepia tone matrix; level 0..1, 0 is neutral.
struct Sepia {
    double level = 0.0;
};

// The six 3x3 kernels; smoothWeight is the centre weight of kSmooth.
struct Convolution {
    enum Type { kSmooth = 0, kSharpen, kEdgeDetect, kMeanRemoval, kEmboss, kBlur };
    int type = kSharpen;
    int smoothWeight = 0;  // 0..255
};

// Oil paint: each pixel takes the mean colour of the most frequent intensity
// class in its (2 brushSize + 1)^2 neighbourhood. brushSize 0 is the identity;
// smoothness 0..1, more smoothness fewer intensity classes.
struct OilPaint {
    int brushSize = 3;  // 0..20
    double smoothness = 0.7;
};

// Input range, gamma and output range of one channel. Equal input levels make
// a step: levels below them give outLow, the rest outHigh.
struct ChannelLevels {
    int inLow = 0, inHigh = 255;
    double gamma = 1.0;  // > 0; above 1 lightens the mid tones
    int outLow = 0, outHigh = 255;
};

// Levels: `all` first, then each colour channel's own levels.
struct Levels {
    ChannelLevels all, red, green, blue;
};

QImage apply(const QImage& picture, const GaussianBlur& params);
QImage apply(const QImage& picture, const Brightness& params);
QImage apply(const QImage& picture, const Contrast& params);
QImage apply(const QImage& picture, const BrightnessThenContrast& params);
QImage apply(const QImage& picture, const ContrastStretch& params);
QImage apply(const QImage& picture, const Equalize& params);
QImage apply(const QImage& picture, const GainBias& params);
QImage apply(const QImage& picture, const GreyScale& params);
QImage apply(const QImage& picture, const Invert& params);
QImage apply(const QImage& picture, const Sepia& params);
QImage apply(const QImage& picture, const Convolution& params);
QImage apply(const QImage& picture, const OilPaint& params);
QImage apply(const QImage& picture, const Levels& params);

// Per-channel histograms of a picture (counts of each level 0..255); luminance
// by Rec. 601 luma.
struct Histograms {
    std::array<uint64_t, 256> red{}, green{}, blue{}, luminance{};
};
Histograms histograms(const QImage& picture);
// The same without the luminance, which is left all 0.
Histograms channelHistograms(const QImage& picture);

}  // namespace imaging::effects
