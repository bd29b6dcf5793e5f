// The process-wide owner of the emulation engine: starts it once, starts the
// heartbeat when the engine's control service is up, stops it on request and
// ends it before the application goes. GUI thread, except IsRunning, which
// any thread may call.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class EmulatorClient;
class HeartBeatThread;
class InThread;

class QemuManager : public QObject {
    Q_OBJECT

public:
    static QemuManager* GetInstance();

    // Launches the engine and starts waiting for its control service; once per run.
    void Start(QString ovmName, int grpcPort, QString debug);
    // Stops the heartbeat, then asks the engine to save its snapshot and end;
    // a stop under way already is left to finish.
    void Stop();
    // The engine process is in the Running state.
    bool IsRunning() const;

    // Teardown, in this order, before the application object goes: first the
    // status thread and the heartbeat are joined, then the engine is ended.
    void StopWatchers();
    void StopEngineProcess();

    // The engine's process id; 0 before it has started.
    qint64 EnginePid() const;

private slots:
    void OnGrpcInit(bool isConnected);

private:
    // Every call of the engine, the watchers' and the stop's, goes through client.
    explicit QemuManager(EmulatorClient* client);
    ~QemuManager() override;

    void StopHeartBeat();

    EmulatorClient* const client;
    std::unique_ptr<InThread> inThread;
    std::unique_ptr<HeartBeatThread> heartBeat;
};
