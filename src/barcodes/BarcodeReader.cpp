#include "barcodes/BarcodeReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "barcodes/BarcodeScan.h"
#include "barcodes/FamilyPlan.h"
#include "barcodes/FindMerging.h"
#include "barcodes/PixelHandover.h"
#include "barcodes/ReaderPasses.h"
#include "imaging/ChildProgram.h"

namespace barcodes {

namespace {

// Family names, by ZXing's flag bit, for the notice.
const std::array<const char*, kFormatFamilies> kFamilyNames = {"Aztec",
                                                               "Codabar",
                                                               "Code 39",
                                                               "Code 93",
                                                               "Code 128",
                                                               "DataBar",
                                                               "DataBar Expanded",
                                                               "Data Matrix",
                                                               "EAN-8",
                                                               "EAN-13",
                                                               "Interleaved 2 of 5",
                                                               "MaxiCode",
                                                               "PDF 417",
                                                               "QR Code",
                                                               "UPC-A",
                                                               "UPC-E",
                                                               "Micro QR Code"};

// The child stops itself at its time limit and lists what it found; it is ended
// when it has not stopped this long after.
constexpr int kStopGraceMs = 2'000;

#ifdef __SANITIZE_ADDRESS__
// The sanitizer build's child keeps to its memory by itself
// (kChildAddressSanitizerOptions).
constexpr qint64 kReaderAddressSpace = 0;

// A sanitizer's report in the child is a fault of ours, as one in this process
// is: it ends this process too, with the child's report.
void stopOnSanitizerReport(const imaging::ChildOutcome& outcome) {
    if (outcome.crashed || outcome.exitCode != kSanitizerReportExitCode) return;
    std::fprintf(stderr, "The barcode reader's child program met a sanitizer's report:\n%s\n",
                 outcome.errors.constData());
    std::abort();
}
#else
constexpr qint64 kReaderAddressSpace = qint64(6) << 30;

void stopOnSanitizerReport(const imaging::ChildOutcome&) {}
#endif

bool stopAsked(const std::atomic<bool>* stop) {
    return stop && stop->load();
}

struct PixelFile {
    const imaging::PrivateFolder& folder;
    QString path;
    QImage pixels;
    const std::atomic<bool>* stop;
    int runLimitMs;
};

RunOutput runReader(const PixelFile& file, const QString& mode, bool invert,
                    const QDeadlineTimer& deadline) {
    RunOutput run;
    imaging::ChildLimits limits;
    const int searchMs = int(std::min<qint64>(file.runLimitMs, deadline.remainingTime()));
    limits.timeLimitMs = searchMs + kStopGraceMs;
    limits.memoryBytes = kReaderAddressSpace;
    limits.fileBytes = 0;  // it writes no file
    limits.keptOutputBytes = 32 << 20;
    limits.stop = file.stop;
    if (searchMs <= 0) {
        run.timedOut = true;
        return run;
    }
    QStringList arguments{file.path, QString::number(file.pixels.width()),
                          QString::number(file.pixels.height()),
                          QString::number(file.pixels.bytesPerLine()), mode};
    if (invert) arguments << QStringLiteral("invert");
    arguments << QStringLiteral("limit=%1").arg(searchMs);
    const imaging::ChildOutcome outcome =
        imaging::runChildProgram(readerProgramPath(), arguments, file.folder, limits);
    stopOnSanitizerReport(outcome);
    // A search the user stopped ends as one out of time does.
    run.timedOut = outcome.timedOut || outcome.stopped;
    for (const QByteArray& line : outcome.output.split('\n')) {
        if (line.startsWith("F ")) {
            run.lastFamily = line.mid(2).toInt();
        } else if (line == kStoppedLine) {
            run.timedOut = true;
        } else if (line == "E") {
            run.finished = outcome.exitCode == 0 && !outcome.crashed;
        } else {
            ScanHit hit;
            if (parseHit(line.toStdString(), hit)) run.hits << hit;
        }
    }
    if (!outcome.started) run.finished = false;
    return run;
}

// A family given up: said to be unread, or cut short when codes of it were read.
void giveUp(Pass& pass, size_t family) {
    const QString name = QString::fromLatin1(kFamilyNames[family]);
    const int format = 1 << family;
    bool someRead = false;
    for (const QList<ScanHit>& hits : pass.runs)
        for (const ScanHit& hit : hits) someRead = someRead || hit.format == format;
    QStringList& list = someRead ? pass.cutShort : pass.unread;
    if (!list.contains(name)) list << name;
}

// Family by family after the all-formats read failed (FamilyPlan).
void readByFamily(const ReaderRun& runChild, const std::function<bool()>& timeLeft, Pass& pass) {
    FamilyPlan plan(kFormatFamilies);
    for (;;) {
        const RunOutput run = runChild(QString::fromStdString(plan.plan()));
        pass.runs << run.hits;
        if (!plan.next({run.finished, run.timedOut, run.lastFamily}, timeLeft())) break;
    }
    pass.timedOut = pass.timedOut || plan.outOfTime();
    for (const int family : plan.givenUp()) giveUp(pass, size_t(family));
}

bool anyValid(const Pass& pass) {
    for (const QList<ScanHit>& hits : pass.runs)
        for (const ScanHit& hit : hits)
            if (hit.valid) return true;
    return false;
}

DecoderResult toResult(const ScanHit& hit) {
    DecoderResult result;
    result.IsValid = hit.valid;
    result.Text = QString::fromStdString(hit.text);
    result.ErrorText = QString::fromStdString(hit.error);
    result.BarCodeFormat = hit.format;
    for (size_t i = 0; i < hit.corners.size(); i += 2)
        result.points << QPoint(hit.corners[i], hit.corners[i + 1]);
    return result;
}

// Each code once, where it was first listed, with the fullest outline it was
// found with and the text read over the most of it. The child lists a code again,
// under its number, when it finds more of it, and the searches of the families
// and runs of a family-by-family search may find a code again. Codes of other
// text it numbered apart are apart: it told them apart on the pixels (a code
// printed over another's bars is another code, not a misread of it).
QList<ScanHit> withoutRepeats(const QList<QList<ScanHit>>& runs) {
    QList<ScanHit> codes;
    QList<qsizetype> runOf;  // the run each code was first found in
    for (qsizetype run = 0; run < runs.size(); ++run)
        for (const ScanHit& hit : runs[run]) {
            qsizetype known = 0;
            const auto same = [&](qsizetype code) {
                if (runOf[code] == run && codes[code].id == hit.id) return true;
                return (runOf[code] != run || codes[code].text == hit.text) &&
                       sameCode(codes[code], hit);
            };
            while (known < codes.size() && !same(known)) ++known;
            if (known == codes.size()) {
                codes << hit;
                runOf << run;
            } else {
                foldInto(codes[known], hit, 1);
            }
        }
    return codes;
}

// Says only what the program knows it missed: the reader that could not run, the
// time that ran out, the symbologies that could not be searched for, or not to
// the end.
std::optional<DecoderResult> noticeFor(const Pass& pass) {
    QStringList parts;
    if (!pass.started) parts << QStringLiteral("The barcode reader program could not be started.");
    if (pass.timedOut)
        parts << QStringLiteral("The search took too long and was stopped; codes may be missing.");
    if (!pass.unread.isEmpty())
        parts << QStringLiteral("These symbologies could not be read in this picture: %1.")
                     .arg(pass.unread.join(QStringLiteral(", ")));
    if (!pass.cutShort.isEmpty())
        parts << QStringLiteral(
                     "The search for these symbologies stopped early; more codes of "
                     "them may be missing: %1.")
                     .arg(pass.cutShort.join(QStringLiteral(", ")));
    if (parts.isEmpty()) return std::nullopt;
    DecoderResult notice;
    notice.isNotice = true;
    notice.ErrorText = parts.join(QLatin1Char(' '));
    return notice;
}

}  // namespace

Pass readPass(const ReaderRun& runChild, const std::function<bool()>& timeLeft) {
    Pass pass;
    const RunOutput all = runChild(QStringLiteral("all"));
    if (all.finished || all.timedOut) {
        // Searching again, family by family, would take longer still: what was
        // found before the time ran out is listed.
        pass.runs << all.hits;
        pass.timedOut = all.timedOut;
        return pass;
    }
    if (!QFile::exists(readerProgramPath())) {
        pass.started = false;
        return pass;
    }
    readByFamily(runChild, timeLeft, pass);
    return pass;
}

QList<DecoderResult> resultsOf(const Pass& pass) {
    QList<DecoderResult> results;
    for (const ScanHit& hit : withoutRepeats(pass.runs)) results << toResult(hit);
    if (const std::optional<DecoderResult> notice = noticeFor(pass)) results << *notice;
    return results;
}

QString readerProgramPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/vexlo-barcode-reader");
}

