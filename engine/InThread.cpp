#include "engine/InThread.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/LogTail.h"
#include "app/LogUtil.h"
#include "app/RunEnd.h"
#include "app/SignalStation.h"
#include "app/SubCommands.h"
#include "engine/EmulatorClient.h"
#include "engine/InitEmulatorEnv.h"
#include "engine/PortReservation.h"
#include "engine/SnapshotTimer.h"
#include "platform/EngineProcess.h"
#include "platform/Platform.h"
#include "platform/PortListener.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"

namespace {
constexpr int kVmStateUnknown = 0;
// The engine says it saves its snapshot or shuts down already.
constexpr int kVmStateSaving = 4;
constexpr int kVmStateShutdown = 5;
constexpr int kVmStateTerminate = 7;
// The status thread's sleep is cut into slices so that a stop ends it soon.
constexpr int kSleepSliceMs = 50;
// The stop's wait for the channel looks at the engine process this often.
constexpr int kStopConnectSliceMs = 200;

// What the engine's own socket says of its service: its own descriptors and
// socket options, the tables of listeners standing in only where those may
// not be looked at, and then only for a yes (a line of theirs can go missing
// while others' sockets come and go).
enum class Seen { Listening, Gone, Undecided, NotShown };

Seen LookAtEngineSocket(const Platform::WatchedSocket& socket, int port, qint64 pid)
{
    switch (socket.Look()) {
    case Platform::SocketState::Listening:
        return Seen::Listening;
    case Platform::SocketState::Gone:
        return Seen::Gone;
    case Platform::SocketState::Unknown:
        return Seen::Undecided;
    case Platform::SocketState::Unseen:
        break;
    }
    const Platform::PortTakers takers = Platform::TakersOf(port, pid);
    return takers.known && takers.pids && !takers.others ? Seen::Listening : Seen::NotShown;
}

// Whether any call may go to the engine's port now: the engine's socket
// still listens there (a look that fails for want of descriptors lets it go:
// no new connection could be made either), and its service has not been
// found closed. Asked by the client before each call, on any thread; it
// holds nothing of the engine's owner, which it may outlive.
std::function<bool()> EngineSocketGate(std::shared_ptr<const Platform::WatchedSocket> socket,
                                       int port, qint64 pid,
                                       std::shared_ptr<const std::atomic_bool> closed)
{
    return [socket, port, pid, closed] {
        if (*closed) {
            return false;
        }
        const Seen seen = LookAtEngineSocket(*socket, port, pid);
        return seen == Seen::Listening || seen == Seen::Undecided;
    };
}
}  // namespace

InThread::InThread(EmulatorClient* client, SnapshotTimer* snapshotWait, QString ovmName,
                   int grpcPort, QString debug)
    : client(client),
      snapshotWait(snapshotWait),
      ovmName(std::move(ovmName)),
      grpcPort(grpcPort),
      debug(std::move(debug)),
      process(Platform::CreateEngineProcess())
{
    connect(process.get(), &QProcess::stateChanged, this,
            [this](QProcess::ProcessState newState) { state = newState; });
    connect(process.get(), &QProcess::errorOccurred, this, &InThread::OnProcessError);
    connect(process.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &InThread::QemuQuit);
    connect(this, &InThread::OnGrpcInit, SignalStation::GetInstance(), &SignalStation::OnGrpcInit);
    connect(this, &InThread::EngineEnded, SignalStation::GetInstance(),
            &SignalStation::EngineEnded);
}

InThread::~InThread()
{
    StopStatusThread();
    EndEngine();
}

QStringList InThread::EngineArguments(const QString& ovmName, int grpcPort, const QString& debug,
                                      bool glError)
{
    QStringList arguments{QStringLiteral("-writable-system"), QStringLiteral("-ovm"), ovmName};
    if (glError) {
        arguments << QStringLiteral("-gpu") << QStringLiteral("swiftshader_indirect")
                  << QStringLiteral("-no-snapshot");
    }
    if (!debug.isEmpty()) {
        arguments << QStringLiteral("-debug") << debug;
    }
    if (grpcPort > 0) {
        arguments << QStringLiteral("-grpc") << QString::number(grpcPort);
    }
    return arguments;
}

