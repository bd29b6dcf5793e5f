// One window-record publish as the window, the rotation and the watcher make
// it: detach the previous segment, create it anew (or attach to the one a
// reader still holds), lock, copy the 45 bytes, unlock. The figure is the
// time per publish; a rotation or a power press does one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSharedMemory>
#include <QString>

#include "engine/SubWindMemory.h"

namespace {
QString Key(const char* what)
{
    return QStringLiteral("TolmarEmulator_Bench%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(what));
}

SubWindInfo Record(int i)
{
    SubWindInfo info;
    info.windowId = 0x4000000 + i;
    info.x = 2;
    info.y = 3;
    info.width = 1080;
    info.height = 2340;
    info.width2 = 1080;
    info.height2 = 2340;
    info.scale = 1.0f;
    info.rotation = static_cast<float>((i % 4) * 90);
    info.flag = true;
    return info;
}

// Nobody else holds the segment: every publish creates it.
void BM_Publish_Create(benchmark::State& state)
{
    SubWindMemory publisher;
    publisher.SetKey(Key("create"));
    int i = 0;
    for (auto _ : state) {
        publisher.WriteRecord(Record(i++));
    }
    state.SetItemsProcessed(state.iterations());
}

// The engine keeps the segment open: every publish attaches to it.
void BM_Publish_AttachHeld(benchmark::State& state)
{
    SubWindMemory publisher;
    publisher.SetKey(Key("held"));
    publisher.WriteRecord(Record(0));
    QSharedMemory reader(Key("held"));
    if (!reader.attach(QSharedMemory::ReadOnly)) {
        state.SkipWithError(qPrintable(reader.errorString()));
        return;
    }
    int i = 0;
    for (auto _ : state) {
        publisher.WriteRecord(Record(i++));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Serialize(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SubWindMemory::Serialize(Record(i++)));
    }
}
}  // namespace

BENCHMARK(BM_Publish_Create)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Publish_AttachHeld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serialize)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
