// One sendMouse to the stand-in engine over loopback, through EmulatorClient
// and through the raw generated stub: calls per second, median and 99th
// percentile latency of each. The wrapper should cost little over the stub.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/EmulatorClient.h"
#include "gen/emulator-controller.grpc.pb.h"
#include "tools/engine/StandinEngine.h"

namespace ctl = android::emulation::control;

namespace {
// The engine, without a record so that only the call itself is measured.
class Engine {
public:
    // The engine starts on the first call and is then shared, so both benchmarks talk to the same
    // instance on the same port.
    static Engine& Get()
    {
        static Engine engine;
        return engine;
    }
    int Port() const { return engine_->Port(); }

private:
    Engine()
    {
        EngineSettings settings;
        settings.ovmName = QStringLiteral("BenchEngine");
        settings.deviceDir = dir_.path() + QStringLiteral("/device");
        settings.stateDir = dir_.path() + QStringLiteral("/standin");
        EngineFaults faults;
        faults.bootMs = 0;
        engine_ = std::make_unique<StandinEngine>(settings, faults, nullptr);
        QString error;
        // Start is given port 0, so clients take the port to connect to from Port() afterwards.
        // qFatal ends the program if the start fails, so no benchmark runs without an engine.
        if (!engine_->Start(0, &error)) {
            qFatal("engine did not start: %s", qPrintable(error));
        }
    }
    // Declared before the engine so that it is destroyed after it: the folders named in the
    // settings still exist while the engine shuts down.
    QTemporaryDir dir_;
    std::unique_ptr<StandinEngine> engine_;
};

// Sorts the caller's samples in place, so their order in time is lost. With no samples it returns
// without setting any counter.
void ReportLatencies(benchmark::State& state, std::vector<double>& micros)
{
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    // With 1000 samples the median is taken at index 500 and the 99th percentile at index 990; a
    // single sample serves as both.
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
}

void BM_SendMouse_EmulatorClient(benchmark::State& state)
{
    EmulatorClient client;
    client.SetChannel(EmulatorClient::CreateChannel(Engine::Get().Port()));
    client.SendMouse(0, 0, 0);  // connect outside the timing
    std::vector<double> micros;
    micros.reserve(100000);
    int failures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A nonzero result counts as a failure. The loop goes on, so the time of a failed call is
        // among the samples too.
        failures += client.SendMouse(120, 480, 1) != 0;
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        // The library expects seconds: a call of 250 microseconds is passed as 0.00025.
        state.SetIterationTime(took.count() / 1e6);
        // Stored after the clock has been read, so growing the vector never adds to a measured
        // call.
        micros.push_back(took.count());
    }
    state.counters["failures"] = failures;
    ReportLatencies(state, micros);
}

void BM_SendMouse_RawStub(benchmark::State& state)
{
    auto stub =
        ctl::EmulatorController::NewStub(EmulatorClient::CreateChannel(Engine::Get().Port()));
    {
        // This untimed call sets up the connection. It has its own scope because a ClientContext
        // serves one call only and cannot be used again in the loop.
        grpc::ClientContext context;
        google::protobuf::Empty reply;
        stub->sendMouse(&context, ctl::MouseEvent(), &reply);
    }
    std::vector<double> micros;
    micros.reserve(100000);
    int failures = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Request, reply and context are built anew inside the timed part, since every direct call
        // needs them; this is the baseline for the wrapper.
        ctl::MouseEvent request;
        request.set_x(120);
        request.set_y(480);
        request.set_buttons(1);
        google::protobuf::Empty reply;
        grpc::ClientContext context;
        // The deadline is a point in time, not a duration, so it has to be computed again for each
        // call. It uses the client's own limit.
        context.set_deadline(std::chrono::system_clock::now() +
                             std::chrono::milliseconds(EmulatorClient::kCallDeadlineMs));
        failures += !stub->sendMouse(&context, request, &reply).ok();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / 1e6);
        micros.push_back(took.count());
    }
    state.counters["failures"] = failures;
    ReportLatencies(state, micros);
}
}  // namespace

// Interleaved repetitions, so that a noisy moment hits both alike.
BENCHMARK(BM_SendMouse_RawStub)->UseManualTime()->MinTime(1.0)->Repetitions(3);
// With manual time the library adds up the values from SetIterationTime, so the one-second minimum
// counts time spent inside the calls and not the bookkeeping between them.
BENCHMARK(BM_SendMouse_EmulatorClient)->UseManualTime()->MinTime(1.0)->Repetitions(3);

BENCHMARK_MAIN();