bool InThread::StartQemu()
{
    qInfo() << "Starting qemu.";
    InitEmulatorEnv::SetQemuEnv(process.get());
    InitEmulatorEnv::SetLibEnv(process.get());
    const QStringList arguments = EngineArguments(ovmName, grpcPort, debug, HasGlError());
    InitEmulatorEnv::SetLogFile(process.get(), GetQemuLogPath());
    // The engine binds the port itself; it is unguarded only from here on.
    CloseSocket();
    const QString logProblem = InitEmulatorEnv::LogFileProblem(GetQemuLogPath());
    if (!logProblem.isEmpty()) {
        FeedProcessEnd(EngineEnd::Event::FailedToStart, logProblem);
        return true;
    }
    // Not on PATH by its bare name on this host: started by its full path.
    process->start(GetAppDir() + QLatin1Char('/') + Platform::EngineRelativePath(), arguments);
    process->waitForStarted(kStartTimeoutMs);
    pid = process->processId();
    return true;
}

void InThread::CheckVmStatus()
{
    if (statusThread) {
        return;
    }
    statusThread.reset(QThread::create([this] { PollVmStatus(); }));
    statusThread->start();
}

bool InThread::ConfirmEngineListens(qint64* otherUid)
{
    if (engineListens) {
        return true;
    }
    const Platform::PortTakers takers =
        pid > 0 ? Platform::TakersOf(grpcPort, pid) : Platform::PortTakers();
    if (otherUid) {
        *otherUid = takers.known && takers.others ? takers.otherUid : -1;
    }
    if (!takers.known || !takers.pids || takers.others) {
        return false;
    }
    // The status thread and the stop's may both see it first: once.
    if (engineListens.exchange(true)) {
        return true;
    }
    // From now on its service lasts as long as this socket listens.
    const auto socket = std::make_shared<const Platform::WatchedSocket>(pid, takers.pidSocket);
    std::atomic_store(&engineSocket, socket);
    engineSocketSet = true;
    // The engine's own socket holds the port from now on.
    QMetaObject::invokeMethod(
        this, [] { ReleasePortReservation(); }, Qt::QueuedConnection);
    // Every call, whoever makes it, goes only while the engine holds its socket.
    client->SetChannel(EmulatorClient::CreateChannel(grpcPort),
                       EngineSocketGate(socket, grpcPort, pid, serviceClosed));
    // Ended or closed meanwhile: the channel may have been dropped before it
    // was set, and whatever takes the port now is not our engine.
    if (state == QProcess::NotRunning || *serviceClosed) {
        client->SetChannel(nullptr);
    }
    return true;
}

EngineEnd::Service InThread::EngineService()
{
    using Service = EngineEnd::Service;
    const auto ended = [this] {
        return state == QProcess::NotRunning || Platform::EngineHasEnded(pid);
    };
    if (*serviceClosed) {
        return ended() ? Service::Ended : Service::Closed;
    }
    // No channel is made before: there is nothing to guard.
    const std::shared_ptr<const Platform::WatchedSocket> socket = std::atomic_load(&engineSocket);
    if (!engineSocketSet || !socket) {
        return Service::Serves;
    }
    Seen seen = LookAtEngineSocket(*socket, grpcPort, pid);
    if (seen == Seen::Gone && !ended()) {
        // A descriptor moved meanwhile is seen at its new number next time.
        seen = LookAtEngineSocket(*socket, grpcPort, pid);
    }
    switch (seen) {
    case Seen::Undecided:
        // A look that fails decides nothing: the socket, seen at the last
        // one, stands.
        return Service::Serves;
    case Seen::NotShown:
        return Service::NotNow;
    case Seen::Listening: {
        // Only this user's sockets may share its address, which the tables
        // show; the calls may reach them, yet its service has not closed.
        const Platform::PortTakers takers = Platform::TakersOf(grpcPort, pid);
        if (!takers.known || !takers.others || takers.otherSocket == socket->Inode()) {
            return Service::Serves;
        }
        if (!toldSharedPort.exchange(true)) {
            qWarning().noquote() << QStringLiteral(
                                        "another socket (user %1) shares the engine's port %2: "
                                        "nothing is sent there while it does")
                                        .arg(takers.otherUid)
                                        .arg(grpcPort);
        }
        return Service::NotNow;
    }
    case Seen::Gone:
        break;
    }
    // Its socket has gone: the channel goes now, so that no call, whoever
    // makes it, reaches whatever takes the port from here on.
    const bool hasEnded = ended();
    if (!serviceClosed->exchange(true)) {
        client->SetChannel(nullptr);
        // An engine that has ended took its socket with it: its end is told
        // for what it is.
        if (!hasEnded) {
            qInfo().noquote() << QStringLiteral(
                                     "the engine's socket no longer listens on port %1: "
                                     "nothing more is sent there")
                                     .arg(grpcPort);
        }
    }
    return hasEnded ? Service::Ended : Service::Closed;
}

