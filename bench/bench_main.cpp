// Runs the benchmarks in rounds: every round runs each selected benchmark once,
// so a benchmark and its baseline are measured close together and alternate
// round by round; scripts/bench_ratios.py then takes the median of the
// per-round ratios. `--rounds=N` (default 1) and `--rounds_out=FILE` (the JSON
// the ratio script reads) are ours; every other flag is Google Benchmark's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <string>
#include <vector>

#include "BenchPicture.h"

namespace {

// Prints as usual and keeps every run with the round it belongs to.
class RoundReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            QJsonObject entry{
                {"name", QString::fromStdString(run.benchmark_name())},
                {"round", round},
                {"real_time", run.GetAdjustedRealTime()},
                {"time_unit", QString::fromLatin1(benchmark::GetTimeUnitString(run.time_unit))},
                {"label", QString::fromStdString(run.report_label)},
            };
            QJsonObject counters;
            for (const auto& [name, counter] : run.counters)
                counters.insert(QString::fromStdString(name), counter.value);
            entry.insert("counters", counters);
            all.append(entry);
        }
    }
    int round = 0;
    QJsonArray all;
};

// Takes our own "--name=value" flag out of the argument list.
std::string takeFlag(int& argc, char** argv, const char* name) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
        std::string value = argv[i] + prefix.size();
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        return value;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string roundsFlag = takeFlag(argc, argv, "rounds");
    const std::string out = takeFlag(argc, argv, "rounds_out");
    const int rounds = roundsFlag.empty() ? 1 : std::max(1, std::stoi(roundsFlag));
    int qtArgc = 1;
    QApplication app(qtArgc, argv);  // dialogs are measured too
    benchPicture();                  // made before timing starts
    benchmark::Initialize(&argc, argv);
    RoundReporter reporter;
    for (reporter.round = 0; reporter.round < rounds; ++reporter.round)
        benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!out.empty()) {
        QFile file(QString::fromStdString(out));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(QJsonObject{{"benchmarks", reporter.all}}).toJson());
    }
    return 0;
}
