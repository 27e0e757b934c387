#include "barcodes/RowPixels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace barcodes {

namespace {

// The local grey is taken over blocks of this many pixels.
constexpr int kLocalGreyBlock = 8;

// Eight rows of eight bytes turned over their diagonal in place, each row one
// 64-bit word (byte i its column i): three rounds of swaps, of single bytes in
// 2 x 2 blocks, of pairs in 4 x 4 and of halves in 8 x 8.
void transposeEight(std::uint64_t (&rows)[8]) {
    constexpr std::uint64_t kBytes = 0x00FF00FF00FF00FFULL, kPairs = 0x0000FFFF0000FFFFULL,
                            kHalves = 0x00000000FFFFFFFFULL;
    for (int i = 0; i < 8; i += 2) {
        const std::uint64_t t = ((rows[i] >> 8) ^ rows[i + 1]) & kBytes;
        rows[i + 1] ^= t;
        rows[i] ^= t << 8;
    }
    for (const int i : {0, 1, 4, 5}) {
        const std::uint64_t t = ((rows[i] >> 16) ^ rows[i + 2]) & kPairs;
        rows[i + 2] ^= t;
        rows[i] ^= t << 16;
    }
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t t = ((rows[i] >> 32) ^ rows[i + 4]) & kHalves;
        rows[i + 4] ^= t;
        rows[i] ^= t << 32;
    }
}

}  // namespace

bool ofTwoWidthsOnly(const std::uint8_t* row, int from, int to) {
    constexpr size_t kFewestRuns = 20, kFewestWide = 6;
    if (to - from < int(2 * kFewestRuns)) return false;
    const auto [darkest, lightest] = std::minmax_element(row + from, row + to + 1);
    if (*lightest - *darkest < 2) return false;
    const int middle = (*darkest + *lightest) / 2;
    std::vector<int> runs;
    for (int x = from, start = from; x <= to + 1; ++x)
        if (x == to + 1 || (row[x] < middle) != (row[start] < middle)) {
            runs.push_back(x - start);
            start = x;
        }
    // The first and last may run on past the code's ends.
    if (runs.size() < kFewestRuns + 2) return false;
    runs.erase(runs.begin());
    runs.pop_back();
    std::sort(runs.begin(), runs.end());
    const int narrow = runs[runs.size() / 4];
    const auto firstWide = std::upper_bound(runs.begin(), runs.end(), 3 * narrow / 2);
    if (runs.end() - firstWide < std::ptrdiff_t(kFewestWide)) return false;
    for (auto wide = firstWide + 1; wide != runs.end(); ++wide)
        if (2 * (*wide - *(wide - 1)) >= narrow) return false;
    return true;
}

std::vector<std::uint8_t> transposedPixels(const std::uint8_t* pixels, int width, int height,
                                           int rowStride) {
    std::vector<std::uint8_t> out(size_t(width) * size_t(height));
    // Blocks of 8 x 8 a few words each (the machine's byte order decides which
    // byte of a word is column 0), the edges pixel by pixel.
    constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    const int blockWidth = kLittleEndian ? width / 8 * 8 : 0,
              blockHeight = kLittleEndian ? height / 8 * 8 : 0;
    for (int y0 = 0; y0 < blockHeight; y0 += 8)
        for (int x0 = 0; x0 < blockWidth; x0 += 8) {
            std::uint64_t rows[8];
            for (int r = 0; r < 8; ++r)
                std::memcpy(&rows[r], pixels + size_t(y0 + r) * size_t(rowStride) + size_t(x0), 8);
            transposeEight(rows);
            for (int c = 0; c < 8; ++c)
                std::memcpy(out.data() + size_t(x0 + c) * size_t(height) + size_t(y0), &rows[c], 8);
        }
    const auto copyPixels = [&](int yFrom, int yTo, int xFrom, int xTo) {
        for (int y = yFrom; y < yTo; ++y)
            for (int x = xFrom; x < xTo; ++x)
                out[size_t(x) * size_t(height) + size_t(y)] =
                    pixels[size_t(y) * size_t(rowStride) + size_t(x)];
    };
    copyPixels(0, blockHeight, blockWidth, width);
    copyPixels(blockHeight, height, 0, width);
    return out;
}

std::vector<std::uint8_t> reducedByThree(const std::uint8_t* pixels, int width, int height,
                                         int rowStride) {
    const int outWidth = width / kReduction, outHeight = height / kReduction;
    std::vector<std::uint8_t> out(size_t(outWidth) * size_t(outHeight));
    std::vector<int> sums(size_t(std::max(outWidth, 0)));
    for (int y = 0; y < outHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < kReduction; ++dy) {
            const std::uint8_t* in = pixels + size_t(y * kReduction + dy) * size_t(rowStride);
            for (int x = 0; x < outWidth; ++x, in += kReduction)
                for (int dx = 0; dx < kReduction; ++dx) sums[size_t(x)] += in[dx];
        }
        std::uint8_t* row = out.data() + size_t(y) * size_t(outWidth);
        for (int x = 0; x < outWidth; ++x)
            row[x] = std::uint8_t(sums[size_t(x)] / (kReduction * kReduction));
    }
    return out;
}