bool InThread::WaitUntilEngineListens()
{
    bool toldOther = false;
    while (!stopRequested && state != QProcess::NotRunning) {
        qint64 uid = -1;
        if (ConfirmEngineListens(&uid)) {
            return true;
        }
        if (uid >= 0 && !toldOther) {
            toldOther = true;
            qWarning().noquote() << QStringLiteral(
                                        "port %1 is held by another process (user %2), not the "
                                        "engine: nothing is sent there until the engine listens")
                                        .arg(grpcPort)
                                        .arg(uid);
            // No box comes of it, and the run has not failed: the caller
            // learns why the device does not come up yet.
            PrintFailure(QString(),
                         QStringLiteral("the engine of device \"%1\" cannot be reached: port %2 "
                                        "is held by another process (user %3), not the engine; "
                                        "nothing is sent there until the engine listens")
                             .arg(ovmName)
                             .arg(grpcPort)
                             .arg(uid));
        }
        QThread::msleep(kSleepSliceMs);
    }
    return false;
}

void InThread::PollVmStatus()
{
    const auto engineGone = [this] { return state == QProcess::NotRunning; };
    const auto toldGone = [] { qInfo() << "the engine ended before its control service was up"; };
    if (!WaitUntilEngineListens() || engineGone()) {
        if (!stopRequested) {
            toldGone();
        }
        return;
    }
    int vmState = kVmStateUnknown;
    do {
        client->GetVmState(vmState);
        for (int slept = 0; slept < kPollIntervalMs && !stopRequested; slept += kSleepSliceMs) {
            QThread::msleep(kSleepSliceMs);
        }
    } while (vmState != kVmStateRunning && !stopRequested && !engineGone());
    // A stop that came meanwhile wins: no heartbeat for an engine being stopped.
    if (stopRequested) {
        return;
    }
    if (vmState == kVmStateRunning && !engineGone()) {
        ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(pid));
        // An engine that ends removes its run file first: one that has let its
        // port go since is ending, and has no device to announce.
        if (EngineService() == EngineEnd::Service::Serves) {
            emit OnGrpcInit(true);
            return;
        }
    }
    toldGone();
}

void InThread::StopQemu()
{
    stopRequested = true;
    if (state == QProcess::NotRunning) {
        return;
    }
    Feed(EngineEnd::Event::StopAsked);
}

void InThread::StartStopThread()
{
    // Off the GUI thread: the window and the stop signals stay served while
    // the engine takes its time to answer.
    stopThread.reset(QThread::create([this] {
        const std::optional<EngineEnd::Event> answer = AskForShutdown();
        QMetaObject::invokeMethod(
            this,
            [this, answer] {
                if (stopThread) {
                    stopThread->wait();
                    stopThread.reset();
                }
                // Gone meanwhile: its end has been told for what it is.
                if (answer) {
                    Feed(*answer);
                }
            },
            Qt::QueuedConnection);
    }));
    stopThread->start();
}

