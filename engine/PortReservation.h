// Reservation of the engine's gRPC port: the first free port from 8554 on is
// bound exclusively on 127.0.0.1 and held by a listening socket until the engine
// starts. Free functions over process-wide state; GUI thread only.
#pragma once

#include "platform/PortSocket.h"

constexpr int kDefaultGrpcPort = 8554;
constexpr int kPortSearchCount = 100;
constexpr int kListenBacklog = 5;
constexpr char kStartPortEnv[] = "OVM_GRPC_START_PORT";

// 0 on success, -1 on failure (the reason is logged).
int InitWinsock();
int CreateSocket();
int SetSocketOption();
// CreateSocket, then SetSocketOption; called once at start-up.
int InitSocket();

// 0: bound and listening on 127.0.0.1:port; -1: the port is in use; otherwise
// the positive socket error code. After a failure the socket is recreated, so
// the next attempt starts from a fresh, unbound socket.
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

// Releases the port; called right before the engine is started.
void CloseSocket();

// Replaces the socket implementation (tests); an empty factory restores the
// host's socket. Closes the current socket.
void SetPortSocketFactory(PortSocketFactory factory);
