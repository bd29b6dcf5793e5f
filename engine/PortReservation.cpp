#include "engine/PortReservation.h"

#include <QDebug>

namespace {
constexpr int kAddressInUse = -1;

// The port socket and its factory; GUI thread only.
std::unique_ptr<PortSocket> g_socket;
PortSocketFactory g_factory;
int g_grpcPort = 0;

PortSocket& Socket()
{
    if (!g_socket) {
        g_socket = g_factory ? g_factory() : CreateHostPortSocket();
    }
    return *g_socket;
}

void WarnInUse(int port)
{
    qWarning().nospace() << "port " << port << " is being used, find another free port.";
}

// A failed bind or listen may leave the socket bound to the port it tried; a
// fresh socket keeps that from failing every later port.
void RecreateSocket()
{
    if (g_socket) {
        g_socket->Close();
    }
    if (CreateSocket() == 0) {
        SetSocketOption();
    }
}
}  // namespace

int InitWinsock()
{
    const int error = Socket().StartUp();
    if (error != 0) {
        qWarning().nospace() << "Init socket error, error code: " << error;
        return -1;
    }
    return 0;
}

int CreateSocket()
{
    if (InitWinsock() != 0) {
        return -1;
    }
    const int error = Socket().Create();
    if (error != 0) {
        qWarning().nospace() << "Create socket error, error code: " << error;
        Socket().Close();
        return -1;
    }
    return 0;
}

int SetSocketOption()
{
    const int error = Socket().SetExclusive();
    if (error != 0) {
        qWarning().nospace() << "Set socket opt error, error code: " << error;
        return -1;
    }
    return 0;
}

int InitSocket()
{
    if (CreateSocket() != 0 || SetSocketOption() != 0) {
        return -1;
    }
    return 0;
}

int BindPort(int port)
{
    PortSocket& socket = Socket();
    int error = socket.Bind(port);
    if (error != 0) {
        RecreateSocket();
        if (socket.IsAddressInUse(error)) {
            WarnInUse(port);
            return kAddressInUse;
        }
        qWarning().nospace() << "Bind socket error, error code: " << error;
        return error;
    }
    error = socket.Listen(kListenBacklog);
    if (error != 0) {
        RecreateSocket();
        if (socket.IsAddressInUse(error)) {
            WarnInUse(port);
            return kAddressInUse;
        }
        qWarning().nospace() << "Listen on port error, error code: " << error;
        return error;
    }
    return 0;
}

int FindFreePort(int start)
{
    for (int port = start; port < start + kPortSearchCount; ++port) {
        const int result = BindPort(port);
        if (result == 0) {
            return port;
        }
        if (result != kAddressInUse) {
            break;
        }
    }
    return -1;
}

int GetDefaultGrpcPort()
{
    return kDefaultGrpcPort;
}

int GetFirstGrpcPort()
{
    bool ok = false;
    const int port = qEnvironmentVariable(kStartPortEnv).toInt(&ok);
    // The whole range of the search must fit below the last port.
    if (ok && port >= 1024 && port <= 65535 - kPortSearchCount) {
        return port;
    }
    return GetDefaultGrpcPort();
}

void SetGrpcPort(int port)
{
    g_grpcPort = port;
}

int GetGrpcPort()
{
    return g_grpcPort;
}

void CloseSocket()
{
    if (g_socket) {
        g_socket->Close();
    }
}

void SetPortSocketFactory(PortSocketFactory factory)
{
    g_socket.reset();
    g_factory = std::move(factory);
}
