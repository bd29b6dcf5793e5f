// Local stream sockets at a path of any length. A socket address holds at
// most 107 bytes of path; a longer one (a long TMPDIR or XDG_RUNTIME_DIR) is
// bound and reached through a descriptor of its folder instead, so the socket
// still lives where its path says. Any thread.
#pragma once

#include <QString>
#include <QtGlobal>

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

    // A socket listening at path, mode 0600, whose descriptor the caller
    // hands to its server (QLocalServer::listen(qintptr)); -1 on failure,
    // *error saying why. A socket already at path makes it fail.
    qintptr Listen(const QString& path, QString* error);
    void Close();

private:
    int folder = -1;
};

// A socket connected to the one listening at path, waiting up to timeoutMs
// for room in its queue; -1 on failure, *error saying why and *nobodyThere
// telling that no socket is there or nothing listens on it.
qintptr ConnectLocal(const QString& path, int timeoutMs, bool* nobodyThere, QString* error);

// Closes a descriptor from ConnectLocal or Listen that nobody took.
void CloseLocal(qintptr descriptor);

}  // namespace Platform
