// Loading a recorded track as the GPS panel does (open, parse, sort), for a
// day-long recording at one point per second, in file order and reversed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "panels/gps/GpsTrackParserFactory.h"

namespace {
QTemporaryDir* g_dir = nullptr;

// Returns the path of the track and writes the file only if it does not exist yet. The library may
// call a benchmark function several times while it settles the iteration count, and later calls
// reuse the file.
QString WriteTrack(int points, bool reversed)
{
    // The flag prints as 0 or 1, so each size and order has its own file, such as
    // track-3600-1.gpx.
    const QString path =
        g_dir->filePath(QStringLiteral("track-%1-%2.gpx").arg(points).arg(reversed));
    QFile file(path);
    if (file.exists() || !file.open(QIODevice::WriteOnly)) {
        return path;
    }
    const QDateTime start(QDate(2021, 3, 1), QTime(0, 0), Qt::UTC);
    file.write("<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\"><trk><trkseg>\n");
    for (int i = 0; i < points; ++i) {
        // Position, height and time all derive from n, so both orders hold the same points. With
        // 3600 points reversed, n runs from 3599 down to 0.
        const int n = reversed ? points - 1 - i : i;
        file.write(
            QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"><ele>%3</ele><time>%4</time></trkpt>\n")
                .arg(40 + n * 1e-5, 0, 'f', 7)
                .arg(116 + n * 1e-5, 0, 'f', 7)
                .arg(43.5 + (n % 100) * 0.1, 0, 'f', 1)
                .arg(start.addSecs(n).toString(Qt::ISODate))
                .toUtf8());
    }
    file.write("</trkseg></trk></gpx>\n");
    return path;
}

void BM_LoadTrack(benchmark::State& state)
{
    const int points = static_cast<int>(state.range(0));
    const QString path = WriteTrack(points, state.range(1) != 0);
    for (auto _ : state) {
        auto parser = CreateGpsTrackParser(path);
        auto track = parser->parse();
        benchmark::DoNotOptimize(track->constData());
        // A track with points missing would look faster than it is, so the run is marked as
        // failed.
        if (track->size() != points) {
            state.SkipWithError("track incomplete");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}
// Gives four cases: an hour and a full day of points, each in file order and reversed.
BENCHMARK(BM_LoadTrack)
    ->ArgsProduct({{3600, 86400}, {0, 1}})
    ->ArgNames({"points", "reversed"})
    ->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
