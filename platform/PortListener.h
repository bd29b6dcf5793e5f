// Who listens on a loopback TCP port, so that the front end talks to its own
// engine and not to whatever took the port first, and whether anything else
// listens on a port it reserves. Any thread.
#pragma once

#include <QtGlobal>

namespace Platform {

enum class PortListener { Nobody, Process, Other };

// Who accepts TCP connections to 127.0.0.1:port right now: nobody, the process
// pid itself (every listening socket that would take such a connection is one
// of pid's own descriptors), or some other process. An IPv6-only socket on
// "::" takes none; when the kernel's socket diagnostics cannot tell which
// ones are, every socket on "::" counts. When pid's descriptors cannot be
// read (another user's process), the listeners of this process's user count
// as pid's; a pid that is not alive holds none. uid, when given, gets the
// user id of a listener that is not pid's when the answer is Other, else -1
// (also -1 when the sockets could not be read, which is Other). Reads /proc
// and the socket diagnostics, never connects, never throws.
PortListener ListenerOf(int port, qint64 pid, qint64* uid = nullptr);

// Whether a TCP socket other than the one whose inode is ownSocket listens on
// port, at any address of either family (an IPv6-only "::" or 192.168.1.2 may
// share a port with 127.0.0.1). False also when the tables cannot be read.
// Reads /proc, never throws.
bool OtherListenerOn(int port, quint64 ownSocket);

}  // namespace Platform