std::optional<EngineEnd::Event> InThread::AskForShutdown()
{
    // Gone: the process's own end tells how it went.
    const std::optional<EngineEnd::Event> kGone;
    const auto engineGone = [this] { return state == QProcess::NotRunning; };
    // An engine whose own socket does not listen on its port has booted
    // nothing it could save, and whatever listens there is another process.
    if (!ConfirmEngineListens(nullptr)) {
        return engineGone() ? kGone : std::make_optional(EngineEnd::Event::NotListening);
    }
    // Its socket has gone since it listened: its service has closed, as an
    // engine's does once it has saved on another client's word. Nothing is
    // sent to whatever listens there now.
    const auto closed = [this] {
        acceptedSeen = true;
        return EngineEnd::Event::Closed;
    };
    // Until the channel reaches the engine, a call fails without reaching it.
    const QDeadlineTimer bound(EngineEnd::kStopConnectWaitMs);
    for (;;) {
        if (engineGone()) {
            return kGone;
        }
        const EngineEnd::Service service = EngineService();
        if (service == EngineEnd::Service::Ended) {
            return kGone;
        }
        if (service == EngineEnd::Service::Closed) {
            return closed();
        }
        if (service == EngineEnd::Service::Serves &&
            client->WaitForConnected(kStopConnectSliceMs)) {
            break;
        }
        if (bound.hasExpired()) {
            return EngineEnd::Event::ChannelUnanswered;
        }
        if (service != EngineEnd::Service::Serves || !client->HasChannel()) {
            QThread::msleep(kStopConnectSliceMs);
        }
    }
    // The wait for the connection may have outlasted the engine's socket,
    // and the connection may have reached whatever took the port since.
    const EngineEnd::Service before = EngineService();
    if (before == EngineEnd::Service::Ended) {
        return kGone;
    }
    if (before == EngineEnd::Service::Closed) {
        return closed();
    }
    bool answered = false;
    if (client->ShutDownQemu(EngineEnd::kShutdownAnswerMs, &answered) == 0) {
        acceptedSeen = true;
        return EngineEnd::Event::Accepted;
    }
    // Refused for want of a listener: it closed, or ended, while the call
    // was made.
    const EngineEnd::Service after = EngineService();
    if (engineGone() || after == EngineEnd::Service::Ended) {
        return kGone;
    }
    if (after == EngineEnd::Service::Closed) {
        return closed();
    }
    if (!answered) {
        return EngineEnd::Event::ShutdownUnanswered;
    }
    // Another client of the control port asked first: the engine that says
    // it is saving is waited for as one that accepted.
    int vmState = kVmStateUnknown;
    if (client->GetVmState(vmState) == 0 &&
        (vmState == kVmStateSaving || vmState == kVmStateShutdown ||
         vmState == kVmStateTerminate)) {
        acceptedSeen = true;
        return EngineEnd::Event::RefusedSaving;
    }
    return EngineEnd::Event::Refused;
}

void InThread::Feed(EngineEnd::Event event, const QString& detail)
{
    Carry(end.On(event, detail));
}

void InThread::Carry(const EngineEnd::Actions& next)
{
    if (!next.note.isEmpty()) {
        if (next.kill) {
            qWarning().noquote() << next.note;
        } else {
            qInfo().noquote() << next.note;
        }
    }
    if (next.askShutdown) {
        StartStopThread();
    }
    if (next.kill) {
        process->kill();
    }
    if (next.cleanUp) {
        CleanUpAfterEngine(next.copyLogTail);
    }
    if (next.endedAfterShutdown) {
        endedAfterShutdown = true;
    }
    if (next.waitForSnapshot) {
        SnapshotTimer::Watch watch;
        watch.ended = [this] { return endedAfterShutdown.load(); };
        watch.service = [this] { return EngineService(); };
        watch.saveSeen = end.SaveSeen();
        watch.heard = [this](EngineEnd::Heard heard, qint64 ms) {
            QMetaObject::invokeMethod(
                this, [this, heard, ms] { Carry(end.OnPoll(heard, ms)); }, Qt::QueuedConnection);
        };
        snapshotWait->WaitForSnapshotSaved(client, std::move(watch));
    }
    if (!next.failure.isEmpty()) {
        RunEnd::Fail(next.failure);
    }
    if (next.quit) {
        // No box and no more waiting: the end comes now.
        snapshotWait->StopRepeatWork();
        RunEnd::Quit();
    }
    // Last: the box holds this call until it is closed.
    if (next.showBox) {
        OnErrorOccurred();
    }
}

