// One window-record publish as the window, the rotation and the watcher make
// it. The first publish of a run opens (or creates) the segment; every later
// one locks, copies the 45 bytes and unlocks. Beside them, what the engine does
// on each refresh: attach, lock, read, detach.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include "engine/SubWindMemory.h"
#include "platform/SharedSegment.h"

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

// A new publisher each time: open or create, lock, write, unlock, remove.
void BM_Publish_First(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        SubWindMemory publisher;
        publisher.SetKey(Key("first"));
        publisher.WriteRecord(Record(i++));
    }
    state.SetItemsProcessed(state.iterations());
}

// The segment is open: lock, write, unlock.
void BM_Publish_Next(benchmark::State& state)
{
    SubWindMemory publisher;
    publisher.SetKey(Key("next"));
    publisher.WriteRecord(Record(0));
    int i = 0;
    for (auto _ : state) {
        publisher.WriteRecord(Record(i++));
    }
    state.SetItemsProcessed(state.iterations());
}

// The engine's side of a refresh.
void BM_EngineRead(benchmark::State& state)
{
    SubWindMemory publisher;
    publisher.SetKey(Key("read"));
    publisher.WriteRecord(Record(0));
    for (auto _ : state) {
        SharedSegment reader(Key("read"));
        if (!reader.Attach(true) || !reader.Lock()) {
            state.SkipWithError(qPrintable(reader.ErrorString()));
            return;
        }
        benchmark::DoNotOptimize(*static_cast<const char*>(reader.Data()));
        reader.Unlock();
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

BENCHMARK(BM_Publish_First)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Publish_Next)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Serialize)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
