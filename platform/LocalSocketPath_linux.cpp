/*
 * Listens on and connects to Unix sockets by path, both through SocketAddress, which yields the
 * path itself or a short name under /proc/self/fd for a folder it opens. That name resolves only
 * while the folder's descriptor is open, so Listen keeps it until Close, while ConnectLocal drops
 * it right after connecting. The socket's descriptor is handed to the Qt object last; until that
 * succeeds, it is closed here on failure.
 */
#include "platform/LocalSocketPath.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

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

// Reads errno, so it must run before any cleanup call that may change it.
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
    // Strictly less, to leave room for the terminating zero: with a sun_path of 108 bytes, 107 fit
    // and 108 go through the folder.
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
    // Descriptor 12 and file name "s" give /proc/self/fd/12/s, however long the folder's path is.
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
    // Zeroing supplies the terminator after the copied bytes; the length is not checked here, so
    // address must come from SocketAddress.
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

bool LocalSocketFolder::Listen(QLocalServer& server, const QString& path, QString* error)
{
    // Releases the folder of an earlier call, since SocketAddress overwrites the field without
    // closing it.
    Close();
    const QByteArray address = SocketAddress(path, &folder, error);
    if (address.isEmpty()) {
        return false;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        *error = SystemError("socket");
        Close();
        return false;
    }
    const sockaddr_un target = UnixAddress(address);
    // A failed bind unlinks nothing: what is at path may be somebody else's socket.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        *error = SystemError("bind");
        ::close(socket);
        Close();
        return false;
    }
    // The mode is set before listen, so that nobody can connect while the socket still has the
    // permissions bind gave it.
    if (::chmod(address.constData(), kSocketMode) != 0 || ::listen(socket, kListenBacklog) != 0) {
        *error = SystemError("listen");
    } else if (!server.listen(socket)) {
        *error = server.errorString();
    } else {
        return true;
    }
    ::close(socket);
    ::unlink(address.constData());
    Close();
    return false;
}

bool ConnectLocal(QLocalSocket& socket, const QString& path, int timeoutMs, QString* error)
{
    int folder = -1;
    const QByteArray address = SocketAddress(path, &folder, error);
    if (address.isEmpty()) {
        return false;
    }
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        *error = SystemError("socket");
        CloseFolder(&folder);
        return false;
    }
    // A server whose queue is full is waited for, up to the send timeout.
    timeval wait{};
    // 2500 ms becomes 2 s and 500000 µs.
    wait.tv_sec = timeoutMs / 1000;
    wait.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const sockaddr_un target = UnixAddress(address);
    int connected =
        ::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // After an interrupted connect, EISCONN means that the earlier attempt went through, so it
    // counts as success.
    while (connected != 0 && errno == EINTR) {
        connected =
            ::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        if (connected != 0 && errno == EISCONN) {
            connected = 0;
        }
    }
    // Kept because closing the folder may change errno before SystemError reads it.
    const int connectError = errno;
    CloseFolder(&folder);
    if (connected != 0) {
        errno = connectError;
        *error = SystemError("connect");
        ::close(descriptor);
        return false;
    }
    // A zero timeval lifts the limit, which would otherwise go on to bound later sends on this
    // socket.
    const timeval none{};
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
    if (!socket.setSocketDescriptor(descriptor, QLocalSocket::ConnectedState,
                                    QIODevice::ReadWrite)) {
        *error = socket.errorString();
        ::close(descriptor);
        return false;
    }
    return true;
}

}  // namespace Platform