bool InThread::IsRunning() const
{
    return state == QProcess::Running;
}

void InThread::StopStatusThread()
{
    stopRequested = true;
    if (statusThread) {
        statusThread->wait();
        statusThread.reset();
    }
    // Its answer is not needed any more: nothing waits for it after teardown.
    if (stopThread) {
        stopThread->wait();
        stopThread.reset();
    }
}

void InThread::EndEngine()
{
    if (!process) {
        return;
    }
    // Nobody is left to read an error box at this point.
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(kTerminateWaitMs)) {
            qWarning() << "the engine did not end in" << kTerminateWaitMs << "ms, killing it";
            process->kill();
            process->waitForFinished(kTerminateWaitMs);
        }
        if (process->state() == QProcess::NotRunning && !end.Ended()) {
            CleanUpAfterEngine(false);
        }
    }
    state = QProcess::NotRunning;
}

void InThread::QemuQuit(int exitCode, QProcess::ExitStatus exitStatus)
{
    qInfo() << "qemu stopped, exit code is" << exitCode;
    if (exitStatus == QProcess::CrashExit) {
        FeedProcessEnd(EngineEnd::Event::Crashed);
    } else {
        FeedProcessEnd(
            exitCode == 0 ? EngineEnd::Event::ExitedClean : EngineEnd::Event::ExitedFailed,
            QString::number(exitCode));
    }
}

void InThread::OnProcessError(QProcess::ProcessError error)
{
    qWarning() << "engine process error" << error << process->errorString();
    switch (error) {
    case QProcess::Crashed:
        // Reported while the process still says Running; it has ended, and
        // the heartbeat must see that while the error box is open.
        FeedProcessEnd(EngineEnd::Event::Crashed);
        break;
    case QProcess::FailedToStart:
        FeedProcessEnd(EngineEnd::Event::FailedToStart, process->errorString());
        break;
    default:
        Feed(EngineEnd::Event::ProcessError);
        break;
    }
}

void InThread::FeedProcessEnd(EngineEnd::Event event, const QString& detail)
{
    state = QProcess::NotRunning;
    // An acceptance that the stop's thread saw but whose answer has not come
    // yet is one all the same.
    if (acceptedSeen && !end.Accepted()) {
        Feed(EngineEnd::Event::Accepted);
    }
    Feed(event, detail);
}

void InThread::CleanUpAfterEngine(bool copyLogTail)
{
    ReleasePortReservation();
    // Whatever answers on the port from now on is not this engine.
    client->SetChannel(nullptr);
    if (copyLogTail) {
        CopyEngineLogTail();
    }
    // An engine that was killed or crashed leaves its run file, whose serial
    // port a later process with the same id would take for its own.
    if (pid > 0) {
        const QString runFile = GetRunningPidFile(static_cast<int>(pid));
        QFile file(runFile);
        if (file.exists()) {
            if (file.remove()) {
                qInfo().noquote() << "removed the run file" << runFile << "of the ended engine";
            } else {
                qWarning().noquote() << "cannot remove the run file" << runFile
                                     << "of the ended engine:" << file.errorString();
            }
        }
    }
    emit EngineEnded();
}

void InThread::CopyEngineLogTail()
{
    // The reason of a failure is in the engine's own log, which the device
    // log that the error box names does not hold.
    const QString path = GetQemuLogPath();
    const QStringList lines = ReadLogTail(path, kLogTailLines, kLogTailBytes);
    if (lines.isEmpty()) {
        return;
    }
    qWarning().noquote() << "the engine's last output in" << path + ":";
    for (const QString& line : lines) {
        qWarning().noquote() << "qemu:" << line;
    }
}

void InThread::OnErrorOccurred()
{
    ErrorHandler::GetInstance()->Handle(
        QString::fromLatin1(HasGlError() ? GPU_DRIVER_NOT_SUPPORT : EMULATOR_START_ERR), QString());
}
