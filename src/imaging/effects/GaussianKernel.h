#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging::effects {

// The library's one Gaussian kernel: 2 half + 1 symmetric taps in fixed point,
// the weights summing exactly to 1 << bits, and the weighing of byte runs by it.
// Both the effects kit's blur and the pencil sketch's blur use it.
class GaussianKernel {
public:
    // exp(-x^2 / 2 sigma^2) sampled at x = -half..half, in 16-bit weights or, with
    // `bits` 8, in 8-bit ones: then the sums fit 16 bits and twice as many lanes
    // are weighed at once.
    static GaussianKernel sampled(double sigma, int half, int bits = 16);
    // Sampled at the width that blurs as much as the continuous Gaussian of
    // `sigma` does (sampling a narrow one at whole pixels loses much of it):
    // below sigma 1 by its damping of the finest detail, above by its variance.
    static GaussianKernel matching(double sigma);

    int half() const { return int(weights_.size() / 2); }
    int taps() const { return int(weights_.size()); }

    // out[b] = sum over k of weight[k] * taps[k][b], rounded, for b in [0, n);
    // taps[half()] is the centre, taps[half() -+ j] its mirrored neighbours.
    void weigh(const uint8_t* const* taps, uint8_t* out, size_t n) const;

private:
    GaussianKernel(const std::vector<double>& weights, int bits);
    std::vector<uint32_t> weights_;
    int bits_;
};

}  // namespace imaging::effects
