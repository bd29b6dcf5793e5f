// The stand-in engine's control service: every RPC of EmulatorController with
// a plausible answer and simple held state (what is set is what a get returns),
// each call recorded, and the faults of EngineFaults applied per call. Runs on
// gRPC's server threads; every member is safe on any thread.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "gen/emulator-controller.grpc.pb.h"
#include "tools/engine/EngineControl.h"
#include "tools/engine/EngineFaults.h"
#include "tools/standin/GuestState.h"

// A forward declaration is enough here because this header only passes and stores a pointer; code
// that calls into the record has to include its full definition.
class EngineRecord;

// The held state has two ways in: RPC overrides, which gRPC runs on its own threads, and the
// EngineControl overrides, which the process itself calls. Both meet in the fields below mutex, so
// a value set on one side is what the other reads. The stop flag and the waits on it are kept
// apart from that lock, so a stream that is waiting does not block calls that need the state.
class EngineService final : public android::emulation::control::EmulatorController::Service,
                            public EngineControl {
public:
    EngineService(const EngineSettings& settings, const EngineFaults& faults, EngineRecord* record);
    // A gRPC server does not own a registered service and goes on calling it, so the server has to
    // be shut down and gone before this object is destroyed.
    ~EngineService() override;

    void SetShutdownHandler(std::function<void()> handler) override;
    // Ends the waits of Pause and Hold, so it has to come before a server shutdown that waits for
    // running calls: a stream sitting in Hold would otherwise keep its handler, and with it the
    // shutdown, until the client cancels.
    void BeginStopping() override;

    // VmState and SetVmState differ from the RPCs getVmState and setVmState only in the arguments
    // and the case of letters. Both pairs concern the same vmState, so a change to how it is held
    // touches all four.
    int VmState() const override;
    void SetVmState(int state) override;
    void SetScreenOn(bool on) override;
    void SetGuestBooted(bool booted) override;
    void AddLogcat(int level, const std::string& tag, const std::string& message) override;
    void AddSnapshot(const std::string& name, quint64 folderSize) override;

    // Faults can change while calls are running, which is why faults is a guarded copy, unlike
    // settings, which is const.
    void SetCallFault(const QString& method, int code) override;
    void SetCallDelay(const QString& method, int ms) override;
    void SetCameraEvents(const QList<bool>& events) override;

    int Rotation() const override;
    QByteArray DisplayPixels(int* width, int* height) const override;
    // Returned by value, so the caller keeps its own copy and a later record cannot change it
    // while it is being read.
    QJsonObject LastWindowRecord() const override;
    // Hands out a reference without taking mutex; guest is declared above that lock and is not
    // part of what it guards. The reference is good only as long as this service lives.
    Standin::GuestState& Guest() override { return guest; }

    using Context = grpc::ServerContext;
    using Empty = google::protobuf::Empty;
    using BoolValue = google::protobuf::BoolValue;
    // With this synchronous writer the stream ends as soon as the handler returns, and until then
    // the handler occupies a server thread. A stream with nothing more to send but which should
    // stay open therefore has to wait inside the handler, which is what Hold is for.
    template <typename T>
    using Writer = grpc::ServerWriter<T>;
    using Status = grpc::Status;

    Status streamSensor(Context*, const android::emulation::control::SensorValue*,
                        Writer<android::emulation::control::SensorValue>*) override;
    Status getSensor(Context*, const android::emulation::control::SensorValue*,
                     android::emulation::control::SensorValue*) override;
    Status setSensor(Context*, const android::emulation::control::SensorValue*, Empty*) override;
    Status setPhysicalModel(Context*, const android::emulation::control::PhysicalModelValue*,
                            Empty*) override;
    Status getPhysicalModel(Context*, const android::emulation::control::PhysicalModelValue*,
                            android::emulation::control::PhysicalModelValue*) override;
    Status streamPhysicalModel(Context*, const android::emulation::control::PhysicalModelValue*,
                               Writer<android::emulation::control::PhysicalModelValue>*) override;
    Status setClipboard(Context*, const android::emulation::control::ClipData*, Empty*) override;
    Status getClipboard(Context*, const Empty*, android::emulation::control::ClipData*) override;
    Status streamClipboard(Context*, const Empty*,
                           Writer<android::emulation::control::ClipData>*) override;
    Status setBattery(Context*, const android::emulation::control::BatteryState*, Empty*) override;
    Status getBattery(Context*, const Empty*, android::emulation::control::BatteryState*) override;
    Status setNetwork(Context*, const android::emulation::control::NetworkState*, Empty*) override;
    Status getNetwork(Context*, const Empty*, android::emulation::control::NetworkState*) override;
    Status setGps(Context*, const android::emulation::control::GpsState*, Empty*) override;
    Status getGps(Context*, const Empty*, android::emulation::control::GpsState*) override;
    Status sendFingerprint(Context*, const android::emulation::control::Fingerprint*,
                           Empty*) override;
    Status sendKey(Context*, const android::emulation::control::KeyboardEvent*, Empty*) override;
    Status sendTouch(Context*, const android::emulation::control::TouchEvent*, Empty*) override;
    Status sendMouse(Context*, const android::emulation::control::MouseEvent*, Empty*) override;
    Status sendPhone(Context*, const android::emulation::control::PhoneCall*,
                     android::emulation::control::PhoneResponse*) override;
    Status sendSms(Context*, const android::emulation::control::SmsMessage*,
                   android::emulation::control::PhoneResponse*) override;
    Status sendEmulatorState(Context*, const android::emulation::control::EmulatorState*,
                             android::emulation::control::QemuState*) override;
    Status shutDownQemu(Context*, const Empty*, Empty*) override;
    Status EmulatorRotateLeft(Context*, const Empty*, Empty*) override;
    Status EmulatorRotateRight(Context*, const Empty*, Empty*) override;
    Status EmulatorRefreshSubWind(Context*, const Empty*, Empty*) override;
    Status getStatus(Context*, const Empty*, android::emulation::control::EmulatorStatus*) override;
    Status getScreenshot(Context*, const android::emulation::control::ImageFormat*,
                         android::emulation::control::Image*) override;
    Status streamScreenshot(Context*, const android::emulation::control::ImageFormat*,
                            Writer<android::emulation::control::Image>*) override;
    Status streamAudio(Context*, const android::emulation::control::AudioFormat*,
                       Writer<android::emulation::control::AudioPacket>*) override;
    Status getLogcat(Context*, const android::emulation::control::LogMessage*,
                     android::emulation::control::LogMessage*) override;
    Status streamLogcat(Context*, const android::emulation::control::LogMessage*,
                        Writer<android::emulation::control::LogMessage>*) override;
    Status setVmState(Context*, const android::emulation::control::VmRunState*, Empty*) override;
    Status getVmState(Context*, const Empty*, android::emulation::control::VmRunState*) override;
    Status repaint(Context*, const Empty*, Empty*) override;
    Status GetSnapshotParam(Context*, const android::emulation::control::SnapshotParam*,
                            android::emulation::control::SnapshotParam*) override;
    Status DelSnapshot(Context*, const android::emulation::control::SnapshotParam*,
                       Empty*) override;
    Status TakeSnapshot(Context*, const android::emulation::control::SnapshotParam*,
                        android::emulation::control::SnapshotParam*) override;
    Status SetSnapshotAsParent(Context*, const android::emulation::control::SnapshotParam*,
                               Empty*) override;
    Status GetSnapshotDescription(Context*, const android::emulation::control::SnapshotParam*,
                                  android::emulation::control::SnapshotParam*) override;
    Status EditSnapshot(Context*, const android::emulation::control::SnapshotParam*,
                        Empty*) override;
    Status LoadSnapshot(Context*, const android::emulation::control::SnapshotParam*,
                        android::emulation::control::SnapshotParam*) override;
    Status GetSnapshotFolderSize(Context*, const android::emulation::control::SnapshotParam*,
                                 android::emulation::control::SnapshotParam*) override;
    Status GetSnapshotImagePath(Context*, const android::emulation::control::SnapshotParam*,
                                android::emulation::control::SnapshotParam*) override;
    Status SetSaveSnapshotOnExit(Context*,
                                 const android::emulation::control::SaveSnapshotOnExitParam*,
                                 Empty*) override;
    Status setRecord(Context*, const android::emulation::control::RecordParam*, Empty*) override;
    Status stopRecord(Context*, const Empty*, Empty*) override;
    Status setSavePath(Context*, const android::emulation::control::RecordParam*, Empty*) override;
    Status setInitialPoster(Context*, const android::emulation::control::VirtualSceneInfo*,
                            Empty*) override;
    Status loadPoster(Context*, const android::emulation::control::VirtualSceneInfo*,
                      BoolValue*) override;
    Status setPosterScale(Context*, const android::emulation::control::VirtualSceneInfo*,
                          Empty*) override;
    Status setAnimationState(Context*, const android::emulation::control::VirtualSceneInfo*,
                             Empty*) override;
    Status getAnimationState(Context*, const Empty*, BoolValue*) override;
    Status enableWASDInputHandler(Context*, const Empty*, Empty*) override;
    Status disableWASDInputHandler(Context*, const Empty*, Empty*) override;
    Status mouseMove(Context*, const android::emulation::control::Point*, Empty*) override;
    Status keyDown(Context*, const android::emulation::control::VirtualSceneKey*, Empty*) override;
    Status keyUp(Context*, const android::emulation::control::VirtualSceneKey*, Empty*) override;
    Status streamCameraActiveEvent(Context*, const Empty*, Writer<BoolValue>*) override;

private:
    // Records the call, then applies its faults: a non-OK status is the answer.
    Status Begin(Context* context, const char* method, const google::protobuf::Message& request);
    // Begin, then the work on the held state under its lock. Work that returns
    // a status answers with it; other work answers OK.
    template <typename Work>
    Status Locked(Context* context, const char* method, const google::protobuf::Message& request,
                  Work&& work)
    {
        // Runs before mutex is taken. Applying the faults needs the guarded faults field, and a
        // std::mutex must not be locked twice by one thread; a delay slept under the lock would
        // also stall every other call that needs the state.
        const Status status = Begin(context, method, request);
        // A faulted call never reaches work, so it leaves the held state as it was: a set answered
        // with an error changes nothing, and the next get still returns the earlier value.
        if (!status.ok()) {
            return status;
        }
        // Held until work has returned and its status is built. Work must therefore not call
        // Locked again or anything else that takes mutex, and should not wait in Pause or Hold.
        std::lock_guard<std::mutex> lock(mutex);
        // Asks for the result of Work& because work is called as an lvalue below. The branch not
        // chosen is dropped at compile time, so a lambda that returns nothing still compiles: one
        // that only assigns a field answers OK, while one that ends in "return FindSnapshot(...)"
        // passes that status on.
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            return Status::OK;
        } else {
            return work();
        }
    }
    // Sleeps up to ms; false when the call was cancelled or the engine stops.
    bool Pause(Context* context, int ms);
    // Holds a stream open until the call is cancelled or the engine stops.
    void Hold(Context* context);
    // Takes no lock, so it may be called with or without mutex held.
    bool Stopping() const { return stopping.load(); }
    void TogglePower(const android::emulation::control::KeyboardEvent& event);
    // Returns a status so that it can be the result of work given to Locked. It looks into
    // snapshots, so mutex has to be held around the lookup.
    Status FindSnapshot(const std::string& name, android::emulation::control::SnapshotParam* found);
    // Begin, then the stored snapshot the request names.
    Status AnswerSnapshot(Context* context, const char* method,
                          const android::emulation::control::SnapshotParam& request,
                          android::emulation::control::SnapshotParam* response);
    QByteArray RenderScreen(int format, int* width, int* height) const;

    // Never changes after construction, so any thread may read it without a lock.
    const EngineSettings settings;
    // Only the pointer is const. Each call is recorded through it, so the record has to stay alive
    // for as long as calls can arrive.
    EngineRecord* const record;
    Standin::GuestState guest;
    // Being atomic covers plain reads, but not a wait: unless the flag is set under waitMutex, a
    // handler that has just checked it and is about to sleep can miss the notification.
    std::atomic_bool stopping{false};
    std::mutex waitMutex;  // pairs with stopped for the waits of Pause and Hold
    // Several handlers can wait here at once, so a stop has to wake them all; notify_one would
    // leave the rest asleep. A client's cancel does not signal this variable, so a wait that must
    // notice it has to wake up now and then and ask the context.
    std::condition_variable stopped;

    // Mutable so that const getters such as VmState and Rotation can lock it.
    mutable std::mutex mutex;  // guards everything below
    // Empty until a handler is set, and calling an empty std::function throws, so test it first. A
    // handler run with mutex held would deadlock if it called back into a member that locks it.
    std::function<void()> onShutdown;
    bool shutdownAccepted = false;  // a real engine refuses a second one while it saves
    EngineFaults faults;
    int vmState = 0;
    // Staying in range needs a wrap at both ends: one turn on from 3 gives 4 % 4 = 0, and one turn
    // back from 0 is (0 + 3) % 4 = 3, because -1 % 4 is -1 in C++.
    int rotation = 0;  // quarter turns, 0..3
    android::emulation::control::BatteryState battery;
    android::emulation::control::GpsState gps;
    android::emulation::control::NetworkState network;
    // One value per key, so a later set replaces the earlier one. Reading with operator[] would
    // insert a default message for a key that was never set; find does not.
    std::map<int, android::emulation::control::SensorValue> sensors;
    std::map<int, android::emulation::control::PhysicalModelValue> physical;
    std::string clipboard;
    // Can grow while a stream is being served, and growth may move the entries. A reader that
    // releases mutex between sends has to remember an index, not an iterator or reference: after
    // sending 5 entries it goes on at index 5.
    std::vector<android::emulation::control::LogcatEntry> logcat;
    // Keyed by snapshot name and so iterated in name order. A key cannot be changed in place: a
    // new name needs a new entry and the old one erased.
    std::map<std::string, android::emulation::control::SnapshotParam> snapshots;
    android::emulation::control::SaveSnapshotOnExitParam saveOnExit;
    android::emulation::control::RecordParam recordParam;
    bool recording = false;
    android::emulation::control::VirtualSceneInfo poster;
    bool animation = false;
    bool wasd = false;
    bool cameraActive = false;
    // Unsigned, so counting past the largest value wraps to 0 with defined behaviour.
    quint32 screenshotSeq = 0;
    // Starts at -1 so that "no time noted" stays distinct from a time of 0.
    qint64 powerDownAtMs = -1;
    QJsonObject lastWindowRecord;
    qint64 startedAtMs = 0;
};
