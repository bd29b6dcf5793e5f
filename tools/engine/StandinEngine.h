// The stand-in emulation engine: serves the control service on 127.0.0.1,
// boots (a while not RUNNING, then the run file, then RUNNING and the guest),
// and on a shutdown request saves its quick-boot snapshot, removes its run
// file and stops serving. The program's main drives it; tests run it in
// process on a free port. Start, WaitForEnd and Finish belong to one thread;
// the service answers on gRPC's threads.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "tools/engine/EngineControl.h"
#include "tools/engine/EngineFaults.h"

namespace grpc {
class Server;
}
class EngineRecord;
class EngineService;
class FrameMapping;
class ScreenPainter;

class StandinEngine {
public:
    static constexpr char kSnapshotFile[] = "snapshots/default_boot/textures.bin";
    static constexpr char kSerialKey[] = "port.serial";
    static constexpr int kServerStopGraceMs = 500;
    // How often a save or a listen held by a file looks for it.
    static constexpr int kHoldPollMs = 50;
    // The zoom window's frame buffer, filled with the display while it exists.
    static constexpr char kFrameMappingPrefix[] = "MKTolmarEmulator-";
    static constexpr int kFrameFeedIntervalMs = 200;

    StandinEngine(const EngineSettings& settings, const EngineFaults& faults, EngineRecord* record);
    ~StandinEngine();

    // Listens on 127.0.0.1:listenPort (0: any free port) and starts booting.
    bool Start(int listenPort, QString* error);
    int Port() const { return port; }
    EngineControl& Service();

    enum class End { ShutdownRequested, Terminated, TimedOut };
    // Until shutDownQemu has been accepted or RequestEnd called, or timeoutMs
    // has passed (-1: no limit).
    End WaitForEnd(int timeoutMs = -1);
    // Ends WaitForEnd from any thread (a termination signal).
    void RequestEnd(End reason);
    // After Finish: until the file at path is gone or a termination signal
    // has come.
    void HoldExitWhile(const QString& path);

    // For tests: frames rendered so far, and rounds of the frame feed that
    // have looked for a change (each one looks once).
    int FramesRendered() const { return framesRendered; }
    int FeedRounds() const { return feedRounds; }

    // The end of a run: the snapshot (unless -no-snapshot or saveSnapshot is
    // false), the run file removed, the guest off, the server stopped.
    void Finish(bool saveSnapshot);

private:
    void Boot();
    // Waits ms; false when the engine stops meanwhile or, for the boot, when
    // its end has been requested.
    enum class Until { Stopping, EndRequested };
    bool Wait(int ms, Until until);
    // Stops the boot where it is and joins it: from here on it changes nothing.
    void EndBoot();
    void WriteRunFile();
    void SaveSnapshot();
    void StopServing();
    // The descriptor of its own socket listening on port, or -1.
    int FindListener() const;
    // The last frame rendered, and what it was rendered from.
    struct Frame {
        struct Shows {
            bool screenOn = false;
            int rotation = 0;
            bool operator==(const Shows& other) const
            {
                return screenOn == other.screenOn && rotation == other.rotation;
            }
        };
        Shows shows;
        QByteArray pixels;
        int width = 0;
        int height = 0;
        QImage picture;      // over pixels
        QJsonObject window;  // the record the last delivery used
    };

    void FeedFrames();
    void FeedFrame(ScreenPainter* painter, Frame* frame);

    const EngineSettings settings;
    const EngineFaults faults;
    EngineRecord* const record;
    std::unique_ptr<EngineService> service;
    std::unique_ptr<grpc::Server> server;
    int port = 0;
    int keptListener = -1;  // KEEP_LISTENER's copy
    std::thread bootThread;
    std::thread frameThread;
    std::unique_ptr<FrameMapping> frameBlock;  // the frame thread's

    std::mutex mutex;  // guards end, bootEnded, stopping and terminated
    std::condition_variable changed;
    End end = End::TimedOut;  // TimedOut: no end requested yet
    bool stopping = false;
    bool terminated = false;  // a termination signal has come
    bool bootEnded = false;
    std::atomic_int framesRendered{0};
    std::atomic_int feedRounds{0};
};
