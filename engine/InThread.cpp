#include "engine/InThread.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/LogTail.h"
#include "app/LogUtil.h"
#include "app/QueuedQuit.h"
#include "app/SignalStation.h"
#include "app/SubCommands.h"
#include "engine/EmulatorClient.h"
#include "engine/InitEmulatorEnv.h"
#include "engine/PortReservation.h"
#include "engine/SnapshotTimer.h"
#include "platform/EngineProcess.h"
#include "platform/Platform.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"

namespace {
constexpr int kVmStateUnknown = 0;
// The status thread's sleep is cut into slices so that a stop ends it soon.
constexpr int kSleepSliceMs = 50;
// The stop's wait for the channel looks at the engine process this often.
constexpr int kStopConnectSliceMs = 200;
constexpr int kListenProbeMs = 1000;

// False only when nothing listens on the engine's port: a connection there
// is refused. A probe that cannot tell (a loaded machine) counts as listening.
bool EngineMayListen(int port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(port));
    if (probe.waitForConnected(kListenProbeMs)) {
        probe.abort();
        return true;
    }
    return probe.error() != QAbstractSocket::ConnectionRefusedError;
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

void InThread::PollVmStatus()
{
    client->SetChannel(EmulatorClient::CreateChannel(grpcPort));
    // Whatever answers on the port once our engine has ended is not our
    // engine (another front end may have taken the port meanwhile): polling
    // ends with our engine, and only our running engine is announced.
    const auto engineGone = [this] { return state == QProcess::NotRunning; };
    int vmState = kVmStateUnknown;
    bool answered = false;
    do {
        if (client->GetVmState(vmState) == 0 && !answered) {
            answered = true;
            engineAnswered = true;
            // The engine listens: its own socket holds the port from now on.
            QMetaObject::invokeMethod(
                this, [] { ReleasePortReservation(); }, Qt::QueuedConnection);
        }
        for (int slept = 0; slept < kPollIntervalMs && !stopRequested; slept += kSleepSliceMs) {
            QThread::msleep(kSleepSliceMs);
        }
    } while (vmState != kVmStateRunning && !stopRequested && !engineGone());
    // A stop that came meanwhile wins: no heartbeat for an engine being stopped.
    if (vmState != kVmStateRunning || stopRequested || engineGone()) {
        return;
    }
    ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(pid));
    emit OnGrpcInit(true);
}

void InThread::StopQemu()
{
    stopRequested = true;
    if (state == QProcess::NotRunning) {
        return;
    }
    // A second shutdown would be refused by an engine that is saving, and a
    // refusal must not end it in the middle of its snapshot.
    if (stopping) {
        qInfo() << "the engine is being stopped already";
        return;
    }
    stopping = true;
    // Off the GUI thread: the window and the stop signals stay served while
    // the engine takes its time to answer.
    stopThread.reset(QThread::create([this] {
        const ShutdownAnswer answer = AskForShutdown();
        QMetaObject::invokeMethod(
            this, [this, answer] { OnShutdownAnswer(answer); }, Qt::QueuedConnection);
    }));
    stopThread->start();
}

InThread::ShutdownAnswer InThread::AskForShutdown()
{
    const auto engineGone = [this] { return state == QProcess::NotRunning; };
    // An engine that has never answered and whose port refuses connections
    // has not listened yet: it has booted nothing it could save.
    if (!engineAnswered && !EngineMayListen(grpcPort)) {
        return engineGone() ? ShutdownAnswer::EngineGone : ShutdownAnswer::NotListening;
    }
    // Until the channel reaches the engine, a call fails without reaching it.
    const QDeadlineTimer bound(kStopConnectWaitMs);
    while (!client->WaitForConnected(kStopConnectSliceMs)) {
        if (engineGone()) {
            return ShutdownAnswer::EngineGone;
        }
        if (bound.hasExpired()) {
            return ShutdownAnswer::NoAnswer;
        }
        if (!client->HasChannel()) {
            QThread::msleep(kStopConnectSliceMs);
        }
    }
    bool answered = false;
    if (client->ShutDownQemu(kShutdownAnswerMs, &answered) == 0) {
        shutdownAccepted = true;
        return ShutdownAnswer::Accepted;
    }
    if (engineGone()) {
        return ShutdownAnswer::EngineGone;
    }
    return answered ? ShutdownAnswer::Refused : ShutdownAnswer::NoAnswer;
}

