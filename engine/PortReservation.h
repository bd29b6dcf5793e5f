// Reservation of the engine's gRPC port: the first free port from 8554 on (one
// on which nothing listens at any address) is bound exclusively on 127.0.0.1
// and held by a listening socket until the engine starts, and by a lock file
// of the port until the engine listens on it, so that front ends started
// together never hand one port to two engines. Free functions over
// process-wide state; GUI thread only.
#pragma once

#include <QString>

#include "platform/PortSocket.h"

constexpr int kDefaultGrpcPort = 8554;
constexpr int kPortSearchCount = 100;
constexpr int kListenBacklog = 5;
constexpr char kStartPortEnv[] = "OVM_GRPC_START_PORT";
// The lock file of a port in the lock folder: prefix, port, suffix.
constexpr char kPortLockPrefix[] = "emulator-grpc-";
constexpr char kPortLockSuffix[] = ".lock";

// 0 on success, -1 on failure (the reason is logged).
int InitWinsock();
int CreateSocket();
int SetSocketOption();
// Where every front end of this user locks the ports it has reserved.
QString GetPortLockFolder();
// The lock file of port in folder.
QString PortLockPath(const QString& folder, int port);

// CreateSocket, then SetSocketOption; called once at start-up. Every socket
// of the reservation comes from factory, every port lock from lockFolder; a
// reservation held until now is given up.
int InitSocket(PortSocketFactory factory = CreateHostPortSocket,
               const QString& lockFolder = GetPortLockFolder());

// 0: bound and listening on 127.0.0.1:port, and the port locked; -1: the port
// is in use, or reserved by another front end (its lock is held); otherwise
// the positive socket error code. After a failure the socket is recreated, so
// the next attempt starts from a fresh, unbound socket. A lock that cannot be
// made is logged and leaves the port to its socket alone.
int BindPort(int port);
// The first port of start .. start + 99 that BindPort accepts; -1 when all are
// in use or another error stops the search.
int FindFreePort(int start);

int GetDefaultGrpcPort();
// Where the search starts: the default, or the port that the environment
// variable OVM_GRPC_START_PORT names (so that devices started side by side,
// such as those of the end-to-end tests, search separate ranges).
int GetFirstGrpcPort();
void SetGrpcPort(int port);
// 0 until SetGrpcPort.
int GetGrpcPort();

// Releases the port's socket; called right before the engine is started. The
// port's lock stays until ReleasePortReservation.
void CloseSocket();
// Drops the port's lock: called once the engine listens on the port, or has
// ended without. Until then other front ends skip the port.
void ReleasePortReservation();