QList<DecoderResult> detectBarcodes(const QImage& picture, const std::atomic<bool>* stop,
                                    const SearchLimits& limits) {
    QList<DecoderResult> results;
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) return results;
    const QImage pixels = readablePixels(picture, stop);
    if (stopAsked(stop)) return results;
    if (pixels.isNull()) throw std::bad_alloc();
    // The pixels go to the child through a file in memory where the system has
    // such a folder and room there (a container's may be small), else on disk:
    // the child maps it without a copy.
    std::optional<imaging::PrivateFolder> folder;
    QString path;
    for (const QString& parent : {imaging::memoryFolderParent(), QString()}) {
        folder.emplace(parent);
        path = folder->filePath(QStringLiteral("pixels"));
        if (folder->isValid() && writePixels(path, pixels, stop)) break;
        folder.reset();
        if (stopAsked(stop)) return results;
    }
    if (!folder) throw std::runtime_error("The picture could not be handed to the barcode reader.");
    const PixelFile file{*folder, path, pixels, stop, limits.runMs};
    const QDeadlineTimer deadline(limits.searchMs);
    const auto readPicture = [&](bool invert) {
        return readPass(
            [&](const QString& plan) { return runReader(file, plan, invert, deadline); },
            [&] { return !stopAsked(file.stop) && !deadline.hasExpired(); });
    };
    Pass pass = readPicture(false);
    if (pass.started && !pass.timedOut && !anyValid(pass)) {
        Pass inverted = readPicture(true);
        pass.timedOut = inverted.timedOut;
        if (anyValid(inverted)) pass.runs = inverted.runs;
        for (const QString& name : inverted.unread)
            if (!pass.unread.contains(name)) pass.unread << name;
        for (const QString& name : inverted.cutShort)
            if (!pass.cutShort.contains(name)) pass.cutShort << name;
    }
    return resultsOf(pass);
}

std::optional<QString> symbologyLine(int format) {
    static const std::array<const char*, kFormatFamilies> lines = {"AZTEC detected",
                                                                   "CODABAR detected",
                                                                   "CODE 39 detected",
                                                                   "CODE 93 detected",
                                                                   "CODE 128 detected",
                                                                   "DATABAR detected",
                                                                   "DATABAR EXPANDED detected",
                                                                   "Data Matrix detected",
                                                                   "EAN 8 detected",
                                                                   "EAN 13 detected",
                                                                   "Interleaved 2 of 5 detected",
                                                                   "Maxicode detected",
                                                                   "PDF 417 detected",
                                                                   "QR Code detected",
                                                                   "UPC A detected",
                                                                   "UPC E detected",
                                                                   "Micro QRCode detected"};
    if (format == 0) return QStringLiteral("No code detected");
    for (int bit = 0; bit < kFormatFamilies; ++bit)
        if (format == (1 << bit)) return QString::fromLatin1(lines[size_t(bit)]);
    return std::nullopt;
}

QString dataAndSymbologyText(const QString& data, const QString& symbologyLine) {
    return QStringLiteral("Data: ") + data + QStringLiteral("   Symbology: ") + symbologyLine;
}

}  // namespace barcodes
