// What the other end of a local connection has done that the socket object
// learns only at its next read.
#pragma once

#include <QtGlobal>

namespace Platform {
// True when the peer of this connected socket descriptor has closed its end
// (or the connection broke). Does not read or wait.
bool HasPeerHungUp(qintptr descriptor);
}  // namespace Platform
