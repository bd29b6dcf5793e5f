// Archiving 50 MB of device logs with the zip writer, beside "zip -6" on the
// same files; prints both throughputs and their ratio (writer / zip).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Minizip.h"

namespace {
constexpr qint64 kTotalBytes = 50LL * 1024 * 1024;
constexpr int kFileCount = 5;  // like Emulator.log, its backup, system.log, qemu.log, ...

// The generated logs, made once for every benchmark of the run.
struct LogSet {
    QTemporaryDir dir;
    QStringList files;
    // Bytes really written, summed over the files; both benchmarks use it as the basis of their
    // throughput.
    qint64 bytes = 0;
};

// The lambda runs on the first call and later calls return the same set. Both benchmarks call this
// before their timed loop, so generating the files is never measured.
LogSet& Logs()
{
    // Removed with its folder at exit.
    static const std::unique_ptr<LogSet> set([] {
        auto* logs = new LogSet;
        // A fixed seed repeats the same sequence of steps, levels, messages and numbers on each
        // run, which keeps the results comparable.
        QRandomGenerator random(20240305);
        const char* levels[] = {" [Debug] ", " [Info] ", " [Warning] ", " [Critical] "};
        const char* messages[] = {
            "getVmState returned RUNNING after %1 ms",
            "sendEmulatorState ok, heartbeat %1",
            "kup -t emulator-%1 shell dumpsys window | grep mCurrentFocus",
            "set hw.width %1 hw.height 1920 hw.rotation 0",
            "push /home/user/Downloads/file_%1.apk to /sdcard/Download/",
            "port %1 is being used, find another free port.",
            "setPhysicalModel angle %1 result 0",
            "ActivityManager: Start proc %1:com.orvane.launcher/u0a45 for activity",
            "gps fix lat 31.%1 lon 121.4737 alt 12.0",
            "buffer queue 0x%1 dequeued slot 2 frame 1844"};
        // 52428800 / 5 gives 10485760 bytes for each file. The loop below stops after the line
        // that reaches this size, so a file may run over by part of a line.
        const qint64 perFile = kTotalBytes / kFileCount;
        for (int f = 0; f < kFileCount; ++f) {
            const QString path = logs->dir.filePath(QStringLiteral("device_%1.log").arg(f));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::abort();
            }
            // Each file starts one day (86400000 ms) after the one before, and its lines advance
            // by 0 to 249 ms, so the time never goes backwards within a file.
            qint64 msecs = 1709593689000LL + f * 86400000LL;
            qint64 written = 0;
            while (written < perFile) {
                msecs += random.bounded(250);
                // The index picks the text and also the form of its number: 9, the buffer queue
                // line, gets a random 32-bit value in hex, the others a decimal from 0 to 99999.
                const int kind = int(random.bounded(10));
                const QByteArray line =
                    (QDateTime::fromMSecsSinceEpoch(msecs).toString(
                         QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                     QLatin1String(levels[random.bounded(4)]) +
                     QString::fromLatin1(messages[kind])
                         .arg(kind == 9 ? QString::number(random.generate(), 16)
                                        : QString::number(random.bounded(100000))) +
                     QLatin1Char('\n'))
                        .toUtf8();
                // A short write ends the whole program, because throughput measured on incomplete
                // input would mean nothing.
                if (file.write(line) != line.size()) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                    std::abort();
                }
                written += line.size();
            }
            file.close();
            logs->bytes += written;
            logs->files << path;
        }
        return logs;
    }());
    return *set;
}

// One iteration makes a complete archive: create, add each log under its bare file name, close.
// Closing is part of the timed work, and a failure at any step marks the run as an error instead
// of reporting a rate.
void BM_MinizipWriter(benchmark::State& state)
{
    LogSet& logs = Logs();
    const QString archive = logs.dir.filePath("writer.zip");
    for (auto _ : state) {
        // A null result is caught by the check in front of the first AddFile. That check runs
        // before Close because the file list is not empty.
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        for (const QString& file : logs.files) {
            if (!zip || !zip->AddFile(file, QFileInfo(file).fileName())) {
                state.SkipWithError("the zip writer failed");
                return;
            }
        }
        if (!zip->Close()) {
            state.SkipWithError("the archive could not be closed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * logs.bytes);
    // Reported beside the speed, so that a faster run that compresses less can be told apart from
    // a real gain.
    state.counters["archive_bytes"] = double(QFileInfo(archive).size());
}

// Times the external command from process start to exit, so launching it counts towards its
// result.
void BM_ZipCommand(benchmark::State& state)
{
    LogSet& logs = Logs();
    const QString archive = logs.dir.filePath("command.zip");
    // Looked up before the loop, so a host without the tool gets a skipped benchmark with a clear
    // reason.
    if (QStandardPaths::findExecutable("zip").isEmpty()) {
        state.SkipWithError("zip is not installed");
        return;
    }
    for (auto _ : state) {
        QFile::remove(archive);  // zip would update an existing archive
        QProcess zip;
        // -j stores the files without their folders, which matches the bare names given to the
        // writer, and -q keeps the command's progress output down.
        zip.start(QStringLiteral("zip"), QStringList({"-6", "-q", "-j", archive}) + logs.files);
        // The wait ends after ten minutes (600000 ms). It also returns false when the process
        // could not be started, so both cases end in the same error.
        if (!zip.waitForFinished(600000) || zip.exitCode() != 0) {
            state.SkipWithError("zip failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * logs.bytes);
    state.counters["archive_bytes"] = double(QFileInfo(archive).size());
}

// The two are interleaved (see main) and compared by their medians, so that a
// busy moment of the machine does not fall on one side only.
constexpr int kRepetitions = 5;
// One iteration already handles the full 50 MB, so the repetitions supply the samples for the
// median. Real time is needed for a fair comparison: the command works in a child process, whose
// CPU time would not be counted here.
BENCHMARK(BM_MinizipWriter)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseRealTime();
BENCHMARK(BM_ZipCommand)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->UseRealTime();

// Keeps the median throughputs so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as the base class does, then picks out the median aggregates. The function name is
    // used as the key because the full benchmark name also carries suffixes for iterations,
    // repetitions and real time, and main looks the rates up by the plain name.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end() && !run.error_occurred && run.aggregate_name == "median") {
                rates[run.run_name.function_name] = it->second.value;
            }
        }
    }
    // Bytes per second by benchmark function; a benchmark that failed or was skipped has no entry.
    std::map<std::string, double> rates;
};
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    // A writable array, since the argument list holds char* and not const char*.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Goes right after the program name, ahead of the flags given by the user.
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto writer = reporter.rates.find("BM_MinizipWriter");
    const auto command = reporter.rates.find("BM_ZipCommand");
    // Without both medians, for example when zip is not installed, no ratio is printed. A writer
    // at 90 MiB/s against a command at 100 MiB/s gives 0.90.
    if (writer != reporter.rates.end() && command != reporter.rates.end()) {
        constexpr double kMiB = 1024.0 * 1024.0;
        // The reporter writes through std::cout and the next line through printf, so flushing
        // first keeps the two in order.
        std::cout << std::flush;
        std::printf("zip writer %.1f MiB/s, zip -6 %.1f MiB/s, ratio %.2f (aim: 0.90 or better)\n",
                    writer->second / kMiB, command->second / kMiB,
                    writer->second / command->second);
    }
    benchmark::Shutdown();
    return 0;
}
