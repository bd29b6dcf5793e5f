/*
 * Polls the guest with shell commands until it is awake, announces that once, and on wearables
 * goes on to wait for the settings service and to rewrite the screen-off setting whenever it is
 * automatic. Each check repeats on a worker of its own; its finished signal reaches slots of this
 * object, which stop that worker and start the next. After a snapshot boot, one-shot threads
 * restart the launcher and pulse the charging state, and the second of these lets the chain go on.
 * Once the stopping flag is set, no worker or one-shot thread starts and pauses end early.
 */
#include "engine/NoSleepThread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QRegExp>
#include <QRegularExpression>
#include <QThread>

#include "app/ConfigManager.h"
#include "app/LambdaRepeatWorker.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/BootSnapshotFlag.h"
#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"
#include "engine/SubWindMemory.h"
#include "uikit/Skin.h"

namespace {
constexpr int kRecordX = 2;
constexpr int kRecordY = 3;
constexpr char kScreenOffNull[] = "null";
constexpr char kScreenOffOn[] = "1";
constexpr char kScreenOffOff[] = "0";

// The guest's automatic screen-off is on, or has never been set.
bool IsScreenOffAuto(const QString& out)
{
    // Both texts are searched for anywhere in the output, so a trailing newline does no harm.
    // Empty output, which Shell returns once stopping is set, matches neither and counts as not
    // automatic.
    return out.contains(QLatin1String(kScreenOffNull)) || out.contains(QLatin1String(kScreenOffOn));
}
}  // namespace

NoSleepThread::NoSleepThread(EmulatorClient* client, QObject* parent)
    : QObject(parent), client(client)
{
    SignalStation* station = SignalStation::GetInstance();
    connect(this, &NoSleepThread::OsStartIsOk, station, &SignalStation::OsStartIsOk);
    // The checks emit from worker threads, and the automatic connection queues the slot to this
    // object's thread. A direct connection would make the worker wait for its own end.
    connect(this, &NoSleepThread::CheckOsStatusIsFinished, this, &NoSleepThread::StopCheckOsStatus);
    connect(this, &NoSleepThread::CheckWindowStatusIsFinished, this,
            &NoSleepThread::StopCheckWindowStatus);
    connect(this, &NoSleepThread::PublishChargingState, station,
            &SignalStation::PublishChargingState);
    connect(station, &SignalStation::EngineEnded, this, &NoSleepThread::EndWithEngine);
    // Only wearables get the rest of the chain: awake, settings service, screen-off setting, then
    // the repeated rewrite until StopQemuIsFinished. On other devices the work ends with
    // CheckOsStatusIsFinished.
    if (Skin::GetInstance()->IsWearable()) {
        connect(this, &NoSleepThread::CheckOsStatusIsFinished, this,
                &NoSleepThread::CheckSettingStatus);
        connect(this, &NoSleepThread::CheckSettingStatusIsFinished, this,
                &NoSleepThread::StopCheckSettingStatus);
        connect(this, &NoSleepThread::CheckSettingStatusIsFinished, this,
                &NoSleepThread::CheckScreenStatus);
        connect(this, &NoSleepThread::CheckScreenStatusIsFinished, this,
                &NoSleepThread::StopCheckScreenStatus);
        connect(this, &NoSleepThread::CheckScreenStatusIsFinished, this,
                &NoSleepThread::StartSetScreenStatus);
        connect(station, &SignalStation::StopQemuIsFinished, this,
                &NoSleepThread::StopSetScreenStatus);
    }
}

NoSleepThread::~NoSleepThread()
{
    Stop();
}

void NoSleepThread::Start()
{
    CheckOsStatus();
}

