#include "platform/LocalPeer.h"

#include <poll.h>

namespace Platform {
bool HasPeerHungUp(qintptr descriptor)
{
    if (descriptor < 0) {
        return true;
    }
    pollfd entry{};
    entry.fd = static_cast<int>(descriptor);
    entry.events = POLLRDHUP;
    if (::poll(&entry, 1, 0) != 1) {
        return false;
    }
    return (entry.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}
}  // namespace Platform
