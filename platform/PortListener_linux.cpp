#include "platform/PortListener.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr char kListenTable4[] = "/proc/net/tcp";
constexpr char kListenTable6[] = "/proc/net/tcp6";
constexpr quint64 kListenState = 0x0A;  // TCP_LISTEN
constexpr char kSocketLinkPrefix[] = "socket:[";
constexpr unsigned char kLoopback4[4] = {127, 0, 0, 1};
// Fields of a table line: "sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...".
constexpr int kLocalField = 1;
constexpr int kStateField = 3;
constexpr int kUidField = 7;
constexpr int kInodeField = 9;

// Where a socket is bound, as a connection to 127.0.0.1 is looked up.
enum class Bound {
    Loopback,  // 127.0.0.1 or ::ffff:127.0.0.1: looked up first
    AnyV4,     // 0.0.0.0 or ::ffff:0.0.0.0: when nothing is on the address
    AnyV6,     // "::": IPv4 too unless it is IPv6-only, which the table does not say
    Elsewhere,
};

struct ListeningSocket {
    quint64 inode = 0;
    qint64 uid = -1;
    Bound bound = Bound::Elsewhere;
};

// Exactly `digits` hex digits at `from`: no sign, prefix or blank, which a
// number parser would let through.
bool ParseListenHex(const QByteArray& text, int from, int digits, quint64* value)
{
    if (from < 0 || digits < 1 || digits > 16 || from + digits > text.size()) {
        return false;
    }
    quint64 result = 0;
    for (int i = from; i < from + digits; ++i) {
        const char c = text.at(i);
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        result = result << 4 | quint64(digit);
    }
    *value = result;
    return true;
}

bool ParseListenDecimal(const char* text, int size, quint64* value)
{
    if (size < 1) {
        return false;
    }
    quint64 result = 0;
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        const quint64 digit = quint64(c - '0');
        if (result > (std::numeric_limits<quint64>::max() - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

Bound ClassifyAddress(const unsigned char* address, int size)
{
    static const unsigned char kAny[16] = {};
    static const unsigned char kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    const unsigned char* v4 = address;
    if (size == 16) {
        if (std::memcmp(address, kAny, 16) == 0) {
            return Bound::AnyV6;
        }
        if (std::memcmp(address, kMappedPrefix, 12) != 0) {
            return Bound::Elsewhere;
        }
        v4 = address + 12;
    } else if (size != 4) {
        return Bound::Elsewhere;
    }
    if (std::memcmp(v4, kLoopback4, 4) == 0) {
        return Bound::Loopback;
    }
    return std::memcmp(v4, kAny, 4) == 0 ? Bound::AnyV4 : Bound::Elsewhere;
}

// A listening socket on port, from one line of the table whose addresses
// have addressBytes bytes; false for any other line, malformed ones included.
bool ParseListenLine(const QByteArray& line, int addressBytes, int port, ListeningSocket* socket)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() <= kInodeField) {
        return false;
    }
    quint64 state = 0;
    const QByteArray& stateText = fields.at(kStateField);
    if (!ParseListenHex(stateText, 0, stateText.size(), &state) || state != kListenState) {
        return false;
    }
    // "ADDRESS:PORT", the address as 32-bit words each printed as the number
    // the kernel reads from memory in its own byte order: copying each number
    // back to memory gives the address's bytes on any host.
    const QByteArray& local = fields.at(kLocalField);
    const int addressDigits = addressBytes * 2;
    quint64 localPort = 0;
    if (local.size() != addressDigits + 5 || local.at(addressDigits) != ':' ||
        !ParseListenHex(local, addressDigits + 1, 4, &localPort) || localPort != quint64(port)) {
        return false;
    }
    unsigned char address[16] = {};
    for (int word = 0; word < addressBytes / 4; ++word) {
        quint64 value = 0;
        if (!ParseListenHex(local, word * 8, 8, &value)) {
            return false;
        }
        const quint32 word32 = quint32(value);
        std::memcpy(address + word * 4, &word32, 4);
    }
    quint64 uid = 0;
    quint64 inode = 0;
    const QByteArray& uidText = fields.at(kUidField);
    const QByteArray& inodeText = fields.at(kInodeField);
    if (!ParseListenDecimal(uidText.constData(), uidText.size(), &uid) ||
        uid > std::numeric_limits<quint32>::max() ||
        !ParseListenDecimal(inodeText.constData(), inodeText.size(), &inode)) {
        return false;
    }
    socket->uid = qint64(uid);
    socket->inode = inode;
    socket->bound = ClassifyAddress(address, addressBytes);
    return true;
}

// The whole file, read until its end: the kernel hands a long table out in
// pieces. missing tells a file that is not there (no IPv6 on the host).
bool ReadListenTable(const char* path, QByteArray* text, bool* missing)
{
    *missing = false;
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *missing = errno == ENOENT;
        return false;
    }
    char buffer[16384];
    bool complete = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        text->append(buffer, int(got));
    }
    ::close(fd);
    return complete;
}

