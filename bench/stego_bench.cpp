// Hidden messages: a 1 MB message round trip against a plain copy of the bytes
// the round trip touches, and a read of a picture that holds no message.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchPicture.h"
#include "imaging/PictureMemory.h"
#include "stego/HiddenMessage.h"

namespace {

const QString& megabyteMessage() {
    static const QString text = [] {
        QString t;
        t.reserve(1 << 20);
        for (int i = 0; i < (1 << 20); ++i) t.append(QChar(32 + (i * 7) % 95));
        return t;
    }();
    return text;
}

// Bytes of the pixels a message of `length` characters occupies.
size_t streamPixelBytes(int64_t length) {
    return size_t(stego::PixelsNeeded(length)) * 4;
}

}  // namespace

// Hiding copies the whole picture (into memory made as the program makes it)
// and writes the stream's pixels; reading reads them again.
static void BM_Baseline_StegoTouchedCopy(benchmark::State& state) {
    const QImage& src = benchPicture();
    std::vector<uchar> readBack(streamPixelBytes(megabyteMessage().size()));
    for (auto _ : state) {
        QImage copy = imaging::newPicture(src.size());
        std::memcpy(copy.bits(), src.constBits(), size_t(src.sizeInBytes()));
        std::memcpy(readBack.data(), copy.constBits(), readBack.size());
        benchmark::DoNotOptimize(readBack.data());
    }
}
BENCHMARK(BM_Baseline_StegoTouchedCopy)->Unit(benchmark::kMillisecond);

static void BM_Stego_RoundTrip1MB(benchmark::State& state) {
    const QImage& src = benchPicture();
    for (auto _ : state) {
        const QImage hidden = stego::HideTextInImage(src, megabyteMessage(), QStringLiteral("key"));
        auto text = stego::ExtractTextFromImage(hidden, QStringLiteral("key"));
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel("vs BM_Baseline_StegoTouchedCopy<=2");
}
BENCHMARK(BM_Stego_RoundTrip1MB)->Unit(benchmark::kMillisecond);

// Must stay well under a millisecond: only the flag and length pixels are read.
static void BM_Stego_ReadWithoutMessage(benchmark::State& state) {
    const QImage& src = benchPicture();
    for (auto _ : state) {
        auto result = stego::ExtractTextFromImage(src, QString());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_Stego_ReadWithoutMessage)->Unit(benchmark::kMicrosecond);
