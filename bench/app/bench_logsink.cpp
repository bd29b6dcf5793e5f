// What a log line costs through the message handler (path resolution, lock,
// open, append, close) beside the bare open-append-close it performs, from one
// and from four threads.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/DevicePaths.h"
#include "app/LogUtil.h"

namespace {
// Points at a local of main, which is set before the benchmarks run and outlives them.
QTemporaryDir* g_dir = nullptr;

QString LogPath()
{
    return g_dir->path() + "/Dev/Emulator.log";
}

void TrimLog()
{
    QFile::remove(LogPath());
}

void BM_HandlerLine(benchmark::State& state)
{
    // Only one thread removes the old log. The library holds the threads at the start of the timed
    // loop until all have arrived, so no line is written before the removal.
    if (state.thread_index() == 0) {
        TrimLog();
    }
    const QMessageLogContext context;
    const QString message = QStringLiteral("engine status RUNNING, heartbeat ok, port 8554");
    for (auto _ : state) {
        LogUtil::MessageHandler(QtInfoMsg, context, message);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareAppend(benchmark::State& state)
{
    if (state.thread_index() == 0) {
        TrimLog();
    }
    const QString path = LogPath();
    // Formatted once ahead of the loop, so the timing below covers file work alone.
    const QString line = LogUtil::FormatLine(
        QtInfoMsg, QStringLiteral("engine status RUNNING, heartbeat ok, port 8554"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Append);
        QTextStream out(&file);
        // Qt::endl also flushes the stream, so the line has left its buffer before the file is
        // closed.
        out << line << Qt::endl;
        file.close();
    }
    state.SetItemsProcessed(state.iterations());
}

// Wall-clock time is used because a thread waiting for a lock or the disk uses almost no CPU time.
BENCHMARK(BM_HandlerLine)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_BareAppend)->Threads(1)->Threads(4)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // QFile does not create folders, so the one named in LogPath must exist before the first
    // append.
    QDir(dir.path()).mkpath("Dev");
    SetOvmHome(dir.path());
    g_ovmName = "Dev";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