bool toldAtLocalGrey(const std::uint8_t* row, int length, int reach, int leastContrast,
                     int groundChange, std::vector<std::uint8_t>& out) {
    out.resize(size_t(std::max(length, 0)));
    if (length <= 0) return false;
    // Block by block: the darkest and lightest of each few pixels, then of the
    // blocks within reach of each, whose halfway grey every pixel of the block
    // is told at; and first whether the ground changes at all.
    const int blocks = (length + kLocalGreyBlock - 1) / kLocalGreyBlock;
    const int blocksReach = std::max(1, reach / kLocalGreyBlock);
    std::vector<std::uint8_t> blockDark(size_t(blocks), 255), blockLight(size_t(blocks), 0);
    for (int x = 0; x < length; ++x) {
        const size_t block = size_t(x / kLocalGreyBlock);
        blockDark[block] = std::min(blockDark[block], row[x]);
        blockLight[block] = std::max(blockLight[block], row[x]);
    }
    std::vector<int> parting(size_t(blocks), -1);
    int palestGround = 0, darkestGround = 255;
    for (int b = 0; b < blocks; ++b) {
        int dark = 255, light = 0;
        for (int near = std::max(0, b - blocksReach); near <= std::min(blocks - 1, b + blocksReach);
             ++near) {
            dark = std::min(dark, int(blockDark[size_t(near)]));
            light = std::max(light, int(blockLight[size_t(near)]));
        }
        if (light - dark < leastContrast) continue;
        parting[size_t(b)] = dark + light;
        palestGround = std::max(palestGround, light);
        darkestGround = std::min(darkestGround, light);
    }
    if (palestGround - darkestGround < groundChange) return false;
    for (int x = 0; x < length; ++x) {
        const int twice = parting[size_t(x / kLocalGreyBlock)];
        out[size_t(x)] = twice >= 0 && 2 * row[x] < twice ? 0 : 255;
    }
    return true;
}

int partingGrey(const std::uint8_t* pixels, int width, int height, int rowStride,
                int leastContrast) {
    std::array<long long, 256> count{};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + size_t(y) * size_t(rowStride);
        for (int x = 0; x < width; ++x) ++count[row[x]];
    }
    int darkest = 0, lightest = 255;
    while (darkest < 256 && count[size_t(darkest)] == 0) ++darkest;
    while (lightest >= 0 && count[size_t(lightest)] == 0) --lightest;
    if (darkest > lightest || lightest - darkest < leastContrast) return -1;
    long long all = 0;
    double sum = 0;
    for (int v = darkest; v <= lightest; ++v) {
        all += count[size_t(v)];
        sum += double(v) * double(count[size_t(v)]);
    }
    long long dark = 0;
    double darkSum = 0, best = -1;
    int parting = darkest;
    for (int v = darkest; v < lightest; ++v) {
        dark += count[size_t(v)];
        darkSum += double(v) * double(count[size_t(v)]);
        const long long light = all - dark;
        if (dark == 0 || light == 0) continue;
        const double apart = darkSum / double(dark) - (sum - darkSum) / double(light);
        const double between = double(dark) * double(light) * apart * apart;
        if (between > best) {
            best = between;
            parting = v;
        }
    }
    return parting;
}

bool toldAtPaleParting(const std::uint8_t* row, int length, int leastApart, int mostApart,
                       int fewestEdges, std::vector<std::uint8_t>& out) {
    if (length <= 0) return false;
    // Every few pixels, in greys of four, tell its greys well enough, at a
    // part of the cost, on the many rows that are no pale print.
    constexpr int kSampledEvery = 4, kGreysABin = 4, kBins = 256 / kGreysABin;
    std::array<int, kBins> count{};
    int samples = 0;
    for (int x = 0; x < length; x += kSampledEvery, ++samples) ++count[row[x] / kGreysABin];
    int darkest = 0, lightest = kBins - 1;
    while (count[size_t(darkest)] == 0) ++darkest;
    while (count[size_t(lightest)] == 0) --lightest;
    if ((lightest - darkest) * kGreysABin < leastApart) return false;
    // The bin that parts them best (Otsu's method), and how far apart the
    // means of its two sides lie.
    double sum = 0;
    for (int bin = darkest; bin <= lightest; ++bin) sum += double(bin) * count[size_t(bin)];
    int dark = 0, parting = darkest;
    double darkSum = 0, best = -1, apart = 0;
    for (int bin = darkest; bin < lightest; ++bin) {
        if (count[size_t(bin)] == 0) continue;  // parts them as the bin before did
        dark += count[size_t(bin)];
        darkSum += double(bin) * count[size_t(bin)];
        const int light = samples - dark;
        const double apartHere = (sum - darkSum) / light - darkSum / dark;
        const double between = double(dark) * light * apartHere * apartHere;
        if (between > best) {
            best = between;
            parting = bin;
            apart = apartHere * kGreysABin;
        }
    }
    if (apart < leastApart || apart >= mostApart) return false;
    // Bars and spaces cross from well below the parting grey to well above
    // within a few pixels: not noise round it, nor a photograph's slow shades.
    constexpr int kSharpEdge = 3;
    const double threshold = (parting + 1) * kGreysABin - 0.5;
    const double darkBelow = threshold - apart / 4, lightAbove = threshold + apart / 4;
    int edges = 0, side = 0, lastOnSide = 0;
    for (int x = 0; x < length && edges < fewestEdges; ++x) {
        const int now = row[x] < darkBelow ? -1 : row[x] > lightAbove ? 1 : 0;
        if (now == 0) continue;
        edges += side != 0 && now != side && x - lastOnSide <= kSharpEdge;
        side = now;
        lastOnSide = x;
    }
    if (edges < fewestEdges) return false;
    out.resize(size_t(length));
    for (int x = 0; x < length; ++x) out[size_t(x)] = row[x] < threshold ? 0 : 255;
    return true;
}

}  // namespace barcodes
