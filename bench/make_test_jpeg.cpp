// Writes a photo-like JPEG of any size for bench/viewers: the benchmarks'
// gradients with texture and grain, at quality 90 with 4:2:0 sampling, so the
// file is about as large as a camera's for the same number of pixels.
//
//   vexlo-bench-jpeg WIDTH HEIGHT FILE
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FILE\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    if (width < 1 || height < 1 || width > 65000 || height > 65000) {
        std::fprintf(stderr, "sizes must lie within 1 to 65000\n");
        return 2;
    }
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        unsigned char* line = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 26) - 32;
            auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v); };
            line[3 * x] = clamp(int(int64_t(x) * 255 / width) + grain);
            line[3 * x + 1] = clamp(int(int64_t(y) * 255 / height) + grain);
            line[3 * x + 2] =
                clamp(int(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013)) + grain);
        }
    }
    std::unique_ptr<void, int (*)(tjhandle)> compressor(tjInitCompress(), tjDestroy);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (!compressor || tjCompress2(compressor.get(), rgb.data(), width, 0, height, TJPF_RGB, &jpeg,
                                   &size, TJSAMP_420, 90, 0) != 0) {
        std::fprintf(stderr, "compression failed\n");
        return 1;
    }
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> owned(jpeg, tjFree);
    FILE* file = std::fopen(argv[3], "wb");
    const bool written = file && std::fwrite(jpeg, 1, size, file) == size;
    if (file && std::fclose(file) != 0) return 1;
    return written ? 0 : 1;
}
