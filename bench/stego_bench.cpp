// Hidden messages: a 1 MB message round trip against a plain copy of the bytes
// the round trip touches, a read of a picture that holds no message, and the
// reading window showing the longest message.
#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <cstring>
#include <vector>

#include "BenchPicture.h"
#include "imaging/PictureMemory.h"
#include "stego/HiddenMessage.h"
#include "stego/MessageDisplay.h"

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

// The reading window showing the longest message the reader accepts as one
// line (10,000,000 characters), against the same text in lines of 80, which a
// text area always showed quickly: a long line must cost no more.
namespace {

QString tenMillionCharacters(bool inLines) {
    QString text;
    text.reserve(10'000'000);
    for (int i = 0; i < 10'000'000; ++i)
        text.append(inLines && i % 81 == 80 ? QChar(u'\n') : QChar(33 + (i * 7) % 94));
    return text;
}

void showInArea(benchmark::State& state, const QString& text) {
    stego::MessageView area;
    area.resize(710, 278);
    area.show();
    for (auto _ : state) {
        stego::showMessage(area, text);
        area.repaint();
    }
}

}  // namespace

static void BM_Baseline_StegoShowLinesOf80(benchmark::State& state) {
    showInArea(state, tenMillionCharacters(true));
}
BENCHMARK(BM_Baseline_StegoShowLinesOf80)->Unit(benchmark::kMillisecond);

static void BM_Stego_ShowOneLineOfTenMillion(benchmark::State& state) {
    showInArea(state, tenMillionCharacters(false));
    state.SetLabel("vs BM_Baseline_StegoShowLinesOf80<=1.5");
}
BENCHMARK(BM_Stego_ShowOneLineOfTenMillion)->Unit(benchmark::kMillisecond);
