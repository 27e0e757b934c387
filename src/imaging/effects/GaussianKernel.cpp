#include "imaging/effects/GaussianKernel.h"

#include <algorithm>
#include <cmath>

#include "imaging/PixelAccess.h"

namespace imaging::effects {

namespace {

// Weights of exp(-x^2 / 2s^2) at x = -half..half, normalised.
std::vector<double> sampledGaussian(double s, int half) {
    std::vector<double> weights(size_t(2 * half + 1));
    double sum = 0;
    for (int x = -half; x <= half; ++x)
        sum += weights[size_t(x + half)] = std::exp(-0.5 * x * x / (s * s));
    for (double& v : weights) v /= sum;
    return weights;
}

double kernelVariance(const std::vector<double>& weights) {
    const int half = int(weights.size() / 2);
    double variance = 0;
    for (int x = -half; x <= half; ++x) variance += weights[size_t(x + half)] * x * x;
    return variance;
}

// Response of a symmetric kernel to a wave of `omega` radians per pixel.
double kernelResponse(const std::vector<double>& weights, double omega) {
    const int half = int(weights.size() / 2);
    double response = 0;
    for (int x = -half; x <= half; ++x) response += weights[size_t(x + half)] * std::cos(x * omega);
    return response;
}

constexpr size_t kBlock = 1024;

// The weighing in blocks whose sums stay in the nearest cache; mirrored taps
// are added before they are weighted. Acc is 16 bits for 8-bit weights
// (255 * 256 + 128 < 65536), so twice as many lanes fit a vector.
template <class Acc, int bits>
inline __attribute__((always_inline)) void weighRuns(const uint8_t* const* taps, uint8_t* out,
                                                     size_t n, const uint32_t* weights, int half,
                                                     Acc* __restrict acc) {
    constexpr Acc rounding = Acc(1u << (bits - 1));
    const Acc middle = Acc(weights[half]);
    for (size_t b0 = 0; b0 < n; b0 += kBlock) {
        const int len = int(std::min(kBlock, n - b0));
        const uint8_t* __restrict centre = taps[half] + b0;
        for (int b = 0; b < len; ++b) acc[b] = Acc(rounding + middle * centre[b]);
        for (int j = 1; j <= half; ++j) {
            const uint8_t* __restrict before = taps[half - j] + b0;
            const uint8_t* __restrict after = taps[half + j] + b0;
            const Acc weight = Acc(weights[half - j]);
            for (int b = 0; b < len; ++b) acc[b] = Acc(acc[b] + weight * Acc(before[b] + after[b]));
        }
        uint8_t* __restrict run = out + b0;
        for (int b = 0; b < len; ++b) run[b] = uint8_t(acc[b] >> bits);
    }
}

// One clone per instruction set each (target clones cannot be templates). The
// sums live in a per-thread block. (Loops over int, not size_t: with size_t
// counts GCC keeps the scalar loop, about seven times slower.)
VEXLO_WIDE_VECTORS void weighRuns8(const uint8_t* const* taps, uint8_t* out, size_t n,
                                   const uint32_t* weights, int half) {
    alignas(32) static thread_local uint16_t acc[kBlock];
    weighRuns<uint16_t, 8>(taps, out, n, weights, half, acc);
}
VEXLO_WIDE_VECTORS void weighRuns16(const uint8_t* const* taps, uint8_t* out, size_t n,
                                    const uint32_t* weights, int half) {
    alignas(32) static thread_local uint32_t acc[kBlock];
    weighRuns<uint32_t, 16>(taps, out, n, weights, half, acc);
}

}  // namespace

GaussianKernel::GaussianKernel(const std::vector<double>& weights, int bits)
    : weights_(weights.size()), bits_(bits) {
    const int half = int(weights.size() / 2);
    uint32_t sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        weights_[i] = uint32_t(std::lround(weights[i] * (1u << bits)));
        sum += weights_[i];
    }
    weights_[size_t(half)] += (1u << bits) - sum;  // exactly one in total
}

GaussianKernel GaussianKernel::sampled(double sigma, int half, int bits) {
    return GaussianKernel(sampledGaussian(sigma, half), bits == 8 ? 8 : 16);
}

GaussianKernel GaussianKernel::matching(double sigma) {
    const int half = std::max(1, int(std::ceil(3.0 * sigma)));
    constexpr double kFineWave = 3.14159265358979 / 2;
    const double fineTarget = std::exp(-0.5 * sigma * sigma * kFineWave * kFineWave);
    // Both the variance and the damping grow with the sampled width: bisect it.
    double lo = sigma * 0.5, hi = sigma * 2.0 + 1.0;
    for (int i = 0; i < 50; ++i) {
        const double mid = 0.5 * (lo + hi);
        const std::vector<double> weights = sampledGaussian(mid, half);
        const bool tooLittle = sigma < 1.0 ? kernelResponse(weights, kFineWave) > fineTarget
                                           : kernelVariance(weights) < sigma * sigma;
        (tooLittle ? lo : hi) = mid;
    }
    return sampled(0.5 * (lo + hi), half);
}

void GaussianKernel::weigh(const uint8_t* const* taps, uint8_t* out, size_t n) const {
    if (bits_ == 8)
        weighRuns8(taps, out, n, weights_.data(), half());
    else
        weighRuns16(taps, out, n, weights_.data(), half());
}

}  // namespace imaging::effects
