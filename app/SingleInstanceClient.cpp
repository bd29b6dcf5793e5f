/*
 * Reaches the running instance from another process. Connect opens the socket and checks which
 * user serves it, Send connects if needed and writes the JSON envelope, and Request and Post build
 * on Send and differ in what follows. The server serves one request per connection, so both give
 * theirs up afterwards. A null socket means not connected and makes the next Send connect anew.
 */
#include "app/SingleInstanceClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocalSocket>

#include "app/SingleInstance.h"
#include "platform/LocalPeer.h"
#include "platform/LocalSocketPath.h"

SingleInstanceClient::SingleInstanceClient(const QString& key, QObject* parent)
    : QObject(parent), serverName(SingleInstance::GetServerName(key))
{}

SingleInstanceClient::~SingleInstanceClient() = default;

bool SingleInstanceClient::Connect()
{
    socket.reset();
    QString refused;
    // Nothing is made here: a client has nobody to reach in a folder that does not exist yet.
    const QString folder = SingleInstance::GetChannelFolder(false, &refused);
    if (folder.isEmpty()) {
        qWarning().noquote() << "Local socket failed to connect to" << serverName << "-" << refused;
        return false;
    }
    const QString path = folder + QLatin1Char('/') + serverName;
    socket = std::make_unique<QLocalSocket>();
    QString error;
    if (!Platform::ConnectLocal(*socket, path, kConnectTimeoutMs, &error)) {
        qWarning().noquote() << "Local socket failed to connect to" << serverName << "-" << error;
        socket.reset();
        return false;
    }
    // Whatever another user serves is no instance of this user's device, and
    // must not be handed this user's requests or name the folder to archive.
    const qint64 peer = Platform::PeerUserId(socket->socketDescriptor());
    if (peer != Platform::ThisUserId()) {
        qWarning().noquote() << "Local socket" << path << "is served by user" << peer
                             << "and not by this user: no instance of this device";
        socket.reset();
        return false;
    }
    return true;
}

bool SingleInstanceClient::Send(const QVariantMap& message, bool waitForReply)
{
    if (!socket && !Connect()) {
        return false;
    }
    QJsonObject envelope;
    // True tells the server to send no reply and to let go of the connection after its handler has
    // run.
    envelope.insert(QLatin1String(SingleInstance::kKeyAsync), !waitForReply);
    envelope.insert(QLatin1String(SingleInstance::kKeyMessage),
                    QJsonObject::fromVariantMap(message));
    return SingleInstance::WriteMessage(socket.get(),
                                        QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

// timeoutMs covers only the wait for the reply; connecting first may take up to kConnectTimeoutMs
// more.
QVariant SingleInstanceClient::Request(const QVariantMap& message, int timeoutMs)
{
    if (!Send(message, true)) {
        socket.reset();
        return QVariant();
    }
    SingleInstance::ReadStatus status = SingleInstance::ReadStatus::Ok;
    const QByteArray payload = SingleInstance::ReadMessage(socket.get(), timeoutMs, &status);
    socket.reset();
    switch (status) {
    case SingleInstance::ReadStatus::Ok:
        break;
    case SingleInstance::ReadStatus::Timeout:
        qCritical() << "Waited too long for the reply";
        return QVariant();
    case SingleInstance::ReadStatus::Disconnected:
        qCritical() << "The connection closed before the reply";
        return QVariant();
    case SingleInstance::ReadStatus::Invalid:
        qCritical() << "Invalid reply frame";
        return QVariant();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCritical() << "Error while parsing the reply:" << parseError.errorString() << payload;
        return QVariant();
    }
    // A document that is no object, or one without this key, gives an invalid QVariant, as the
    // failures above do.
    return document.object().value(QLatin1String(SingleInstance::kKeyReply)).toVariant();
}

bool SingleInstanceClient::Post(const QVariantMap& message)
{
    const bool sent = Send(message, false);
    // Null here means that connecting failed; after a failed write the socket is still there and
    // is closed below.
    if (!socket) {
        return sent;
    }
    // The application object takes the connection, so it goes at exit at the
    // latest even when no event loop runs after this.
    QLocalSocket* leaving = socket.release();
    leaving->setParent(QCoreApplication::instance());
    // Connected before the call below, which can emit disconnected at once when no bytes are
    // waiting.
    connect(leaving, &QLocalSocket::disconnected, leaving, &QObject::deleteLater);
    // Closes after the bytes still buffered are written; destroying the socket here could cut them
    // off.
    leaving->disconnectFromServer();
    return sent;
}