// May run again after EndWithEngine or an earlier Stop: ended workers are skipped and the one-shot
// list is then empty. Nothing here sets stopping back to false, so the object can't be started
// again.
void NoSleepThread::Stop()
{
    {
        QMutexLocker locker(&oneShotMutex);
        stopping = true;
        stopWake.wakeAll();
    }
    StopWorker(osStatusWorker);
    StopWorker(settingStatusWorker);
    StopWorker(screenStatusWorker);
    StopWorker(setScreenStatusWorker);
    QList<QPointer<QThread>> threads;
    {
        // The list is taken out under the mutex but waited for without it. A one-shot thread in
        // Pause needs the mutex to wake up, so waiting while holding it would deadlock.
        QMutexLocker locker(&oneShotMutex);
        threads.swap(oneShots);
    }
    // They live on this thread, which deletes them: none goes meanwhile.
    for (const QPointer<QThread>& thread : threads) {
        if (thread) {
            thread->wait();
            delete thread.data();
        }
    }
}

// Asks everything to end but waits for nothing, so the thread that handles the signal is not held
// up by a shell command still running. Stop does the waiting later.
void NoSleepThread::EndWithEngine()
{
    {
        QMutexLocker locker(&oneShotMutex);
        stopping = true;
        stopWake.wakeAll();
    }
    for (LambdaRepeatWorker* worker : {osStatusWorker.get(), settingStatusWorker.get(),
                                       screenStatusWorker.get(), setScreenStatusWorker.get()}) {
        if (worker && worker->isRunning()) {
            worker->Stop();
            worker->quit();
        }
    }
}

// --- workers -------------------------------------------------------------------

void NoSleepThread::StartWorker(std::unique_ptr<LambdaRepeatWorker>& worker,
                                std::function<void()> work, int intervalMs)
{
    // A signal queued before the stop can still arrive after it; the flag keeps it from starting a
    // worker again. A second start while the worker runs changes nothing.
    if (stopping || (worker && worker->isRunning())) {
        return;
    }
    // The assignment destroys the previous worker, which the test above has shown to be no longer
    // running.
    worker = std::make_unique<LambdaRepeatWorker>(std::move(work), intervalMs);
    worker->start(QThread::InheritPriority);
}

void NoSleepThread::StopWorker(std::unique_ptr<LambdaRepeatWorker>& worker)
{
    if (worker && worker->isRunning()) {
        worker->StopAndWait();
    }
}

void NoSleepThread::CheckOsStatus()
{
    StartWorker(
        osStatusWorker, [this] { CheckAwake(); }, kOsStatusIntervalMs);
}

void NoSleepThread::StopCheckOsStatus()
{
    StopWorker(osStatusWorker);
}

void NoSleepThread::StopCheckWindowStatus()
{
    // Only a request, without waiting. The worker is joined when CheckOsStatusIsFinished arrives,
    // which after a snapshot boot comes several pauses later.
    if (osStatusWorker && osStatusWorker->isRunning()) {
        osStatusWorker->Stop();
    }
}

void NoSleepThread::CheckSettingStatus()
{
    StartWorker(
        settingStatusWorker, [this] { CheckSettingService(); }, kSettingStatusIntervalMs);
}

void NoSleepThread::StopCheckSettingStatus()
{
    StopWorker(settingStatusWorker);
}

void NoSleepThread::CheckScreenStatus()
{
    StartWorker(
        screenStatusWorker, [this] { CheckScreenOff(); }, kScreenStatusIntervalMs);
}

void NoSleepThread::StopCheckScreenStatus()
{
    StopWorker(screenStatusWorker);
}

void NoSleepThread::StartSetScreenStatus()
{
    StartWorker(
        setScreenStatusWorker, [this] { KeepScreenOff(); }, kSetScreenStatusIntervalMs);
}

void NoSleepThread::StopSetScreenStatus()
{
    StopWorker(setScreenStatusWorker);
}

// --- checks, each on its worker's thread ----------------------------------------

