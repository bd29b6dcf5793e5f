#include "engine/InThread.h"

#include <QDebug>
#include <QThread>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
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
    : ovmName_(std::move(ovmName)),
      grpcPort_(grpcPort),
      debug_(std::move(debug)),
      process_(Platform::CreateEngineProcess())
{
    connect(process_.get(), &QProcess::stateChanged, this,
            [this](QProcess::ProcessState state) { state_ = state; });
    connect(process_.get(), &QProcess::errorOccurred, this, &InThread::OnProcessError);
    connect(process_.get(), qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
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
    InitEmulatorEnv::SetQemuEnv(process_.get());
    InitEmulatorEnv::SetLibEnv(process_.get());
    const QStringList arguments = EngineArguments(ovmName_, grpcPort_, debug_, HasGlError());
    InitEmulatorEnv::SetLogFile(process_.get(), GetQemuLogPath());
    // The engine binds the port itself; it is unguarded only from here on.
    CloseSocket();
    // Not on PATH by its bare name on this host: started by its full path.
    process_->start(GetAppDir() + QLatin1Char('/') + Platform::EngineRelativePath(), arguments);
    process_->waitForStarted(kStartTimeoutMs);
    pid_ = process_->processId();
    return true;
}

void InThread::CheckVmStatus()
{
    if (statusThread_) {
        return;
    }
    statusThread_.reset(QThread::create([this] { PollVmStatus(); }));
    statusThread_->start();
}

void InThread::PollVmStatus()
{
    EmulatorClient* client = EmulatorClient::GetInstance();
    client->SetChannel(EmulatorClient::CreateChannel(grpcPort_));
    // Whatever answers on the port once our engine has ended is not our
    // engine (another front end may have taken the port meanwhile): polling
    // ends with our engine, and only our running engine is announced.
    const auto engineGone = [this] { return state_ == QProcess::NotRunning; };
    int state = kVmStateUnknown;
    do {
        client->GetVmState(state);
        for (int slept = 0; slept < kPollIntervalMs && !stopRequested_; slept += kSleepSliceMs) {
            QThread::msleep(kSleepSliceMs);
        }
    } while (state != kVmStateRunning && !stopRequested_ && !engineGone());
    // A stop that came meanwhile wins: no heartbeat for an engine being stopped.
    if (state != kVmStateRunning || stopRequested_ || engineGone()) {
        return;
    }
    ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(pid_));
    emit OnGrpcInit(true);
}

void InThread::StopQemu()
{
    stopRequested_ = true;
    if (state_ == QProcess::NotRunning) {
        return;
    }
    if (EmulatorClient::GetInstance()->ShutDownQemu() == 0) {
        SnapshotTimer::GetInstance()->WaitForSnapshotSaved();
        return;
    }
    qWarning() << "shutDownQemu failed, killing the engine";
    process_->kill();
}

bool InThread::IsRunning() const
{
    return state_ == QProcess::Running;
}

void InThread::StopStatusThread()
{
    stopRequested_ = true;
    if (statusThread_) {
        statusThread_->wait();
        statusThread_.reset();
    }
}

void InThread::EndEngine()
{
    if (!process_) {
        return;
    }
    // Nobody is left to read an error box at this point.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(kTerminateWaitMs)) {
            qWarning() << "the engine did not end in" << kTerminateWaitMs << "ms, killing it";
            process_->kill();
            process_->waitForFinished(kTerminateWaitMs);
        }
    }
    state_ = QProcess::NotRunning;
}

void InThread::QemuQuit(int exitCode, QProcess::ExitStatus exitStatus)
{
    Q_UNUSED(exitStatus);
    qInfo() << "qemu stopped, exit code is" << exitCode;
    if (exitCode != 0) {
        OnErrorOccurred();
    }
}

void InThread::OnProcessError(QProcess::ProcessError error)
{
    qWarning() << "engine process error" << error << process_->errorString();
    // A crash is reported while the process still says Running; it has ended,
    // and the heartbeat must see that while the error box is open.
    if (error == QProcess::Crashed) {
        state_ = QProcess::NotRunning;
    }
    OnErrorOccurred();
}

void InThread::OnErrorOccurred()
{
    ErrorHandler::GetInstance()->Handle(
        QString::fromLatin1(HasGlError() ? GPU_DRIVER_NOT_SUPPORT : EMULATOR_START_ERR), QString());
}
