// The one TCP socket that holds the engine's gRPC port on the loopback address
// until the engine starts. Operations return 0 on success or the system's error
// code; IsAddressInUse tells the one error after which the search moves on.
// Used on the GUI thread only.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

class PortSocket {
public:
    virtual ~PortSocket() = default;

    // Socket library start-up; nothing to do on hosts that have none.
    virtual int StartUp() = 0;
    // A new IPv4 stream socket, not inherited by child processes.
    virtual int Create() = 0;
    // No other socket may bind the same address while this one holds it.
    virtual int SetExclusive() = 0;
    // Binds to 127.0.0.1:port; a port outside 1 .. 65535 is an invalid argument.
    virtual int Bind(int port) = 0;
    // The port is in use also when another socket listens on it at any other
    // address, of either family.
    virtual int Listen(int backlog) = 0;
    // Closes the socket when open; safe to call again.
    virtual void Close() = 0;
    virtual bool IsAddressInUse(int error) const = 0;
};

using PortSocketFactory = std::function<std::unique_ptr<PortSocket>()>;

// The host's own socket.
std::unique_ptr<PortSocket> CreateHostPortSocket();
