/*
 * Turns crown actions into key events for the engine and, after a release, checks whether the
 * guest sleeps. Press and release change the shared pressed flag under the mutex and post the key
 * to keyQueue; a release then raises PowerIsRelease, which leads to CheckOsIsSleep. The check
 * passes through keyQueue to checkQueue, where RunSleepCheck asks the guest and, on a sleep
 * answer, presses and releases again. That release raises the signal once more, so the loop runs
 * until the guest stops reporting sleep, the attempts are used up or Stop sets stopping.
 */
#include "engine/PushButtonModule.h"

#include <QDebug>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"

PushButtonModule* PushButtonModule::GetInstance()
{
    static PushButtonModule instance(EmulatorClient::GetInstance(),
                                     ConnectorShell(KupClient::GetInstance()));
    return &instance;
}

PushButtonModule::ShellRunner PushButtonModule::ConnectorShell(KupClient* kup)
{
    return
        [kup](const QString& command, int limitMs) { return kup->ExecuteShell(command, limitMs); };
}

PushButtonModule::PushButtonModule(EmulatorClient* client, ShellRunner shell, QObject* parent)
    : QObject(parent), client(client), shell(std::move(shell))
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
    wakeAttempts = 0;
    warnedAsleep = false;
    QMutexLocker lock(&mutex);
    PressLocked();
}

void PushButtonModule::PowerRelease()
{
    bool released = false;
    {
        QMutexLocker lock(&mutex);
        released = ReleaseLocked();
    }
    // Emitted with the mutex released: it is not recursive, so a directly connected slot calling
    // PowerPress would otherwise deadlock.
    if (released) {
        emit PowerIsRelease();
    }
}

void PushButtonModule::OnPowerButtonChanged(int value)
{
    int releases = 0;
    {
        QMutexLocker lock(&mutex);
        // A held button sends keyup, keydown, keyup before the rotary event, so releases ends at 2
        // and the signal goes out twice.
        if (pressed) {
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
    if (pressed) {
        return;
    }
    SendPushEvent(Evdev, KeyDown, kPowerKey);
    pressed = true;
}

bool PushButtonModule::ReleaseLocked()
{
    if (!pressed) {
        return false;
    }
    SendPushEvent(Evdev, KeyUp, kPowerKey);
    pressed = false;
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
    keyQueue.Post([engine = client, event] { engine->SendKey(event); });
}

void PushButtonModule::SendRotaryEvent(KeyCodeType codeType, KeyEventType eventType,
                                       int keyCode) const
{
    KeyboardEventClient event;
    event.codeType = codeType;
    event.eventType = eventType;
    event.keyCode = keyCode;
    keyQueue.Post([engine = client, event] { engine->SendKey(event); });
}

void PushButtonModule::CheckOsIsSleep()
{
    if (stopping) {
        return;
    }
    // Queued behind the key events: the guest is asked only once the release
    // has reached the engine.
    keyQueue.Post([this] { checkQueue.Post([this] { RunSleepCheck(); }); });
}

void PushButtonModule::RunSleepCheck()
{
    if (stopping) {
        return;
    }
    const CommandResult result = shell(QString::fromLatin1(kSleepCheckCommand), kSleepCheckLimitMs);
    // Stop may have come while the command ran; its answer must not cause another press.
    if (stopping) {
        return;
    }
    // Output without the sleep text, empty output included, ends the round and restores the full
    // number of attempts.
    if (!result.out.contains(QLatin1String(kSleepState))) {
        wakeAttempts = 0;
        warnedAsleep = false;
        return;
    }
    // With a limit of 3, sleep answers one to three each cause a press, the fourth logs the
    // warning and later ones do nothing.
    if (wakeAttempts >= kMaxWakeAttempts) {
        if (!warnedAsleep.exchange(true)) {
            qWarning("guest still asleep after %d wake presses; no more until the next press",
                     kMaxWakeAttempts);
        }
        return;
    }
    ++wakeAttempts;
    bool released = false;
    {
        QMutexLocker lock(&mutex);
        PressLocked();
        released = ReleaseLocked();
    }
    if (released) {
        emit PowerIsRelease();
    }
}

void PushButtonModule::Stop()
{
    // The flag is set first so that a check under way gives up early. keyQueue stops before
    // checkQueue because its tasks post to checkQueue.
    stopping = true;
    keyQueue.Stop();
    checkQueue.Stop();
}
