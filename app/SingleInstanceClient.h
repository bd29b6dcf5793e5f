// A second process's end of the local command channel: connects to the running
// instance of a device, sends one request and, when asked, waits for its reply.
// Used on the thread that created it; the waits spin that thread's event loop.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QLocalSocket;

class SingleInstanceClient : public QObject {
    Q_OBJECT

public:
    static constexpr int kConnectTimeoutMs = 30000;

    explicit SingleInstanceClient(const QString& key, QObject* parent = nullptr);
    ~SingleInstanceClient() override;

    // A fresh connection (the old one is dropped); false when none is made.
    bool Connect();
    // Connects when needed and writes {"async": !waitForReply, "message": message}.
    bool Send(const QVariantMap& message, bool waitForReply);
    // Sends and waits up to timeoutMs for the reply; invalid when there is no
    // usable reply. The connection is dropped afterwards.
    QVariant Request(const QVariantMap& message, int timeoutMs);
    // Sends without waiting and hands the connection over to close by itself.
    bool Post(const QVariantMap& message);

private:
    QString serverName;
    std::unique_ptr<QLocalSocket> socket;
};
