/*
 * Asks the kernel about a connected socket's peer through poll and SO_PEERCRED, keeping no state
 * and leaving the descriptor open and unread.
 */
#include "platform/LocalPeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform {
bool HasPeerHungUp(qintptr descriptor)
{
    if (descriptor < 0) {
        return true;
    }
    pollfd entry{};
    entry.fd = static_cast<int>(descriptor);
    entry.events = POLLRDHUP;
    // Timeout 0 returns at once; a result of 0 (no event) or -1 (the call failed) counts as not
    // hung up.
    if (::poll(&entry, 1, 0) != 1) {
        return false;
    }
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

qint64 PeerUserId(qintptr descriptor)
{
    if (descriptor < 0) {
        return -1;
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) !=
            0 ||
        size != sizeof credentials) {
        return -1;
    }
    return qint64(credentials.uid);
}

qint64 ThisUserId()
{
    return qint64(::geteuid());
}
}  // namespace Platform
