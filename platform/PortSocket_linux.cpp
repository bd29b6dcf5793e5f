#include "platform/PortSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PortListener.h"

namespace {
constexpr char kLoopbackAddress[] = "127.0.0.1";

// Linux has no exclusive-address option: a socket without SO_REUSEADDR that
// listens is already exclusive, so the option is switched off explicitly.
class LinuxPortSocket final : public PortSocket {
public:
    ~LinuxPortSocket() override { Close(); }

    int StartUp() override { return 0; }

    int Create() override
    {
        Close();
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        return fd < 0 ? errno : 0;
    }

    int SetExclusive() override
    {
        const int off = 0;
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &off, sizeof(off)) != 0) {
            return errno;
        }
        return 0;
    }

    int Bind(int port) override
    {
        if (port < 1 || port > 65535) {
            return EINVAL;
        }
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::inet_pton(AF_INET, kLoopbackAddress, &address.sin_addr) != 1) {
            return EINVAL;
        }
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            return errno;
        }
        boundPort = port;
        return 0;
    }

    int Listen(int backlog) override
    {
        if (::listen(fd, backlog) != 0) {
            return errno;
        }
        // The bind meets only the sockets that 127.0.0.1:port clashes with;
        // one on an IPv6-only "::" or another address of the host lets it
        // through, yet the port is that program's: a client of "localhost"
        // over IPv6, or of the host's address, reaches it, not the engine.
        // Tables that cannot be read leave it to the bind.
        struct stat own = {};
        if (::fstat(fd, &own) == 0 && Platform::OtherListenerOn(boundPort, quint64(own.st_ino))) {
            return EADDRINUSE;
        }
        return 0;
    }

    void Close() override
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        boundPort = 0;
    }

    bool IsAddressInUse(int error) const override { return error == EADDRINUSE; }

private:
    int fd = -1;
    int boundPort = 0;
};
}  // namespace

std::unique_ptr<PortSocket> CreateHostPortSocket()
{
    return std::make_unique<LinuxPortSocket>();
}
