// vexlo-scanner: the scanner's child program. The viewer runs it
// (acquire/ScannerProgram, through imaging/ChildProgram) so that a scanner
// driver that crashes, hangs or runs wild ends this process, never the viewer.
// Its arguments and answers: acquire/ScannerProtocol.h.
#include <signal.h>

#include <QStringList>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "acquire/SaneScanner.h"
#include "acquire/ScannerProtocol.h"

#ifdef __SANITIZE_ADDRESS__
// Run by the sanitizer build's tests: a driver's memory fault ends the program
// as a crash does, and a crash stays a crash; the leaks that drivers and
// libraries keep until exit are no fault of a scan.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0:abort_on_error=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
}
#endif

namespace {

std::mutex sayLock;

void say(const QByteArray& line) {
    std::lock_guard<std::mutex> lock(sayLock);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int scan(const scanner_protocol::ScanRequest& request) {
    // The viewer cancels a scan with SIGTERM. It is taken by a thread of its
    // own (blocked everywhere else, the driver's threads included), which
    // cancels the scan as SANE allows from another thread. Both live until
    // the process ends.
    sigset_t terminate;
    sigemptyset(&terminate);
    sigaddset(&terminate, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
    static SaneScanner scanner;
    static std::atomic<bool> cancelled{false};
    std::thread([terminate] {
        int signal = 0;
        if (sigwait(&terminate, &signal) != 0) return;
        cancelled = true;
        scanner.cancel();
    }).detach();
    // A viewer that stops reading is a write that fails, not a signal.
    ::signal(SIGPIPE, SIG_IGN);

    scanner_protocol::FrameWriter frames(request.descriptor);
    std::optional<PictureType> sent;
    try {
        sent = scanner.scan(request.device, request.settings, frames, cancelled);
    } catch (const scanner_protocol::FrameStreamClosed&) {
    }
    say(sent && !cancelled ? scanner_protocol::scannedLine(*sent)
                           : scanner_protocol::kCancelledLine);
    return 0;
}

int run(const QStringList& arguments) {
    const QString command = arguments.value(0);
    if (command == QLatin1String("devices") && arguments.size() == 1) {
        for (const ScannerDevice& device : SaneScanner().devices())
            say(scanner_protocol::deviceLine(device));
        return 0;
    }
    if (command == QLatin1String("options") && arguments.size() == 2) {
        say(scanner_protocol::optionsLine(SaneScanner().options(arguments[1])));
        return 0;
    }
    if (const std::optional<scanner_protocol::ScanRequest> request =
            scanner_protocol::scanRequest(arguments))
        return scan(*request);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    int status = 0;
    try {
        status = run(arguments);
    } catch (const std::bad_alloc&) {
        say(scanner_protocol::failureLine(
            QStringLiteral("The scanner's driver stopped working: it needed more memory than "
                           "it is given.")));
    } catch (const std::exception& error) {
        say(scanner_protocol::failureLine(QString::fromStdString(error.what())));
    }
    if (status == 0) say(scanner_protocol::kEndLine);
    // Nothing more of the drivers' is run: what they do at exit cannot undo the answer.
    std::_Exit(status);
}