QString NoSleepThread::Shell(const QString& command) const
{
    // A run under way when the watch ends sends nothing more.
    if (stopping) {
        return QString();
    }
    // Only standard output is passed on. A command that fails or runs out of time therefore looks
    // like one whose answer lacks the expected text, and the polling checks try again at their
    // next run.
    return KupClient::GetInstance()->ExecuteShell(command, kShellLimitMs).out;
}

void NoSleepThread::CheckAwake()
{
    if (announced || stopping) {
        return;
    }
    if (!Shell(QString::fromLatin1(kAwakeCommand)).contains(QLatin1String(kAwakeText))) {
        return;
    }
    // The stop request travels to the GUI thread; a run that comes before it
    // arrives must not announce the start again.
    if (announced.exchange(true)) {
        return;
    }
    qInfo() << "the guest is awake: OsStartIsOk";
    emit OsStartIsOk();
    emit CheckWindowStatusIsFinished();
    // After a snapshot boot CheckOsStatusIsFinished is left to the thread of UpdateBatteryStatus,
    // so the wearable checks begin only after the charging pulses and the window refresh.
    if (BootSnapshotFlag::GetInstance()->Get()) {
        ReloadLauncher();
        UpdateBatteryStatus();
    } else {
        emit CheckOsStatusIsFinished();
    }
}

// A finished check stops its own worker at once: the stop that the finished
// signal brings from the GUI thread may come after the next run is due.
void NoSleepThread::CheckSettingService()
{
    if (Shell(QString::fromLatin1(kSettingsServiceCommand))
            .contains(QLatin1String(kSettingsServiceFound))) {
        LambdaRepeatWorker::StopCurrent();
        emit CheckSettingStatusIsFinished();
    }
}

void NoSleepThread::CheckScreenOff()
{
    const QString out = Shell(QString::fromLatin1(kGetScreenOffAuto));
    // "null" or "1" leads to both writes and ends the check, and "0" ends it without writing.
    // Anything else, such as empty output, returns early and leaves the worker to ask again.
    if (IsScreenOffAuto(out)) {
        Shell(QString::fromLatin1(kPutScreenOffAuto));
        Shell(QString::fromLatin1(kPutScreenOffTimeout));
    } else if (!out.contains(QLatin1String(kScreenOffOff))) {
        return;
    }
    LambdaRepeatWorker::StopCurrent();
    emit CheckScreenStatusIsFinished();
}

void NoSleepThread::KeepScreenOff()
{
    // Repeats because the guest can make the setting automatic again later. The timeout is not
    // written here, only in CheckScreenOff.
    if (IsScreenOffAuto(Shell(QString::fromLatin1(kGetScreenOffAuto)))) {
        Shell(QString::fromLatin1(kPutScreenOffAuto));
    }
}

// --- quick-boot follow-up --------------------------------------------------------

void NoSleepThread::StartOneShot(std::function<void()> work) const
{
    // Held from the test to the append, so a thread is either in the list that Stop takes or not
    // started at all. The work may use this object because Stop waits for the listed threads.
    QMutexLocker locker(&oneShotMutex);
    if (stopping) {
        return;
    }
    QThread* thread = QThread::create(std::move(work));
    // Started from a worker whose event loop ends soon: the thread object
    // belongs to the GUI thread, which deletes it when it has finished.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        thread->moveToThread(app->thread());
    }
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A QPointer turns null when its thread object is deleted, so this clears out the entries of
    // earlier threads that are gone.
    oneShots.removeAll(QPointer<QThread>());
    oneShots.append(thread);
    thread->start(QThread::InheritPriority);
}

// Sleeps for the given time and returns false if stopping is set, which tells the caller to give
// up. The deadline is a fixed point in time, so a wake-up without cause leads to another wait for
// the remainder, not for the full time.
bool NoSleepThread::Pause(int ms) const
{
    QDeadlineTimer deadline(ms);
    QMutexLocker locker(&oneShotMutex);
    while (!stopping && !deadline.hasExpired()) {
        stopWake.wait(&oneShotMutex, deadline);
    }
    return !stopping;
}

