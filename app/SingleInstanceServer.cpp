#include "app/SingleInstanceServer.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "app/SingleInstance.h"
#include "platform/LocalPeer.h"

namespace {
// Set on a connection once its one request has been served.
constexpr char kServedProperty[] = "emuRequestServed";
constexpr char kLockFileSuffix[] = ".lock";

// The socket object notices a closed peer only at its next read.
bool HasClientGone(QLocalSocket* socket)
{
    return socket->state() != QLocalSocket::ConnectedState ||
           Platform::HasPeerHungUp(socket->socketDescriptor());
}
}  // namespace

SingleInstanceServer::SingleInstanceServer(const QString& key, QObject* parent)
    : QObject(parent), serverName(SingleInstance::GetServerName(key))
{}

SingleInstanceServer::~SingleInstanceServer()
{
    CloseServer();
}

void SingleInstanceServer::CloseServer()
{
    // The connections go with the local server; none may call back into this
    // object while they are taken apart.
    if (server) {
        server->disconnect(this);
        for (QLocalSocket* socket : server->findChildren<QLocalSocket*>()) {
            socket->disconnect(this);
        }
    }
    // The socket goes before the lock: whoever takes the lock next finds the
    // name free or served by a live instance, never half gone. The server
    // removes its socket by the name it was bound as, which may lead through
    // the folder: that is closed after it.
    server.reset();
    socketFolder.Close();
    socketPath.clear();
    channelLock.Unlock();
}

void SingleInstanceServer::SetHandler(Handler handler)
{
    this->handler = std::move(handler);
}

SingleInstanceServer::Handler SingleInstanceServer::GetHandler() const
{
    return handler;
}

bool SingleInstanceServer::IsServedElsewhere(const QString& path)
{
    QLocalSocket probe;
    QString error;
    if (!Platform::ConnectLocal(probe, path, kProbeTimeoutMs, &error)) {
        return false;
    }
    const qint64 peer = Platform::PeerUserId(probe.socketDescriptor());
    probe.abort();
    if (peer != Platform::ThisUserId()) {
        // Only this user's instances may keep the name from this one.
        qWarning().noquote() << "Local socket" << path << "is served by user" << peer
                             << "and not by this user: it is replaced";
        return false;
    }
    return true;
}

bool SingleInstanceServer::Listen()
{
    CloseServer();
    server.reset(new QLocalServer(this));
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server.get(), &QLocalServer::newConnection, this,
            &SingleInstanceServer::OnNewConnection);

    const auto refuse = [this](const QString& reason) {
        qWarning().noquote() << "Local socket failed to create a socket for: " + serverName +
                                    " - " + reason;
        CloseServer();
        return false;
    };
    // In a folder that others may enter, another user could listen under the
    // name first and be taken for this device's instance.
    QString refused;
    const QString path = SocketPath(&refused);
    if (path.isEmpty()) {
        return refuse(refused);
    }
    const QString busy = QStringLiteral("another instance is listening under this name");
    // Two starts at once would both find the name free, and the later one would
    // remove the earlier one's socket: under the lock the test and the listen
    // below are one step.
    const QString lockPath = path + QLatin1String(kLockFileSuffix);
    switch (channelLock.TryLock(lockPath, FileLock::Open::OwnLockFile)) {
    case FileLock::Result::Locked:
        break;
    case FileLock::Result::HeldElsewhere:
        return refuse(busy);
    case FileLock::Result::Failed:
        return refuse("cannot lock " + lockPath + ": " + channelLock.ErrorString());
    }
    // Removing the name unconditionally would take the channel away from a
    // live instance of the same device.
    if (IsServedElsewhere(path)) {
        return refuse(busy);
    }
    QLocalServer::removeServer(path);
    QString listenError;
    if (!socketFolder.Listen(*server, path, &listenError)) {
        return refuse(listenError);
    }
    socketPath = path;
    return true;
}

bool SingleInstanceServer::IsListening() const
{
    return server && server->isListening();
}

QString SingleInstanceServer::FullServerName() const
{
    return IsListening() ? socketPath : QString();
}

QString SingleInstanceServer::SocketPath(QString* error) const
{
    const QString folder = SingleInstance::GetChannelFolder(true, error);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + serverName;
}

QString SingleInstanceServer::LockFilePath() const
{
    const QString path = SocketPath(nullptr);
    return path.isEmpty() ? QString() : path + QLatin1String(kLockFileSuffix);
}

void SingleInstanceServer::OnNewConnection()
{
    while (server->hasPendingConnections()) {
        QLocalSocket* socket = server->nextPendingConnection();
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            qWarning() << "Local socket closed: no complete request within" << frameTimeoutMs
                       << "ms";
            Drop(socket);
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { HandleRequest(socket); });
        // A sender that posts its request and leaves at once still gets it served.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            HandleRequest(socket);
            socket->disconnect(this);
            socket->deleteLater();
        });
        deadline->start(frameTimeoutMs);
        if (socket->bytesAvailable() > 0) {
            HandleRequest(socket);
        }
    }
}

void SingleInstanceServer::Drop(QLocalSocket* socket)
{
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void SingleInstanceServer::HandleRequest(QLocalSocket* socket)
{
    if (socket->property(kServedProperty).toBool()) {
        return;
    }
    const qint64 window =
        qMin<qint64>(socket->bytesAvailable(),
                     qint64(SingleInstance::kFrameHeaderBytes) + SingleInstance::kMaxPayloadBytes);
    QByteArray payload;
    qint64 frameBytes = 0;
    QString frameError;
    switch (SingleInstance::DecodeFrame(socket->peek(window), &payload, &frameBytes, &frameError)) {
    case SingleInstance::FrameStatus::Incomplete:
        return;
    case SingleInstance::FrameStatus::Invalid:
        qCritical().noquote() << "Invalid frame received:" << frameError;
        Drop(socket);
        return;
    case SingleInstance::FrameStatus::Complete:
        break;
    }
    socket->skip(frameBytes);
    socket->setProperty(kServedProperty, true);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCritical() << "Invalid json received:" << parseError.errorString() << payload;
        Drop(socket);
        return;
    }
    if (!document.isObject()) {
        qCritical() << "Received json is not an object";
        Drop(socket);
        return;
    }
    const QVariantMap envelope = document.object().toVariantMap();
    const bool async = envelope.value(QLatin1String(SingleInstance::kKeyAsync)).toBool();
    const QVariantMap message = envelope.value(QLatin1String(SingleInstance::kKeyMessage)).toMap();

    // A client that waits for the reply and has given up meanwhile (the GUI
    // thread was busy with earlier requests) gets nothing from serving it; a
    // slow request would only hold up the ones behind it, a stop among them.
    if (!async && HasClientGone(socket)) {
        qWarning() << "Local socket request dropped: its client has already gone";
        Drop(socket);
        return;
    }

    QPointer<QLocalSocket> guard(socket);
    QVariant result;
    if (handler) {
        result = handler(message);
    } else {
        qWarning() << "Local socket request without a handler:" << serverName;
    }
    if (!guard) {
        return;
    }
    if (async) {
        socket->disconnect(this);
        socket->deleteLater();
        return;
    }
    QJsonObject reply;
    reply.insert(QLatin1String(SingleInstance::kKeyReply), QJsonValue::fromVariant(result));
    if (!SingleInstance::WriteMessage(socket,
                                      QJsonDocument(reply).toJson(QJsonDocument::Compact))) {
        qWarning() << "Local socket failed to write the reply:" << socket->errorString();
    }
    // Closes once the reply has left; the disconnected handler deletes the socket.
    socket->disconnectFromServer();
}
