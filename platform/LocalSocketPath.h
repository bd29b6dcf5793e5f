// Local stream sockets at a path of any length. A socket address holds at
// most 107 bytes of path; a longer one (a long TMPDIR or XDG_RUNTIME_DIR) is
// bound and reached through a descriptor of its folder instead, so the socket
// still lives where its path says. Any thread.
#pragma once

#include <QString>

class QLocalServer;
class QLocalSocket;

namespace Platform {

// Holds the folder of a listening socket open while the socket is served: a
// long path is bound through it, and the server removes the socket through
// the same name when it closes. Close it only after the server has closed.
class LocalSocketFolder {
public:
    LocalSocketFolder() = default;
    ~LocalSocketFolder();
    LocalSocketFolder(const LocalSocketFolder&) = delete;
    LocalSocketFolder& operator=(const LocalSocketFolder&) = delete;

    // server listens on a socket made at path, mode 0600; false with *error
    // saying why, nothing left at path. A socket already at path makes it fail.
    bool Listen(QLocalServer& server, const QString& path, QString* error);
    void Close();

private:
    int folder = -1;
};

// socket is connected to the one listening at path, waiting up to timeoutMs
// for room in its queue; false with *error saying why.
bool ConnectLocal(QLocalSocket& socket, const QString& path, int timeoutMs, QString* error);

}  // namespace Platform
