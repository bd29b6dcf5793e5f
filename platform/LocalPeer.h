// What the other end of a local connection is and has done, as the kernel
// knows it and the socket object does not. Any thread.
#pragma once

#include <QtGlobal>

namespace Platform {
// True when the peer of this connected socket descriptor has closed its end
// (or the connection broke). Does not read or wait.
bool HasPeerHungUp(qintptr descriptor);

// The user of the process at the other end of this connected local socket,
// as the kernel recorded it when that end connected or listened; -1 when it
// cannot be learned.
qint64 PeerUserId(qintptr descriptor);

// The user this process acts as, to compare with PeerUserId.
qint64 ThisUserId();
}  // namespace Platform
