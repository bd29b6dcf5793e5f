// The engine process: builds its command line and environment, starts it,
// watches its exit and errors, runs the status thread that waits for the
// engine's control service, and asks the engine to stop. Despite the name a
// plain object of the GUI thread; only IsRunning may be called elsewhere.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

class InThread : public QObject {
    Q_OBJECT

public:
    static constexpr int kStartTimeoutMs = 30000;
    static constexpr int kPollIntervalMs = 500;
    static constexpr int kTerminateWaitMs = 3000;
    static constexpr int kVmStateRunning = 1;
    // How much of the engine's log a failure copies into the device log.
    static constexpr int kLogTailLines = 20;
    static constexpr qint64 kLogTailBytes = 4096;

    InThread(QString ovmName, int grpcPort, QString debug);
    // Joins the status thread and ends a still-running engine (EndEngine).
    ~InThread() override;

    // The engine's arguments after its program name.
    static QStringList EngineArguments(const QString& ovmName, int grpcPort, const QString& debug,
                                       bool glError);

    // Starts the engine and waits for it to start; always true.
    bool StartQemu();
    // Starts the status thread and returns at once.
    void CheckVmStatus();
    // Asks the engine to shut down and waits for its snapshot; kills it when
    // it does not accept.
    void StopQemu();
    // The engine process is in the Running state. Any thread.
    bool IsRunning() const;
    qint64 Pid() const { return pid; }

    // Teardown: ends the status thread's polling and joins it.
    void StopStatusThread();
    // Teardown: terminates a still-running engine, waits up to kTerminateWaitMs
    // and kills it when it is still there. Its end is not reported any more.
    void EndEngine();

signals:
    // Emitted by the status thread, with true, once the engine runs; relayed
    // by SignalStation, whose automatic connection queues it to the GUI thread.
    void OnGrpcInit(bool connected);

private slots:
    void QemuQuit(int exitCode, QProcess::ExitStatus exitStatus);
    void OnErrorOccurred();

private:
    void PollVmStatus();
    void OnProcessError(QProcess::ProcessError error);
    // Once, as soon as the engine is known to have ended: gives up the port's
    // reservation, copies the end of the engine's log on a failure, and
    // removes a run file the engine left.
    void EngineEnded(bool failed);
    void CopyEngineLogTail();

    const QString ovmName;
    const int grpcPort;
    const QString debug;
    std::atomic_bool stopRequested{false};
    std::unique_ptr<QProcess> process;
    qint64 pid = 0;  // written before the status thread starts
    bool endHandled = false;
    // The process's state as last reported on the GUI thread; what other
    // threads see of it.
    std::atomic_int state{QProcess::NotRunning};
    std::unique_ptr<QThread> statusThread;
};