// False when the table could not be read; a missing one may count as empty.
bool CollectListeners(const char* path, int addressBytes, bool mayBeMissing, int port,
                      std::vector<ListeningSocket>* listeners)
{
    QByteArray text;
    bool missing = false;
    if (!ReadListenTable(path, &text, &missing)) {
        return missing && mayBeMissing;
    }
    for (const QByteArray& line : text.split('\n')) {
        ListeningSocket socket;
        if (ParseListenLine(line, addressBytes, port, &socket)) {
            listeners->push_back(socket);
        }
    }
    return true;
}

// What could be read of pid's descriptors.
enum class Descriptors {
    Read,
    Hidden,  // another user's process: they may not be read
    Gone,    // no such process
    Unread,  // they could not be read now (out of descriptors or memory)
};

// The inodes of the sockets among pid's descriptors.
Descriptors SocketInodesOf(pid_t pid, std::unordered_set<quint64>* inodes)
{
    const QByteArray path = "/proc/" + QByteArray::number(qint64(pid)) + "/fd";
    DIR* folder = ::opendir(path.constData());
    if (!folder) {
        if (errno == ENOENT || errno == ESRCH) {
            return Descriptors::Gone;
        }
        return errno == EACCES || errno == EPERM ? Descriptors::Hidden : Descriptors::Unread;
    }
    const int folderFd = ::dirfd(folder);
    const int prefixSize = int(sizeof(kSocketLinkPrefix)) - 1;
    Descriptors result = Descriptors::Read;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            if (errno != 0) {
                result = Descriptors::Unread;
            }
            break;
        }
        if (entry->d_name[0] == '.') {
            continue;
        }
        char target[64];
        const ssize_t size = ::readlinkat(folderFd, entry->d_name, target, sizeof(target));
        if (size < 0) {
            // A descriptor closed meanwhile is gone; one that may not be read
            // makes the whole list unknown.
            if (errno == ENOENT) {
                continue;
            }
            result = errno == EACCES || errno == EPERM ? Descriptors::Hidden : Descriptors::Unread;
            break;
        }
        if (size <= prefixSize + 1 || std::memcmp(target, kSocketLinkPrefix, prefixSize) != 0 ||
            target[size - 1] != ']') {
            continue;
        }
        quint64 inode = 0;
        if (ParseListenDecimal(target + prefixSize, int(size) - prefixSize - 1, &inode)) {
            inodes->insert(inode);
        }
    }
    ::closedir(folder);
    return result;
}

bool IsProcessAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Every listening socket on port, from both tables read whole; false when
// either could not be (a host without IPv6 has no second one).
bool CollectAll(int port, std::vector<ListeningSocket>* listeners)
{
    return CollectListeners(kListenTable4, 4, false, port, listeners) &&
           CollectListeners(kListenTable6, 16, true, port, listeners);
}

Platform::PortTakers FindTakers(int port, qint64 pid)
{
    Platform::PortTakers takers;
    if (port < 1 || port > 65535) {
        takers.known = true;
        return takers;
    }
    std::vector<ListeningSocket> listeners;
    if (!CollectAll(port, &listeners)) {
        return takers;
    }
    // The exact address first; the any-address only when nothing is there.
    const auto boundTo = [&listeners](Bound bound) {
        std::vector<ListeningSocket> found;
        std::copy_if(listeners.begin(), listeners.end(), std::back_inserter(found),
                     [bound](const ListeningSocket& listener) { return listener.bound == bound; });
        return found;
    };
    std::vector<ListeningSocket> reached = boundTo(Bound::Loopback);
    if (reached.empty()) {
        reached = boundTo(Bound::AnyV4);
    }
    if (reached.empty()) {
        takers.known = true;
        return takers;
    }
    // 0 and negative numbers name process groups to kill(), and a number
    // beyond pid_t would be cut to some other process's.
    const bool isPid = pid > 0 && pid <= std::numeric_limits<pid_t>::max();
    std::unordered_set<quint64> inodes;
    const Descriptors descriptors = isPid ? SocketInodesOf(pid_t(pid), &inodes) : Descriptors::Gone;
    if (descriptors == Descriptors::Unread) {
        return takers;
    }
    const bool hiddenButAlive = descriptors == Descriptors::Hidden && IsProcessAlive(pid_t(pid));
    const qint64 thisUser = qint64(::geteuid());
    for (const ListeningSocket& listener : reached) {
        const bool isPids = descriptors == Descriptors::Read
                                ? inodes.count(listener.inode) > 0
                                : hiddenButAlive && listener.uid == thisUser;
        if (isPids) {
            if (!takers.pids) {
                takers.pidSocket = listener.inode;
            }
            takers.pids = true;
        } else if (!takers.others) {
            takers.others = true;
            takers.otherUid = listener.uid;
            takers.otherSocket = listener.inode;
        }
    }
    takers.known = true;
    return takers;
}
}  // namespace

