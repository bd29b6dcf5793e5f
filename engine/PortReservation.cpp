#include "engine/PortReservation.h"

#include <QDebug>
#include "app/SingleInstance.h"
#include "platform/FileLock.h"

namespace {
constexpr int kAddressInUse = -1;

// The port socket, its factory, and the lock of the reserved port with its
// folder; GUI thread only.
std::unique_ptr<PortSocket> g_socket;
PortSocketFactory g_factory = CreateHostPortSocket;
FileLock g_portLock;
QString g_lockFolder;
int g_grpcPort = 0;

PortSocket& Socket()
{
    if (!g_socket) {
        g_socket = g_factory();
    }
    return *g_socket;
}

// False when another front end holds the port's lock. A lock that cannot be
// made guards nothing, but must not keep the emulator from starting: the port
// is then held by its socket alone, as before the engine starts.
bool LockPort(int port)
{
    if (g_lockFolder.isEmpty()) {
        return true;
    }
    const QString path = PortLockPath(g_lockFolder, port);
    switch (g_portLock.TryLock(path, FileLock::Open::OwnLockFile)) {
    case FileLock::Result::Locked:
        return true;
    case FileLock::Result::HeldElsewhere:
        return false;
    case FileLock::Result::Failed:
        break;
    }
    qWarning().noquote() << "cannot lock the reservation of port" << port << "in" << path + ":"
                         << g_portLock.ErrorString();
    return true;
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

QString GetPortLockFolder()
{
    // Beside this user's command channels, where no other user may lock a
    // port in this user's name.
    QString error;
    const QString folder = SingleInstance::GetChannelFolder(true, &error);
    if (folder.isEmpty()) {
        qWarning().noquote() << "no folder for the port locks:" << error;
    }
    return folder;
}

QString PortLockPath(const QString& folder, int port)
{
    return folder + QLatin1Char('/') + QLatin1String(kPortLockPrefix) + QString::number(port) +
           QLatin1String(kPortLockSuffix);
}

int InitSocket(PortSocketFactory factory, const QString& lockFolder)
{
    g_socket.reset();
    g_portLock.Unlock();
    g_factory = factory ? std::move(factory) : CreateHostPortSocket;
    g_lockFolder = lockFolder;
    if (g_lockFolder.isEmpty()) {
        qWarning() << "no folder for the port locks: a port is held by its socket alone";
    }
    if (CreateSocket() != 0 || SetSocketOption() != 0) {
        return -1;
    }
    return 0;
}

int BindPort(int port)
{
    // Locked first: a port whose engine has not bound it yet is free to a
    // socket, but reserved all the same.
    if (!LockPort(port)) {
        WarnInUse(port);
        return kAddressInUse;
    }
    PortSocket& socket = Socket();
    int error = socket.Bind(port);
    if (error != 0) {
        g_portLock.Unlock();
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
        g_portLock.Unlock();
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

void ReleasePortReservation()
{
    g_portLock.Unlock();
}
