// One checked UiConfig setter written through (set, sync, status) beside the
// bare write of the same file content that the sync performs.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include "app/UiConfig.h"

namespace {
QTemporaryDir* g_dir = nullptr;

void BM_UiConfigSetter(benchmark::State& state)
{
    UiConfig config(g_dir->path() + "/marlek-settings.cfg", false);
    config.Load();
    int level = 0;
    for (auto _ : state) {
        config.SetChargeLevel(level);
        level = (level + 1) % 101;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BareFileWrite(benchmark::State& state)
{
    QFile written(g_dir->path() + "/marlek-settings.cfg");
    written.open(QIODevice::ReadOnly);
    const QByteArray content = written.readAll();
    written.close();
    const QString path = g_dir->path() + "/bare.cfg";
    for (auto _ : state) {
        // QSettings writes through a temporary file and a rename, as this does.
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.commit();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_UiConfigSetter);
BENCHMARK(BM_BareFileWrite);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    {
        // A settings file of realistic size: every panel has stored its values.
        UiConfig seed(dir.path() + "/marlek-settings.cfg", false);
        seed.Load();
        seed.SetGpsLongitude(116.4);
        seed.SetGpsLatitude(39.9);
        seed.SetGpsAltitude(43.5);
        seed.SetNetworkType(7);
        seed.SetThemeName("dark");
        seed.SetLanguageName("en");
        seed.SetMagneticY(5.9);
        seed.SetPressureLevel(1013.25);
        seed.SetScreenWidth(360);
        seed.SetScreenHeight(780);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
