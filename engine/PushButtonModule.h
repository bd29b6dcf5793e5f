// A wearable's crown: sends Power presses and releases and rotary steps to the
// guest, and after each release makes sure the guest was not left asleep,
// pressing once more while it reports sleep, a few times at most. Process-
// wide; lives on the GUI thread. PowerPress, PowerRelease and
// OnPowerButtonChanged may be called from any thread; the key events run in
// order on one queue of the module's own, the guest checks on another.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

#include "engine/KupCommand.h"
#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class KupClient;

class PushButtonModule : public QObject {
    Q_OBJECT

public:
    static constexpr char kSleepCheckCommand[] = "dumpsys window policy | grep interactiveState";
    static constexpr int kSleepCheckLimitMs = 3000;
    static constexpr char kSleepState[] = "INTERACTIVE_STATE_SLEEP";
    static constexpr char kPowerKey[] = "Power";
    // Wake presses in a row for a guest that keeps reporting sleep; then one
    // warning and no more until the user presses or the guest wakes.
    static constexpr int kMaxWakeAttempts = 3;

    // Runs one guest shell command with a time limit; any thread.
    using ShellRunner = std::function<CommandResult(const QString& command, int limitMs)>;

    // Created on the first call, on the GUI thread.
    static PushButtonModule* GetInstance();

    // The guest shell through the connector client kup, which outlives it.
    static ShellRunner ConnectorShell(KupClient* kup);

    // Keys go to the engine through client, which outlives the module; guest
    // commands run through shell. GetInstance hands the process-wide client
    // and the connector's shell.
    PushButtonModule(EmulatorClient* client, ShellRunner shell, QObject* parent = nullptr);
    ~PushButtonModule() override;

    // A keydown unless already pressed.
    void PowerPress();
    // A keyup and PowerIsRelease when pressed; nothing otherwise.
    void PowerRelease();
    // The crown turned by value steps: a held button is released, pressed and
    // released first, then the rotary event carries the steps.
    void OnPowerButtonChanged(int value);

    // Sends the key events already queued, ends the guest checks, refuses new
    // requests and joins both queue threads. Called at exit before the
    // application object and KupClient go; safe to call again. GUI thread.
    void Stop();

signals:
    // A Power release: on the thread that called PowerRelease or
    // OnPowerButtonChanged, or on the check queue's thread for a wake press.
    // Its automatic connection to CheckOsIsSleep queues to the GUI thread.
    void PowerIsRelease();

public slots:
    // Asks the guest, after the key events sent so far, whether it sleeps.
    void CheckOsIsSleep();

private:
    enum KeyCodeType : int { Evdev = 1 };
    enum KeyEventType : int { KeyDown = 0, KeyUp = 1, KeyPress = 2, KeyRotaryInput = 3 };

    // Under mutex; true when a release happened (PowerIsRelease is due).
    void PressLocked();
    bool ReleaseLocked();
    void SendPushEvent(KeyCodeType codeType, KeyEventType eventType, const char* key) const;
    void SendRotaryEvent(KeyCodeType codeType, KeyEventType eventType, int keyCode) const;
    void RunSleepCheck();

    EmulatorClient* const client;
    const ShellRunner shell;

    QMutex mutex;  // guards pressed, so each change and its event go out together
    bool pressed = false;

    std::atomic_int wakeAttempts{0};
    std::atomic_bool warnedAsleep{false};
    std::atomic_bool stopping{false};

    mutable SerialTaskQueue keyQueue;
    SerialTaskQueue checkQueue;
};