bool NoSleepThread::IsPackageName(const QString& text)
{
    // Each part between dots must begin with a letter: "com.demo.clock" passes, while "com.1demo",
    // "a;b" and an empty text fail. \z is used because $ would also accept a trailing newline.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*\\z"));
    return pattern.match(text).hasMatch();
}

void NoSleepThread::ReloadLauncher() const
{
    StartOneShot([this] {
        const QString launcher = QString::fromLatin1(kLauncherPackage);
        // Stays the launcher when the output doesn't match or names no package. The first command
        // below is then empty and skipped, leaving three: stop the settings, stop the launcher,
        // start the launcher.
        QString focused = launcher;
        const QString out = Shell(QString::fromLatin1(kFocusCommand)).trimmed();
        QRegExp focus(QString::fromLatin1(kFocusPattern), Qt::CaseSensitive, QRegExp::RegExp);
        if (focus.exactMatch(out)) {
            const QString captured = focus.cap(1);
            // The title is the guest's text: only a package name goes into
            // a guest command.
            if (IsPackageName(captured)) {
                focused = captured;
            } else {
                qWarning() << "focused window names no package; it is not force-stopped";
            }
        }
        // The order matters: the start comes last, since a force-stop of the launcher after it
        // would end what was just started.
        const QStringList commands{
            focused != launcher ? QString::fromLatin1(kForceStop) + focused : QString(),
            QString::fromLatin1(kForceStop) + QString::fromLatin1(kSettingsPackage),
            QString::fromLatin1(kForceStop) + launcher,
            QString::fromLatin1(kStart) + launcher + QLatin1Char('/') +
                QString::fromLatin1(kLauncherActivity),
        };
        for (const QString& command : commands) {
            if (stopping) {
                return;
            }
            if (!command.isEmpty()) {
                Shell(command);
            }
        }
    });
}

// Runs beside the launcher restart without waiting for it. If stopping is set during a pause, the
// thread returns without the window refresh and without CheckOsStatusIsFinished.
void NoSleepThread::UpdateBatteryStatus()
{
    StartOneShot([this] {
        const bool pulses[] = {true, false, true, false};
        for (int i = 0; i < 4; ++i) {
            emit PublishChargingState(pulses[i]);
            // Pauses follow the first three pulses only. The last one, false, is followed at once
            // by true when the stored state is charging, so the pulses end on the stored state.
            if (i < 3 && !Pause(kChargingPulseMs)) {
                return;
            }
        }
        // The battery panel's stored state, which it shows too.
        const UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
        if (ui && ui->IsCharging()) {
            emit PublishChargingState(true);
            if (!Pause(kChargingPulseMs)) {
                return;
            }
        }
        if (!Pause(kWindowHandBackMs)) {
            return;
        }
        SubWindInfo info;
        FillSubWindInfo(info);
        // The record is written before the engine is asked to refresh, so the new values are in
        // place when that call goes out.
        SubWindMemory::GetInstance()->WriteRecord(info);
        client->EmulatorRefreshSubWind();
        emit CheckOsStatusIsFinished();
    });
}

void NoSleepThread::FillSubWindInfo(SubWindInfo& info)
{
    UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    // Without a UI configuration the window id, size and rotation are 0, while the fixed position,
    // scale and flag are still set. A screen of 400 by 480 gives 400 in both widths and 480 in
    // both heights.
    info.windowId = ui ? ui->GetWindowId() : 0;
    info.x = kRecordX;
    info.y = kRecordY;
    info.width = ui ? ui->GetScreenWidth() : 0;
    info.width2 = info.width;
    info.height = ui ? ui->GetScreenHeight() : 0;
    info.height2 = info.height;
    info.scale = 1.0f;
    info.rotation = static_cast<float>(ui ? ui->GetRotation() : 0);
    info.flag = true;
}
