// The baseline many ratios are measured against: one plain copy of the picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchPicture.h"

static void BM_Baseline_MemoryCopy(benchmark::State& state) {
    const QImage& src = benchPicture();
    std::vector<uchar> dst(src.sizeInBytes());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.constBits(), dst.size());
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_Baseline_MemoryCopy)->Unit(benchmark::kMillisecond);
