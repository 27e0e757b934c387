// vexlo-scanner-standin: speaks as the scanner's child program (vexlo-scanner)
// does, but sends the frames its device name describes, as no SANE device
// the tests have can: lines padded far past their samples, fewer lines said
// than sent, no line count at all, on pages wider than SANE's test device.
//
// A device name is one frame, or several joined by '+' (one for each colour
// part), each "KIND,DEPTH,WIDTH,BYTESPERLINE,SAIDLINES,SENTLINES" with KIND
// grey, rgb, red, green or blue and SAIDLINES -1 for none said. Byte i of
// line y of frame f is 31 * (i + y + 7 * f) mod 256. Before the frames, each
// ended by ';', may come how the device behaves besides: "wait,MS" (its
// options and its scan take MS milliseconds more) and "noise,OUT,ERR" (a
// driver that prints OUT and ERR megabytes on the standard output and error
// before it scans).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "acquire/ScannerProtocol.h"

namespace {

struct SentFrame {
    FrameFormat format;
    int sentLines = 0;
};

void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

struct Device {
    int waitMs = 0;
    int noiseMegabytes[2] = {0, 0};  // standard output, standard error
    std::vector<SentFrame> frames;
};

std::optional<std::vector<SentFrame>> framesNamed(const QString& frameList) {
    const QStringList kinds{"grey", "rgb", "red", "green", "blue"};
    std::vector<SentFrame> frames;
    for (const QString& part : frameList.split('+')) {
        const QStringList f = part.split(',');
        if (f.size() != 6 || !kinds.contains(f[0])) return std::nullopt;
        SentFrame frame;
        frame.format.kind = FrameFormat::Kind(kinds.indexOf(f[0]));
        frame.format.depth = f[1].toInt();
        frame.format.pixelsPerLine = f[2].toInt();
        frame.format.bytesPerLine = f[3].toInt();
        frame.format.lines = f[4].toInt();
        frame.format.last = false;
        frame.sentLines = f[5].toInt();
        frames.push_back(frame);
    }
    frames.back().format.last = true;
    return frames;
}

std::optional<Device> deviceNamed(const QString& name) {
    QStringList parts = name.split(';');
    const std::optional<std::vector<SentFrame>> frames = framesNamed(parts.takeLast());
    if (!frames) return std::nullopt;
    Device device;
    device.frames = *frames;
    for (const QString& part : parts) {
        const QStringList f = part.split(',');
        if (f.size() == 2 && f[0] == QLatin1String("wait")) {
            device.waitMs = f[1].toInt();
        } else if (f.size() == 3 && f[0] == QLatin1String("noise")) {
            device.noiseMegabytes[0] = f[1].toInt();
            device.noiseMegabytes[1] = f[2].toInt();
        } else {
            return std::nullopt;
        }
    }
    return device;
}

void wait(const Device& device) {
    std::this_thread::sleep_for(std::chrono::milliseconds(device.waitMs));
}

// As fast as a pipe takes it: a megabyte a write, through a megabyte of pipe.
void printNoise(const Device& device) {
    const std::vector<char> block(1 << 20, 'n');
    for (int channel = 0; channel < 2; ++channel) {
        const int descriptor = channel == 0 ? STDOUT_FILENO : STDERR_FILENO;
        ::fcntl(descriptor, F_SETPIPE_SZ, int(block.size()));
        for (int i = 0; i < device.noiseMegabytes[channel]; ++i)
            if (::write(descriptor, block.data(), block.size()) < 0) return;
    }
}

// The cases the viewer can be shown by hand, placed beside it as its
// vexlo-scanner.
void listDevices() {
    const char* devices[][2] = {
        {"rgb,16,6104,77344,10,40000", "Padded 16-bit colour that says 10 lines"},
        {"rgb,16,10000,60000,-1,40000", "16-bit colour that says no lines"},
        {"rgb,8,4960,14880,-1,40000", "A4-wide hand scanner at 600 dpi"},
        {"rgb,8,4960,14880,-1,7016", "A4-wide hand scanner at 600 dpi, one page"},
        {"grey,8,14142,14142,14142,14142", "Grey at the limit: 200 million pixels"},
        {"grey,8,13416,13416,13416,13416", "Grey, 180 million pixels"},
        {"wait,8000;grey,8,2000,2000,2000,2000", "Slow to answer: 8 seconds"},
        {"noise,0,2000;grey,8,100,100,100,100", "A driver that prints 2 GB of errors"},
    };
    for (const auto& device : devices) say(scanner_protocol::deviceLine({device[0], device[1]}));
}

int scan(const scanner_protocol::ScanRequest& request) {
    const std::optional<Device> device = deviceNamed(request.device);
    if (!device) {
        say(scanner_protocol::failureLine(QStringLiteral("No such device.")));
        return 0;
    }
    const std::vector<SentFrame>& frames = device->frames;
    wait(*device);
    ::signal(SIGPIPE, SIG_IGN);
    printNoise(*device);
    scanner_protocol::FrameWriter writer(request.descriptor);
    try {
        for (size_t f = 0; f < frames.size(); ++f) {
            const SentFrame& frame = frames[f];
            writer.begin(frame.format);
            // Each line is this run from its own start.
            std::vector<unsigned char> run(size_t(frame.format.bytesPerLine) + 256);
            for (size_t j = 0; j < run.size(); ++j) run[j] = (unsigned char)(31 * j);
            for (int y = 0; y < frame.sentLines; ++y)
                writer.add(run.data() + (size_t(y) + 7 * f) % 256,
                           size_t(frame.format.bytesPerLine));
            writer.end();
        }
    } catch (const scanner_protocol::FrameStreamClosed&) {
        say(scanner_protocol::kCancelledLine);
        return 0;
    }
    say(scanner_protocol::scannedLine(request.settings.type));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const QString command = arguments.value(0);
    if (command == QLatin1String("devices")) {
        listDevices();
    } else if (command == QLatin1String("options")) {
        if (const std::optional<Device> device = deviceNamed(arguments.value(1))) wait(*device);
        ScannerOptions options;
        options.resolutions = {600};
        options.defaultResolution = 600;
        say(scanner_protocol::optionsLine(options));
    } else if (const auto request = scanner_protocol::scanRequest(arguments)) {
        scan(*request);
    } else {
        return 2;
    }
    say(scanner_protocol::kEndLine);
    return 0;
}
