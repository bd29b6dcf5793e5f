// The running instance's end of the local command channel of its device:
// answers "stop" (type 0) and "collect the logs" (type 1) from a second
// process of the same user. GUI thread; requests are served inside the
// channel's read handler, so a log collection blocks the GUI meanwhile.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "app/LaunchOptions.h"
#include "app/SingleInstance.h"

class EmulatorClient;
class SingleInstanceServer;

class ApiServer : public QObject {
    Q_OBJECT

public:
    static constexpr int kRequestStop = SingleInstance::kRequestStop;
    static constexpr int kRequestCollectLogs = SingleInstance::kRequestCollectLogs;

    // The guest log is fetched through client, which outlives the server.
    ApiServer(const LaunchOptions& options, EmulatorClient* client, QObject* parent = nullptr);
    // Stops listening.
    ~ApiServer() override;

    // Installs the request handler and listens.
    void Start();
    bool IsListening() const;

    // Stops the engine when it runs, else quits the application. A box that
    // is open (an error the user has not read yet) is closed first: a stop
    // asked from outside is never held up by it.
    static void StopEmulator();
    // Rewrites "system.log" from the guest and returns the device folder.
    QString CollectLogs();
    // The reply to one request: {"result": true} for a known type (type 1 adds
    // "data", the device folder), {"result": false} for any other.
    QVariant HandleRequest(const QVariantMap& message);

private:
    EmulatorClient* const client;
    SingleInstanceServer* server;  // child of this
};
