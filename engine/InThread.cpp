#include "engine/InThread.h"

#include <QDebug>
#include <QFile>
#include <QThread>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/LogTail.h"
#include "app/SignalStation.h"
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
}  // namespace

InThread::InThread(QString ovmName, int grpcPort, QString debug)
    : ovmName(std::move(ovmName)),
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
    EmulatorClient* client = EmulatorClient::GetInstance();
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
    if (EmulatorClient::GetInstance()->ShutDownQemu() == 0) {
        SnapshotTimer::GetInstance()->WaitForSnapshotSaved();
        return;
    }
    qWarning() << "shutDownQemu failed, killing the engine";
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
            EngineEnded(false);
        }
    }
    state = QProcess::NotRunning;
}

void InThread::QemuQuit(int exitCode, QProcess::ExitStatus exitStatus)
{
    qInfo() << "qemu stopped, exit code is" << exitCode;
    EngineEnded(exitCode != 0 || exitStatus == QProcess::CrashExit);
    if (exitCode != 0) {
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
        EngineEnded(true);
    } else if (error == QProcess::FailedToStart) {
        EngineEnded(false);
    }
    OnErrorOccurred();
}

void InThread::EngineEnded(bool failed)
{
    if (endHandled) {
        return;
    }
    endHandled = true;
    ReleasePortReservation();
    if (failed) {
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