namespace Platform {

PortTakers TakersOf(int port, qint64 pid)
{
    // Only allocation can throw here; a failed look tells nothing.
    try {
        return FindTakers(port, pid);
    } catch (...) {
        return PortTakers();
    }
}

WatchedSocket::WatchedSocket(qint64 pid, quint64 socket) : pid(pid), socket(socket)
{
    if (pid > 0 && pid <= std::numeric_limits<pid_t>::max()) {
        // By number: the C library's declarations lack C linkage in some versions.
        process = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        processError = process < 0 ? errno : 0;
    } else {
        processError = ESRCH;
    }
}

WatchedSocket::~WatchedSocket()
{
    if (process >= 0) {
        ::close(process);
    }
}

int WatchedSocket::FindDescriptor() const
{
    const QByteArray path = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR* folder = ::opendir(path.constData());
    if (!folder) {
        if (errno == ENOENT || errno == ESRCH) {
            return -1;
        }
        return errno == EACCES || errno == EPERM ? -2 : -3;
    }
    const int folderFd = ::dirfd(folder);
    const QByteArray wanted = "socket:[" + QByteArray::number(socket) + "]";
    int found = -1;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            if (errno != 0) {
                found = -3;
            }
            break;
        }
        char target[64];
        const ssize_t size = ::readlinkat(folderFd, entry->d_name, target, sizeof(target));
        if (size < 0) {
            if (errno == EACCES || errno == EPERM) {
                found = -2;
                break;
            }
            continue;
        }
        if (QByteArray(target, int(size)) == wanted) {
            found = std::atoi(entry->d_name);
            break;
        }
    }
    ::closedir(folder);
    return found;
}

SocketState WatchedSocket::Look() const
{
    if (process < 0) {
        return processError == ESRCH ? SocketState::Gone
               : processError == EMFILE || processError == ENFILE || processError == ENOMEM
                   ? SocketState::Unknown
                   : SocketState::Unseen;
    }
    // Twice at most: once where it was last, once where it is found now.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int number = descriptor;
        if (number < 0 || attempt > 0) {
            number = FindDescriptor();
            if (number == -1) {
                return SocketState::Gone;
            }
            if (number == -2) {
                return SocketState::Unseen;
            }
            if (number < 0) {
                return SocketState::Unknown;
            }
            descriptor = number;
        }
        const int copy = int(::syscall(SYS_pidfd_getfd, process, number, 0));
        if (copy < 0) {
            switch (errno) {
            case EBADF:
                continue;  // closed there since: it may have moved
            case ESRCH:
                return SocketState::Gone;
            case EMFILE:
            case ENFILE:
            case ENOMEM:
                return SocketState::Unknown;
            default:
                return SocketState::Unseen;
            }
        }
        struct stat status = {};
        int listening = 0;
        socklen_t size = sizeof(listening);
        const bool same = ::fstat(copy, &status) == 0 && quint64(status.st_ino) == socket;
        const bool read =
            same && ::getsockopt(copy, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0;
        ::close(copy);
        if (!same) {
            continue;  // the number holds another file now
        }
        if (!read) {
            return SocketState::Unknown;
        }
        return listening ? SocketState::Listening : SocketState::Gone;
    }
    return SocketState::Gone;
}

PortListener ListenerOf(int port, qint64 pid, qint64* uid)
{
    const PortTakers takers = TakersOf(port, pid);
    PortListener listener = PortListener::Unknown;
    if (takers.known) {
        listener = takers.others ? PortListener::Other
                   : takers.pids ? PortListener::Process
                                 : PortListener::Nobody;
    }
    if (uid) {
        *uid = listener == PortListener::Other ? takers.otherUid : -1;
    }
    return listener;
}

bool OtherListenerOn(int port, quint64 ownSocket)
{
    if (port < 1 || port > 65535) {
        return false;
    }
    try {
        std::vector<ListeningSocket> listeners;
        if (!CollectAll(port, &listeners)) {
            return false;
        }
        return std::any_of(
            listeners.begin(), listeners.end(),
            [ownSocket](const ListeningSocket& listener) { return listener.inode != ownSocket; });
    } catch (...) {
        return false;
    }
}

}  // namespace Platform
