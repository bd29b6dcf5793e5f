// The running instance's end of the local command channel: listens under the
// device's server name for processes of the same user, reads one frame per
// connection without blocking, hands the request to the handler and answers
// when the sender asked for a reply. A request whose sender asked for a reply
// but has gone by the time it is read is dropped unserved. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

#include "platform/FileLock.h"
#include "platform/LocalSocketPath.h"

class QLocalServer;
class QLocalSocket;

class SingleInstanceServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<QVariant(const QVariantMap&)>;

    // A connection that has not delivered its whole frame by then is closed.
    static constexpr int kFrameTimeoutMs = 5000;
    // How long a connection to an existing socket may take before it counts as stale.
    static constexpr int kProbeTimeoutMs = 1000;

    explicit SingleInstanceServer(const QString& key, QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Must be set before Listen.
    void SetHandler(Handler handler);
    Handler GetHandler() const;

    // Listens under the server name in this user's channel folder
    // (SingleInstance::GetChannelFolder, made when missing). A socket left by
    // an instance that ended, or served by another user, is removed first;
    // one that a live instance of this user still serves is left alone and
    // this server does not listen. False (and a warning) when not listening,
    // also when the folder is refused. The test and the listen are one step
    // for all processes: the server holds the lock file beside the socket from
    // before the test until it closes.
    bool Listen();
    bool IsListening() const;

    // Serves the frame buffered on the connection once it is complete; closes
    // the connection on a frame that is invalid or that cannot be parsed.
    void HandleRequest(QLocalSocket* socket);

    QString GetServerName() const { return serverName; }
    // The socket's path on hosts where it is a file; empty when not listening.
    QString FullServerName() const;
    // The lock file that goes with the server name, in the channel folder
    // (made when missing); empty when the folder is refused.
    QString LockFilePath() const;

    void SetFrameTimeout(int ms) { frameTimeoutMs = ms; }

private:
    void OnNewConnection();
    void Drop(QLocalSocket* socket);
    void CloseServer();
    // The socket's path in the channel folder; empty (and *error) when refused.
    QString SocketPath(QString* error) const;
    static bool IsServedElsewhere(const QString& path);

    QString serverName;
    Handler handler;
    int frameTimeoutMs = kFrameTimeoutMs;
    std::unique_ptr<QLocalServer> server;  // also a child of this object
    FileLock channelLock;                  // held while server listens
    // Open while server listens (a long path is bound through it); closed after it.
    Platform::LocalSocketFolder socketFolder;
    QString socketPath;  // where server listens; empty when it does not
};
