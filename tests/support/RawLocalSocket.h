// The other end of a local channel played by a test, at a path of any length:
// a socket address holds 107 bytes, and a long temp folder passes that.
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QString>

#include "platform/LocalSocketPath.h"

namespace TestSupport {

// A local server that listens at a path however long it is.
class RawLocalServer : public QLocalServer {
public:
    using QLocalServer::QLocalServer;
    // Closed while the folder it was bound through is still open.
    ~RawLocalServer() override { close(); }

    bool ListenAt(const QString& path)
    {
        QString error;
        return folder_.Listen(*this, path, &error);
    }

private:
    Platform::LocalSocketFolder folder_;
};

// Connects socket to the server at path, however long it is; false when
// nothing listens there within timeoutMs.
inline bool ConnectLocalSocket(QLocalSocket& socket, const QString& path, int timeoutMs)
{
    QString error;
    return Platform::ConnectLocal(socket, path, timeoutMs, &error);
}

}  // namespace TestSupport
