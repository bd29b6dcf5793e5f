// The front end's only caller of the engine's control service. Each operation
// makes one blocking call (unary ones with a 3000 ms deadline) and returns 0 on
// success, -1 on any failure, writing its out-arguments only on success; it
// never throws and never logs. Safe on any thread, also while the status
// thread hands over the channel.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/EmulatorClientRecords.h"

struct gpr_log_func_args;
namespace grpc {
class Channel;
class ClientContext;
}  // namespace grpc
namespace android::emulation::control {
class EmulatorState;
}

class EmulatorClient : public QObject {
    Q_OBJECT

public:
    static constexpr int kCallDeadlineMs = 3000;
    static constexpr int kMaxReceiveMessageBytes = 104857600;
    // Reconnect backoff of the channel, and how soon the (literal) address
    // may be resolved again after a failed connection: together they let a
    // late engine be noticed within one 500 ms poll instead of gRPC's
    // defaults of up to two minutes and 30 seconds.
    static constexpr int kReconnectBackoffMs = 250;
    static constexpr int kMaxReconnectBackoffMs = 500;
    static constexpr int kMinResolutionIntervalMs = 100;
    // The least time one connection attempt is given before gRPC gives it up
    // (its "minimum reconnect backoff"): far beyond a call's deadline, so that
    // an engine slow to answer on a loaded machine is not abandoned and every
    // call of the meantime failed at once; the call's deadline still ends it.
    static constexpr int kMinConnectTimeoutMs = 20000;

    static EmulatorClient* GetInstance();

    // The process-wide instance comes from GetInstance; tests make their own.
    explicit EmulatorClient(QObject* parent = nullptr);
    ~EmulatorClient() override;

    // An insecure channel to 127.0.0.1:port with the receive limit and the
    // reconnect timing above; the connection set-up passes it to SetChannel.
    static std::shared_ptr<grpc::Channel> CreateChannel(int port);
    // Replaces the stub by one on this channel; readers on other threads see
    // either the old stub or the new one, complete. mayCall, when given, is
    // asked before each call, on the calling thread, whether it may go now:
    // a call it refuses fails as one without a channel.
    void SetChannel(std::shared_ptr<grpc::Channel> channel, std::function<bool()> mayCall = {});
    // A channel is set, whether or not its calls may go now.
    bool HasChannel() const;
    // Until the channel has reached the engine, trying to connect meanwhile;
    // false without a channel or when timeoutMs pass first.
    bool WaitForConnected(int timeoutMs) const;

    int SendEmulatorState(const android::emulation::control::EmulatorState& state, int& qemuStatus);
    // *answered (when given) tells an engine that replied, refusing or not,
    // from one that could not be reached or did not reply within deadlineMs.
    int ShutDownQemu(int deadlineMs = kCallDeadlineMs, bool* answered = nullptr);
    int EmulatorRotateLeft();
    int EmulatorRotateRight();
    int EmulatorRefreshSubWind();
    int Repaint();
    int GetVmState(int& state);
    // The same within deadlineMs; *answered (when given) as for ShutDownQemu.
    int GetVmState(int& state, int deadlineMs, bool* answered = nullptr);
    int SetVmState(const int& state);
    int SendMouse(int x, int y, int buttons);
    int SendKey(const KeyboardEventClient& event);
    int SetGps(const GpsStateClient& gps);
    int GetGps(GpsStateClient& gps);
    int SetBattery(const BatteryStateClient& battery);
    int GetBattery(BatteryStateClient& battery);
    int SetNetwork(const NetworkStateClient& network);
    int GetNetwork(NetworkStateClient& network);
    // The vector forms send values[0..2]; fewer than three values fail.
    int SetSensor(const SensorValueClient& sensor, const std::vector<float>& values);
    int SetSensor(const SensorValueClient& sensor);
    int GetSensor(SensorValueClient& sensor);
    int SetPhysicalModel(const PhysicalModelValueClient& model, const std::vector<int>& values);
    int SetPhysicalModel(const SensorValueClient& model);
    // Appends three values, each truncated towards zero, 0 for a missing one.
    int GetPhysicalModel(PhysicalModelValueClient& model, std::vector<int>& values);
    int GetPhysicalModel(SensorValueClient& model);
    int GetScreenShot(const ImageFormatClient& format, ImageClient& image);
    int GetLogcat(LogMessageClient& log);
    int SendPhone(const std::string& number, int operation, int& response);
    int SendSms(const std::string& srcAddress, const std::string& text, int& response);
    int SetRecord(const RecordParamClient& record);
    int StopRecord();
    int SetSavePath(const RecordParamClient& record);
    int SetInitialPoster(std::string posterName, std::string filename);
    int LoadPoster(std::string posterName, std::string filename);
    int SetPosterScale(std::string posterName, float scale);
    int SetAnimationState(bool state);
    int GetAnimationState(bool& state);
    int EnableWASDInputHandler();
    int DisableWASDInputHandler();
    int MouseMove(int x, int y);
    int KeyDown(int key);
    int KeyUp(int key);
    int GetSnapshotParam(SnapshotParamClient& snapshot);
    int DelSnapshot(const SnapshotParamClient& snapshot);
    int TakeSnapshot(SnapshotParamClient& snapshot);
    int SetSnapshotAsParent(const SnapshotParamClient& snapshot);
    int GetSnapshotDescription(SnapshotParamClient& snapshot);
    int EditSnapshot(const SnapshotParamClient& snapshot);
    int LoadSnapshot(SnapshotParamClient& snapshot);
    int GetSnapshotFolderSize(SnapshotParamClient& snapshot);
    int GetSnapshotImagePath(SnapshotParamClient& snapshot);
    int SetSaveSnapshotOnExit(const SaveSnapshotOnExitClient& param);

    // Blocks the calling thread for the stream's whole life (no deadline).
    void StreamCameraActiveEvent();
    // Ends a StreamCameraActiveEvent running on another thread, so its owner
    // can join that thread; nothing when none runs. Any thread.
    void CancelCameraActiveStream();
    int StreamLogcat(LogMessageClient& log);

signals:
    // Each event of the camera stream, on the thread that runs
    // StreamCameraActiveEvent; a GUI receiver's automatic connection queues.
    void CameraActiveEvent(bool active);

private:
    struct Connection;
    // Where gRPC's own log lines go. Any thread.
    static void LibraryLog(gpr_log_func_args* args);
    std::shared_ptr<const Connection> CurrentConnection() const;

    // Written by SetChannel, read by every call; std::atomic_load/store only.
    std::shared_ptr<const Connection> connection;

    std::mutex cameraStreamMutex;  // guards cameraStreamContext
    grpc::ClientContext* cameraStreamContext = nullptr;
};
