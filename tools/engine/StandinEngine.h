// The stand-in emulation engine: serves the control service on 127.0.0.1,
// boots (a while not RUNNING, then the run file, then RUNNING and the guest),
// and on a shutdown request saves its quick-boot snapshot, removes its run
// file and stops serving. The program's main drives it; tests run it in
// process on a free port. Start, WaitForEnd and Finish belong to one thread;
// the service answers on gRPC's threads.
#pragma once

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "tools/engine/EngineFaults.h"
#include "tools/engine/EngineService.h"

namespace grpc {
class Server;
}
class EngineRecord;
class FrameMapping;
class ScreenPainter;

class StandinEngine {
public:
    static constexpr char kSnapshotFile[] = "snapshots/default_boot/textures.bin";
    static constexpr char kSerialKey[] = "port.serial";
    static constexpr int kServerStopGraceMs = 500;
    // The zoom window's frame buffer, filled with the display while it exists.
    static constexpr char kFrameMappingPrefix[] = "MKTolmarEmulator-";
    static constexpr int kFrameFeedIntervalMs = 200;

    StandinEngine(const EngineSettings& settings, const EngineFaults& faults,
                  EngineRecord* record);
    ~StandinEngine();

    // Listens on 127.0.0.1:port (0: any free port) and starts booting.
    bool Start(int port, QString* error);
    int Port() const { return port_; }
    EngineService& Service() { return *service_; }

    enum class End { ShutdownRequested, Terminated, TimedOut };
    // Until shutDownQemu has been accepted or RequestEnd called, or timeoutMs
    // has passed (-1: no limit).
    End WaitForEnd(int timeoutMs = -1);
    // Ends WaitForEnd from any thread (a termination signal).
    void RequestEnd(End reason);

    // The end of a run: the snapshot (unless -no-snapshot or saveSnapshot is
    // false), the run file removed, the guest off, the server stopped.
    void Finish(bool saveSnapshot);

private:
    void Boot();
    bool WaitBoot(int ms);  // false when the engine stops meanwhile
    void WriteRunFile();
    void SaveSnapshot();
    void StopServing();
    void FeedFrames();
    void FeedFrame(ScreenPainter* painter);

    const EngineSettings settings_;
    const EngineFaults faults_;
    EngineRecord* const record_;
    std::unique_ptr<EngineService> service_;
    std::unique_ptr<grpc::Server> server_;
    int port_ = 0;
    std::thread bootThread_;
    std::thread frameThread_;
    std::unique_ptr<FrameMapping> frameBlock_;  // the frame thread's

    std::mutex mutex_;  // guards end_ and stopping_
    std::condition_variable changed_;
    End end_ = End::TimedOut;  // TimedOut: no end requested yet
    bool stopping_ = false;
};
