// The engine process: builds its command line and environment, starts it,
// watches its exit and errors, runs the status thread that waits for the
// engine's control service, and asks the engine to stop. What its end means
// for the run is EngineEnd's to say. Despite the name a plain object of the
// GUI thread; IsRunning, EngineService and Pid may be called from any thread.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

#include "engine/EngineEnd.h"
#include "platform/PortListener.h"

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
    // Starts the status thread and returns at once. Nothing is sent to the
    // port until the socket that listens there is the engine's own.
    void CheckVmStatus();
    // Asks the engine, on a thread of its own, to shut down and save its
    // snapshot, and returns at once. A further stop starts nothing, unless
    // the engine has stopped answering during its save: then it is ended.
    void StopQemu();
    // The engine process is in the Running state. Any thread.
    bool IsRunning() const;
    // Whether a call may go to the engine's port now, from the engine's own
    // socket alone: once it has listened there, its service has closed only
    // when that socket no longer listens or is no longer among its
    // descriptors, in two looks; then the channel is dropped for good, so
    // that no call reaches whatever takes the port. A look that fails
    // decides nothing; what other sockets do never closes it. Serves before
    // it has listened. Any thread.
    EngineEnd::Service EngineService();
    qint64 Pid() const { return pid; }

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
    // The engine process has ended, however. GUI thread.
    void EngineEnded();

private slots:
    void QemuQuit(int exitCode, QProcess::ExitStatus exitStatus);
    void OnErrorOccurred();

private:
    void PollVmStatus();
    // The status thread: until the engine's own socket listens on the port;
    // false when the engine ended or a stop came first.
    bool WaitUntilEngineListens();
    // Once the engine's own socket listens on the port: the reservation is
    // given up and the channel made, once, by whichever thread sees it first.
    // False while it does not; otherUid then names another listener's user
    // (-1 when nobody listens). Any thread.
    bool ConfirmEngineListens(qint64* otherUid);
    // The stop thread's body: waits for the channel, then asks for the
    // shutdown; what the engine answered, nothing when it has gone meanwhile.
    std::optional<EngineEnd::Event> AskForShutdown();
    void OnProcessError(QProcess::ProcessError error);
    // Tells the end what happened and carries out what follows. GUI thread.
    void Feed(EngineEnd::Event event, const QString& detail = QString());
    void Carry(const EngineEnd::Actions& next);
    // The process has ended (or never started): what other threads see of it
    // first, then an acceptance the stop's thread saw, then how it ended.
    void FeedProcessEnd(EngineEnd::Event event, const QString& detail = QString());
    void StartStopThread();
    // Gives up the port's reservation and the channel, copies the end of the
    // engine's log when asked, and removes a run file the engine left.
    void CleanUpAfterEngine(bool copyLogTail);
    void CopyEngineLogTail();

    EmulatorClient* const client;
    SnapshotTimer* const snapshotWait;
    const QString ovmName;
    const int grpcPort;
    const QString debug;
    std::atomic_bool stopRequested{false};
    std::unique_ptr<QProcess> process;
    qint64 pid = 0;  // written before the status thread starts
    // The process's state as last reported on the GUI thread; what other
    // threads see of it.
    std::atomic_int state{QProcess::NotRunning};
    std::unique_ptr<QThread> statusThread;
    // The engine's own socket has been seen listening on the port; and, since,
    // no longer.
    std::atomic_bool engineListens{false};
    // The socket it was seen listening on, shared with the client's check
    // before each call; std::atomic_load/store only. Set once, then
    // engineSocketSet.
    std::shared_ptr<const Platform::WatchedSocket> engineSocket;
    std::atomic_bool engineSocketSet{false};
    // Shared with the client's check before each call.
    const std::shared_ptr<std::atomic_bool> serviceClosed =
        std::make_shared<std::atomic_bool>(false);
    std::atomic_bool toldSharedPort{false};

    // GUI thread only.
    EngineEnd end;
    std::unique_ptr<QThread> stopThread;
    // Set by the stop's thread the moment the engine accepts the shutdown (or
    // says it saves already), before that answer reaches the GUI thread.
    std::atomic_bool acceptedSeen{false};
    // Read by the snapshot wait; set once the engine has ended by itself after
    // it accepted.
    std::atomic_bool endedAfterShutdown{false};
};
