#include "app/SingleInstanceClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocalSocket>

#include "app/SingleInstance.h"

namespace {
constexpr char kKeyAsync[] = "async";
constexpr char kKeyMessage[] = "message";
constexpr char kKeyReply[] = "reply";
}  // namespace

SingleInstanceClient::SingleInstanceClient(const QString& key, QObject* parent)
    : QObject(parent), serverName_(SingleInstance::GetServerName(key))
{
}

SingleInstanceClient::~SingleInstanceClient() = default;

bool SingleInstanceClient::Connect()
{
    socket_ = std::make_unique<QLocalSocket>();
    socket_->connectToServer(serverName_, QIODevice::ReadWrite);
    if (!socket_->waitForConnected(kConnectTimeoutMs)) {
        qWarning() << "Local socket failed to connect to" << serverName_ << "-"
                   << socket_->errorString();
        socket_.reset();
        return false;
    }
    return true;
}

bool SingleInstanceClient::Send(const QVariantMap& message, bool waitForReply)
{
    if (!socket_ && !Connect()) {
        return false;
    }
    QJsonObject envelope;
    envelope.insert(QLatin1String(kKeyAsync), !waitForReply);
    envelope.insert(QLatin1String(kKeyMessage), QJsonObject::fromVariantMap(message));
    return SingleInstance::WriteMessage(socket_.get(),
                                        QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

QVariant SingleInstanceClient::Request(const QVariantMap& message, int timeoutMs)
{
    if (!Send(message, true)) {
        socket_.reset();
        return QVariant();
    }
    SingleInstance::ReadStatus status = SingleInstance::ReadStatus::Ok;
    const QByteArray payload = SingleInstance::ReadMessage(socket_.get(), timeoutMs, &status);
    socket_.reset();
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
    return document.object().value(QLatin1String(kKeyReply)).toVariant();
}

bool SingleInstanceClient::Post(const QVariantMap& message)
{
    const bool sent = Send(message, false);
    if (!socket_) {
        return sent;
    }
    // The application object takes the connection, so it goes at exit at the
    // latest even when no event loop runs after this.
    QLocalSocket* socket = socket_.release();
    socket->setParent(QCoreApplication::instance());
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
    return sent;
}