void InThread::OnShutdownAnswer(ShutdownAnswer answer)
{
    if (stopThread) {
        stopThread->wait();
        stopThread.reset();
    }
    if (answer == ShutdownAnswer::Accepted) {
        // An engine that has ended with its snapshot meanwhile is seen gone
        // at the wait's first look.
        if (!endHandled || cleanEnd) {
            snapshotWait->WaitForSnapshotSaved(client, [this] { return cleanEnd.load(); });
        }
        return;
    }
    // An end that came meanwhile has been told for what it is.
    if (endHandled || state == QProcess::NotRunning) {
        return;
    }
    switch (answer) {
    case ShutdownAnswer::Refused:
        killReason = QStringLiteral("the engine refused to shut down");
        break;
    case ShutdownAnswer::NoAnswer:
        killReason = QStringLiteral("the engine did not answer its shutdown within %1 ms")
                         .arg(kStopConnectWaitMs + kShutdownAnswerMs);
        break;
    case ShutdownAnswer::NotListening:
        killReason = QStringLiteral("the engine was still starting");
        break;
    case ShutdownAnswer::Accepted:
    case ShutdownAnswer::EngineGone:
        return;
    }
    qWarning().noquote() << killReason + ": ending it without saving its snapshot";
    process->kill();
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
        if (process->state() == QProcess::NotRunning) {
            CleanUpAfterEngine(false);
        }
    }
    state = QProcess::NotRunning;
}

void InThread::QemuQuit(int exitCode, QProcess::ExitStatus exitStatus)
{
    qInfo() << "qemu stopped, exit code is" << exitCode;
    const bool crashed = exitStatus == QProcess::CrashExit;
    EngineEnded(exitCode != 0 || crashed, crashed ? QStringLiteral("it crashed")
                                                  : QStringLiteral("exit code %1").arg(exitCode));
    if (exitCode != 0 && !stopping) {
        OnErrorOccurred();
    }
}

void InThread::OnProcessError(QProcess::ProcessError error)
{
    qWarning() << "engine process error" << error << process->errorString();
    // A crash is reported while the process still says Running; it has ended,
    // and the heartbeat must see that while the error box is open.
    if (error == QProcess::Crashed) {
        state = QProcess::NotRunning;
        // Before the box: the process is gone, but its end is reported only
        // once the box is closed.
        EngineEnded(true, QStringLiteral("it crashed"));
    } else if (error == QProcess::FailedToStart) {
        ReportRunFailure(
            QStringLiteral("the engine could not be started: %1").arg(process->errorString()));
        EngineEnded(false, QString());
    }
    // The end of a stop gets no start-error box.
    if (!stopping) {
        OnErrorOccurred();
    }
}

void InThread::EngineEnded(bool failed, const QString& how)
{
    if (!CleanUpAfterEngine(failed)) {
        return;
    }
    TellEnd(failed, how);
}

bool InThread::CleanUpAfterEngine(bool failed)
{
    if (endHandled) {
        return false;
    }
    endHandled = true;
    ReleasePortReservation();
    if (failed && killReason.isEmpty()) {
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
    return true;
}

void InThread::TellEnd(bool failed, const QString& how)
{
    if (!killReason.isEmpty()) {
        EndRunWithFailure(killReason +
                          QStringLiteral(" and was ended without saving its snapshot"));
    } else if (shutdownAccepted) {
        // Ended by itself after it accepted: the snapshot wait sees it gone
        // and ends the run.
        if (!failed) {
            cleanEnd = true;
        } else {
            EndRunWithFailure(
                QStringLiteral("the engine failed while it saved its snapshot (%1)").arg(how));
        }
    } else if (stopping) {
        // Gone before it answered the stop: nothing is left to wait for.
        if (failed) {
            EndRunWithFailure(
                QStringLiteral("the engine failed while it was being stopped (%1)").arg(how));
        } else {
            QueueApplicationQuit();
        }
    } else if (failed) {
        // The engine's own failure: its box follows, and the run ends with it.
        ReportRunFailure(QStringLiteral("the engine failed (%1)").arg(how));
    }
}

void InThread::ReportRunFailure(const QString& what)
{
    if (runFailed) {
        return;
    }
    runFailed = true;
    qCritical().noquote() << what;
    PrintFailure(
        QString(),
        QStringLiteral("%1; the device log has the details: %2").arg(what, LogUtil::LogPath()));
}

void InThread::EndRunWithFailure(const QString& what)
{
    ReportRunFailure(what);
    // No box: the user asked for the end, which comes now.
    snapshotWait->StopRepeatWork();
    QueueApplicationQuit();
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
