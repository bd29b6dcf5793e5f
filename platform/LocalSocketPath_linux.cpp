#include "platform/LocalSocketPath.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kListenBacklog = 50;
constexpr mode_t kSocketMode = 0600;

QString SystemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

// The address of path: the path itself when it fits, else the name in the
// folder that *folder (opened here) stands for. Empty with *error on failure.
QByteArray SocketAddress(const QString& path, int* folder, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.size() < int(sizeof(sockaddr_un::sun_path))) {
        return native;
    }
    const QFileInfo info(path);
    const QByteArray directory = QFile::encodeName(info.path());
    *folder = ::open(directory.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (*folder < 0) {
        *error = SystemError("open the folder");
        return QByteArray();
    }
    const QByteArray viaFolder =
        "/proc/self/fd/" + QByteArray::number(*folder) + '/' + QFile::encodeName(info.fileName());
    if (viaFolder.size() >= int(sizeof(sockaddr_un::sun_path))) {
        *error = QStringLiteral("the socket's name is too long");
        ::close(*folder);
        *folder = -1;
        return QByteArray();
    }
    return viaFolder;
}

sockaddr_un UnixAddress(const QByteArray& address)
{
    sockaddr_un result{};
    result.sun_family = AF_UNIX;
    std::memcpy(result.sun_path, address.constData(), size_t(address.size()));
    return result;
}

void CloseFolder(int* folder)
{
    if (*folder >= 0) {
        ::close(*folder);
        *folder = -1;
    }
}
}  // namespace

namespace Platform {

LocalSocketFolder::~LocalSocketFolder()
{
    Close();
}

void LocalSocketFolder::Close()
{
    CloseFolder(&folder);
}

qintptr LocalSocketFolder::Listen(const QString& path, QString* error)
{
    Close();
    const QByteArray address = SocketAddress(path, &folder, error);
    if (address.isEmpty()) {
        return -1;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        *error = SystemError("socket");
        Close();
        return -1;
    }
    const sockaddr_un target = UnixAddress(address);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        *error = SystemError("bind");
        ::close(socket);
        Close();
        return -1;
    }
    if (::chmod(address.constData(), kSocketMode) != 0 || ::listen(socket, kListenBacklog) != 0) {
        *error = SystemError("listen");
        ::close(socket);
        ::unlink(address.constData());
        Close();
        return -1;
    }
    return socket;
}

qintptr ConnectLocal(const QString& path, int timeoutMs, bool* nobodyThere, QString* error)
{
    *nobodyThere = false;
    int folder = -1;
    const QByteArray address = SocketAddress(path, &folder, error);
    if (address.isEmpty()) {
        *nobodyThere = errno == ENOENT;
        return -1;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        *error = SystemError("socket");
        CloseFolder(&folder);
        return -1;
    }
    // A server whose queue is full is waited for, up to the send timeout.
    timeval wait{};
    wait.tv_sec = timeoutMs / 1000;
    wait.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const sockaddr_un target = UnixAddress(address);
    int connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    while (connected != 0 && errno == EINTR) {
        connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        if (connected != 0 && errno == EISCONN) {
            connected = 0;
        }
    }
    const int connectError = errno;
    CloseFolder(&folder);
    if (connected != 0) {
        errno = connectError;
        *error = SystemError("connect");
        *nobodyThere = connectError == ENOENT || connectError == ECONNREFUSED;
        ::close(socket);
        return -1;
    }
    const timeval none{};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    return socket;
}

void CloseLocal(qintptr descriptor)
{
    if (descriptor >= 0) {
        ::close(int(descriptor));
    }
}

}  // namespace Platform
