// Watches the guest after the engine connection is up: polls it until its
// screen is awake and announces OsStartIsOk once; after a quick boot restarts
// the launcher, replays the charging state and hands the screen window to the
// engine again; on a wearable keeps the guest's automatic screen-off switched
// off until the engine has stopped. Once the engine has ended, nothing more.
// Lives on the GUI thread, where its slots run; the checks run on periodic
// workers, the quick-boot follow-up on two one-shot threads.
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class EmulatorClient;
class LambdaRepeatWorker;
class QThread;
struct SubWindInfo;

class NoSleepThread : public QObject {
    Q_OBJECT

public:
    static constexpr int kOsStatusIntervalMs = 1000;
    static constexpr int kSettingStatusIntervalMs = 1000;
    static constexpr int kScreenStatusIntervalMs = 500;
    static constexpr int kSetScreenStatusIntervalMs = 3000;
    static constexpr int kShellLimitMs = 3000;
    static constexpr int kChargingPulseMs = 500;
    static constexpr int kWindowHandBackMs = 5500;

    static constexpr char kLauncherPackage[] = "com.marlek.android.launcher";
    static constexpr char kLauncherActivity[] = ".hublo.HubloLauncher";
    static constexpr char kAwakeCommand[] = "dumpsys window policy | grep interactiveState";
    static constexpr char kAwakeText[] = "interactiveState=INTERACTIVE_STATE_AWAKE";
    static constexpr char kFocusCommand[] = "dumpsys window | grep mCurrentFocus";
    static constexpr char kFocusPattern[] =
        "mCurrentFocus=Window\\{\\w+\\s+\\w+\\s+(\\w|.+)/(\\w|.+)\\}";
    static constexpr char kForceStop[] = "am force-stop ";
    static constexpr char kSettingsPackage[] = "com.android.settings";
    static constexpr char kStart[] = "am start ";
    static constexpr char kSettingsServiceCommand[] = "service check settings";
    static constexpr char kSettingsServiceFound[] = "Service settings: found";
    static constexpr char kGetScreenOffAuto[] = "settings get system mk_is_screen_off_auto";
    static constexpr char kPutScreenOffAuto[] = "settings put system mk_is_screen_off_auto 0";
    static constexpr char kPutScreenOffTimeout[] =
        "settings put system screen_off_timeout 2147483647";

    // client: the engine's, through which a quick boot hands the screen
    // window back; not owned, it outlives the watcher.
    NoSleepThread(EmulatorClient* client, QObject* parent);
    // Stop() and the workers go with the object.
    ~NoSleepThread() override;

    // Begins the awake check. GUI thread.
    void Start();

    // The record of the stored window: handle, size and rotation of the UI
    // settings, at x 2, y 3.
    static void FillSubWindInfo(SubWindInfo& info);

    // Whether the text names a guest package (dot-separated Java names); the
    // focused window's title is only used as one when it does.
    static bool IsPackageName(const QString& text);

    // Ends for good: no worker or thread starts any more, the running ones
    // are stopped and waited for (at most one guest command each). Called at
    // exit before the engine and connector clients go. GUI thread.
    void Stop();
    // The engine has ended (SignalStation::EngineEnded): nothing of the guest
    // answers any more, so no worker or thread runs again. Returns at once;
    // Stop, which the destructor calls, joins what is still under way. GUI
    // thread.
    void EndWithEngine();

signals:
    // None is emitted on the GUI thread: the automatic connections to this
    // object's slots and to the signal hub queue.

    // Once, on the os-status worker; relayed by SignalStation.
    void OsStartIsOk();
    // The quick-boot pulses, on the one-shot thread; relayed by SignalStation.
    void PublishChargingState(bool isCharging);
    // With OsStartIsOk, on the os-status worker.
    void CheckWindowStatusIsFinished();
    // On the os-status worker, or after a quick boot on the one-shot thread.
    void CheckOsStatusIsFinished();
    // On the setting-status worker.
    void CheckSettingStatusIsFinished();
    // On the screen-status worker.
    void CheckScreenStatusIsFinished();

public slots:
    void StopCheckWindowStatus();
    void StopCheckOsStatus();
    void CheckSettingStatus();
    void StopCheckSettingStatus();
    void CheckScreenStatus();
    void StopCheckScreenStatus();
    void StartSetScreenStatus();
    void StopSetScreenStatus();

private:
    void CheckOsStatus();
    void ReloadLauncher() const;
    void UpdateBatteryStatus();

    // Work of the four workers, each on its worker's thread.
    void CheckAwake();
    void CheckSettingService();
    void CheckScreenOff();
    void KeepScreenOff();

    void StartWorker(std::unique_ptr<LambdaRepeatWorker>& worker, std::function<void()> work,
                     int intervalMs);
    static void StopWorker(std::unique_ptr<LambdaRepeatWorker>& worker);
    // A one-shot thread that deletes itself when done; none after Stop().
    void StartOneShot(std::function<void()> work) const;
    // False when the watcher stops meanwhile.
    bool Pause(int ms) const;
    QString Shell(const QString& command) const;

    EmulatorClient* const client;
    std::unique_ptr<LambdaRepeatWorker> osStatusWorker;
    std::unique_ptr<LambdaRepeatWorker> settingStatusWorker;
    std::unique_ptr<LambdaRepeatWorker> screenStatusWorker;
    std::unique_ptr<LambdaRepeatWorker> setScreenStatusWorker;

    // The awake answer is acted on once, however many runs are in flight.
    std::atomic_bool announced{false};
    std::atomic_bool stopping{false};
    // Guards oneShots; stopWake wakes the one-shot threads' pauses.
    mutable QMutex oneShotMutex;
    mutable QWaitCondition stopWake;
    mutable QList<QPointer<QThread>> oneShots;
};
