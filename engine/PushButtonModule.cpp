#include "engine/PushButtonModule.h"

#include <QDebug>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"

PushButtonModule* PushButtonModule::GetInstance()
{
    static PushButtonModule instance;
    return &instance;
}

PushButtonModule::PushButtonModule(ShellRunner shell, QObject* parent)
    : QObject(parent),
      shell_(shell ? std::move(shell) : ShellRunner([](const QString& command, int limitMs) {
          return KupClient::GetInstance()->ExecuteShell(command, limitMs);
      }))
{
    StopOrder::Add(this, QStringLiteral("push button module"));
    connect(this, &PushButtonModule::PowerIsRelease, this, &PushButtonModule::CheckOsIsSleep);
}

PushButtonModule::~PushButtonModule()
{
    StopOrder::Forget(this);
    Stop();
}

void PushButtonModule::PowerPress()
{
    // A press of the user's own starts a fresh round of wake attempts.
    wakeAttempts_ = 0;
    warnedAsleep_ = false;
    QMutexLocker lock(&mutex_);
    PressLocked();
}

void PushButtonModule::PowerRelease()
{
    bool released = false;
    {
        QMutexLocker lock(&mutex_);
        released = ReleaseLocked();
    }
    if (released) {
        emit PowerIsRelease();
    }
}

void PushButtonModule::OnPowerButtonChanged(int value)
{
    int releases = 0;
    {
        QMutexLocker lock(&mutex_);
        if (pressed_) {
            releases += ReleaseLocked() ? 1 : 0;
            PressLocked();
            releases += ReleaseLocked() ? 1 : 0;
        }
        SendRotaryEvent(Evdev, KeyRotaryInput, value);
    }
    for (int i = 0; i < releases; ++i) {
        emit PowerIsRelease();
    }
}

void PushButtonModule::PressLocked()
{
    if (pressed_) {
        return;
    }
    SendPushEvent(Evdev, KeyDown, kPowerKey);
    pressed_ = true;
}

bool PushButtonModule::ReleaseLocked()
{
    if (!pressed_) {
        return false;
    }
    SendPushEvent(Evdev, KeyUp, kPowerKey);
    pressed_ = false;
    return true;
}

void PushButtonModule::SendPushEvent(KeyCodeType codeType, KeyEventType eventType,
                                     const char* key) const
{
    KeyboardEventClient event;
    event.codeType = codeType;
    event.eventType = eventType;
    event.keyCode = 0;
    event.key = key;
    keyQueue_.Post([event] { EmulatorClient::GetInstance()->SendKey(event); });
}

void PushButtonModule::SendRotaryEvent(KeyCodeType codeType, KeyEventType eventType,
                                       int keyCode) const
{
    KeyboardEventClient event;
    event.codeType = codeType;
    event.eventType = eventType;
    event.keyCode = keyCode;
    keyQueue_.Post([event] { EmulatorClient::GetInstance()->SendKey(event); });
}

void PushButtonModule::CheckOsIsSleep()
{
    if (stopping_) {
        return;
    }
    // Queued behind the key events: the guest is asked only once the release
    // has reached the engine.
    keyQueue_.Post([this] { checkQueue_.Post([this] { RunSleepCheck(); }); });
}

void PushButtonModule::RunSleepCheck()
{
    if (stopping_) {
        return;
    }
    const CommandResult result =
        shell_(QString::fromLatin1(kSleepCheckCommand), kSleepCheckLimitMs);
    if (stopping_) {
        return;
    }
    if (!result.out.contains(QLatin1String(kSleepState))) {
        wakeAttempts_ = 0;
        warnedAsleep_ = false;
        return;
    }
    if (wakeAttempts_ >= kMaxWakeAttempts) {
        if (!warnedAsleep_.exchange(true)) {
            qWarning("guest still asleep after %d wake presses; no more until the next press",
                     kMaxWakeAttempts);
        }
        return;
    }
    ++wakeAttempts_;
    bool released = false;
    {
        QMutexLocker lock(&mutex_);
        PressLocked();
        released = ReleaseLocked();
    }
    if (released) {
        emit PowerIsRelease();
    }
}

void PushButtonModule::Stop()
{
    stopping_ = true;
    keyQueue_.Stop();
    checkQueue_.Stop();
}
