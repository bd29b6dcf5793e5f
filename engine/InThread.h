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

class EmulatorClient;
class QThread;
class SnapshotTimer;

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
    // A stop waits this long for the channel to reach an engine that listens,
    // as long as one connection attempt is given.
    static constexpr int kStopConnectWaitMs = 20000;
    // How long the engine has to answer its shutdown: an engine that answers
    // late on a loaded machine still saves its snapshot; only one that does
    // not answer at all is ended without.
    static constexpr int kShutdownAnswerMs = 15000;

    // The engine's calls go through client, which outlives this object; the
    // wait for the snapshot after an accepted shutdown is snapshotWait's.
    InThread(EmulatorClient* client, SnapshotTimer* snapshotWait, QString ovmName, int grpcPort,
             QString debug);
    // Joins the status and stop threads and ends a still-running engine (EndEngine).
    ~InThread() override;

    // The engine's arguments after its program name.
    static QStringList EngineArguments(const QString& ovmName, int grpcPort, const QString& debug,
                                       bool glError);

    // Starts the engine and waits for it to start; always true.
    bool StartQemu();
    // Starts the status thread and returns at once.
    void CheckVmStatus();
    // Asks the engine, on a thread of its own, to shut down and save its
    // snapshot, and returns at once. Once a stop is under way, a further one
    // starts nothing. An engine that does not answer is ended without its
    // snapshot, and the application ends with a failure.
    void StopQemu();
    // The engine process is in the Running state. Any thread.
    bool IsRunning() const;
    qint64 Pid() const { return pid; }
    // The run did not do what was asked: the engine failed, could not start,
    // or had to be ended without its snapshot. Told once on standard error.
    bool RunFailed() const { return runFailed; }

    // Teardown: ends the status thread's polling and joins it, and joins a
    // stop that is still asking the engine.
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
    // What the stop's thread learnt of the engine.
    enum class ShutdownAnswer { Accepted, Refused, NoAnswer, NotListening, EngineGone };

    void PollVmStatus();
    // The stop thread's body: waits for the channel, then asks for the shutdown.
    ShutdownAnswer AskForShutdown();
    // GUI thread: what the stop does with the engine's answer.
    void OnShutdownAnswer(ShutdownAnswer answer);
    void OnProcessError(QProcess::ProcessError error);
    // Once, as soon as the engine is known to have ended: CleanUpAfterEngine,
    // then TellEnd. how says in a few words how it ended.
    void EngineEnded(bool failed, const QString& how);
    // Gives up the port's reservation, copies the end of the engine's log on
    // a failure, and removes a run file the engine left; false when done before.
    bool CleanUpAfterEngine(bool failed);
    // What the end means for the run: the end of a stop, or the engine's own
    // failure, which the run ends with.
    void TellEnd(bool failed, const QString& how);
    void CopyEngineLogTail();
    // Logs and tells on standard error, once, what made the run fail.
    void ReportRunFailure(const QString& what);
    // The run ends with a failure: no box, the application quits.
    void EndRunWithFailure(const QString& what);

    EmulatorClient* const client;
    SnapshotTimer* const snapshotWait;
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
    // The engine has answered a call of the status thread: it has listened.
    std::atomic_bool engineAnswered{false};

    // GUI thread only.
    // A stop has been asked for: the engine's end belongs to it.
    bool stopping = false;
    // Why the stop ended the engine itself; empty while it has not.
    QString killReason;
    bool runFailed = false;
    std::unique_ptr<QThread> stopThread;
    // Set by the stop's thread the moment the engine accepts the shutdown;
    // the snapshot wait reads cleanEnd, which the GUI thread sets once the
    // engine has ended by itself after that.
    std::atomic_bool shutdownAccepted{false};
    std::atomic_bool cleanEnd{false};
};
