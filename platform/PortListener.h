// Who listens on a loopback TCP port, so that the front end talks to its own
// engine and not to whatever took the port first, and whether anything else
// listens on a port it reserves. Any thread.
#pragma once

#include <QtGlobal>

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
    // One that is not pid's is among them, and its user.
    bool others = false;
    qint64 otherUid = -1;
};

// When pid's descriptors may not be read (another user's process), the
// sockets of this process's user count as pid's; a pid that is not alive
// holds none. Reads /proc, never connects, never throws.
PortTakers TakersOf(int port, qint64 pid);

enum class SocketHeld { Yes, No, Unknown };

// Whether process pid still holds the socket whose inode is socket among its
// descriptors, as its descriptor table says: unlike the tables of listeners,
// which the kernel hands out in pieces and in which a line can go missing
// while other sockets come and go, no other process can change it. Unknown
// when it cannot be read (another user's process, or out of descriptors); No
// for a process that has gone. Never throws.
SocketHeld HoldsSocket(qint64 pid, quint64 socket);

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
