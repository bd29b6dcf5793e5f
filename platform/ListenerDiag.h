// Which IPv6 TCP listeners take IPv6 connections only (IPV6_V6ONLY), from the
// kernel's socket diagnostics over netlink: /proc does not say. Any thread.
#pragma once

#include <QtGlobal>

#include <unordered_set>

namespace Platform {

enum class DiagReply { More, Done, Failed };

// One datagram of the answer to the dump request numbered seq: the inodes of
// the IPv6-only listeners on port that it names are added to v6Only. More:
// the answer goes on in the next datagram; Done: it is complete; Failed: the
// kernel refused, or a message is cut short or malformed, and nothing of the
// answer may be trusted. Messages of other requests are passed over.
DiagReply ReadListenerDiag(const char* data, qint64 size, quint32 seq, int port,
                           std::unordered_set<quint64>* v6Only);

// v6Only becomes the inodes of the IPv6-only TCP sockets that listen on port;
// false, with v6Only untouched, when the diagnostics cannot be had. Never
// throws.
bool V6OnlyListeners(int port, std::unordered_set<quint64>* v6Only);

}  // namespace Platform
