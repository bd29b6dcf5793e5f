// Who listens on a loopback TCP port, so that the front end talks to its own
// engine and not to whatever took the port first, and whether anything else
// listens on a port it reserves. Any thread.
#pragma once

#include <QtGlobal>

#include <atomic>

namespace Platform {

enum class PortListener { Nobody, Process, Other, Unknown };

// The sockets that a TCP connection to 127.0.0.1:port is sure to reach: the
// kernel looks for a listener on the exact address first (127.0.0.1, or
// ::ffff:127.0.0.1), and only when there is none on the any-address
// (0.0.0.0, or ::ffff:0.0.0.0). A socket on "::" alone is passed over: it
// may take IPv6 alone. While the engine listens on the exact address, no
// other user can listen there or on an any-address that it would clash
// with; only this user's sockets may share its address (SO_REUSEPORT).
struct PortTakers {
    // The tables and pid's descriptors were read whole; nothing else is
    // worth anything without it.
    bool known = false;
    // One of pid's own sockets is among them, and its inode.
    bool pids = false;
    quint64 pidSocket = 0;
    // One that is not pid's is among them, its user and its inode.
    bool others = false;
    qint64 otherUid = -1;
    quint64 otherSocket = 0;
};

// When pid's descriptors may not be read (another user's process), the
// sockets of this process's user count as pid's; a pid that is not alive
// holds none. Reads /proc, never connects, never throws.
PortTakers TakersOf(int port, qint64 pid);

enum class SocketState {
    Listening,
    // No longer among the process's descriptors, no longer listening, or the
    // process has ended.
    Gone,
    // It cannot be told now (out of descriptors): a connection could not be
    // made now either.
    Unknown,
    // The process's descriptors may not be looked at (another user's
    // process, one that may not be traced, or a kernel or sandbox without
    // the calls): only the tables of listeners can say, and only yes.
    Unseen,
};

// A listening socket of another process, looked at through that process's
// own descriptors: unlike the tables of listeners, which the kernel hands out
// in pieces and in which a line can go missing while others' sockets come
// and go, nobody else can change them. A handle on the process, held from the
// start, keeps a later process of the same pid from being looked at. Any
// thread; it never throws.
class WatchedSocket {
public:
    // pid's socket whose inode is socket.
    WatchedSocket(qint64 pid, quint64 socket);
    ~WatchedSocket();
    WatchedSocket(const WatchedSocket&) = delete;
    WatchedSocket& operator=(const WatchedSocket&) = delete;

    // Whether it still listens, as its own socket options say: a socket that
    // was shut down, though a copy of it is held, listens no more.
    SocketState Look() const;
    quint64 Inode() const { return socket; }

private:
    // Where the socket is among the process's descriptors; -1 when not
    // found, -2 when they may not be looked at, -3 when they could not be
    // read now.
    int FindDescriptor() const;

    const qint64 pid;
    const quint64 socket;
    int process = -1;  // the handle (pidfd); -1 when none could be had
    int processError = 0;
    // The descriptor number it was last found at.
    mutable std::atomic_int descriptor{-1};
};

// Who takes TCP connections to 127.0.0.1:port right now, from TakersOf:
// nobody, the process pid alone, some other process (uid, when given, gets
// its user, else -1), or Unknown when the tables could not be read.
PortListener ListenerOf(int port, qint64 pid, qint64* uid = nullptr);

// Whether a TCP socket other than the one whose inode is ownSocket listens on
// port, at any address of either family (an IPv6-only "::" or 192.168.1.2 may
// share a port with 127.0.0.1). False also when the tables cannot be read.
// Reads /proc, never throws.
bool OtherListenerOn(int port, quint64 ownSocket);

}  // namespace Platform
