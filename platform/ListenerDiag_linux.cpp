#include "platform/ListenerDiag.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
constexpr quint32 kDiagSeq = 1;
// Larger than any datagram of a dump (the kernel makes them 32 KiB at most):
// one cut short is refused all the same.
constexpr size_t kDiagDatagramBytes = 65536;
// The kernel answers at once; this only keeps a caller from hanging on a
// netlink that never does.
constexpr int kDiagAnswerSeconds = 1;

// Reads a struct out of a byte buffer of any alignment.
template <typename T>
T DiagRead(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// One inet_diag_msg with its attributes; false when malformed.
bool ReadDiagListener(const char* data, qint64 size, int port, std::unordered_set<quint64>* v6Only)
{
    if (size < qint64(sizeof(inet_diag_msg))) {
        return false;
    }
    const auto message = DiagRead<inet_diag_msg>(data);
    bool isV6Only = false;
    qint64 offset = NLMSG_ALIGN(sizeof(inet_diag_msg));
    while (offset + qint64(sizeof(nlattr)) <= size) {
        const auto attribute = DiagRead<nlattr>(data + offset);
        if (attribute.nla_len < sizeof(nlattr) || attribute.nla_len > size - offset) {
            return false;
        }
        if ((attribute.nla_type & NLA_TYPE_MASK) == INET_DIAG_SKV6ONLY) {
            if (attribute.nla_len < NLA_HDRLEN + 1) {
                return false;
            }
            isV6Only = data[offset + NLA_HDRLEN] != 0;
        }
        offset += NLA_ALIGN(attribute.nla_len);
    }
    if (isV6Only && message.idiag_family == AF_INET6 && message.idiag_state == TCP_LISTEN &&
        ntohs(message.id.idiag_sport) == port) {
        v6Only->insert(quint64(message.idiag_inode));
    }
    return true;
}
// Asks for every IPv6 TCP socket that listens, with a bound on the wait for
// the answer.
bool SendDumpRequest(int fd)
{
    timeval bound = {};
    bound.tv_sec = kDiagAnswerSeconds;
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound)) != 0) {
        return false;
    }
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request = {};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = kDiagSeq;
    request.body.sdiag_family = AF_INET6;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = 1u << TCP_LISTEN;
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent = -1;
    do {
        sent = ::sendto(fd, &request, sizeof(request), 0,
                        reinterpret_cast<const sockaddr*>(&kernel), sizeof(kernel));
    } while (sent < 0 && errno == EINTR);
    return sent == ssize_t(sizeof(request));
}
}  // namespace

namespace Platform {

DiagReply ReadListenerDiag(const char* data, qint64 size, quint32 seq, int port,
                           std::unordered_set<quint64>* v6Only)
{
    if (!data || size <= 0) {
        return DiagReply::Failed;
    }
    qint64 offset = 0;
    while (offset < size) {
        const qint64 left = size - offset;
        if (left < qint64(sizeof(nlmsghdr))) {
            return DiagReply::Failed;
        }
        const auto header = DiagRead<nlmsghdr>(data + offset);
        if (header.nlmsg_len < quint32(NLMSG_HDRLEN) || header.nlmsg_len > left) {
            return DiagReply::Failed;
        }
        const char* payload = data + offset + NLMSG_HDRLEN;
        const qint64 payloadSize = qint64(header.nlmsg_len) - NLMSG_HDRLEN;
        offset += NLMSG_ALIGN(header.nlmsg_len);
        if (header.nlmsg_seq != seq || header.nlmsg_type == NLMSG_NOOP) {
            continue;
        }
        switch (header.nlmsg_type) {
        case NLMSG_DONE:
            // A dump that failed on the way says so here.
            if (payloadSize >= qint64(sizeof(int)) && DiagRead<int>(payload) < 0) {
                return DiagReply::Failed;
            }
            return DiagReply::Done;
        case NLMSG_ERROR:
            // Error 0 is an acknowledgment, which ends nothing.
            if (payloadSize < qint64(sizeof(int)) || DiagRead<int>(payload) != 0) {
                return DiagReply::Failed;
            }
            break;
        case SOCK_DIAG_BY_FAMILY:
            if (!ReadDiagListener(payload, payloadSize, port, v6Only)) {
                return DiagReply::Failed;
            }
            break;
        default:
            // NLMSG_OVERRUN, or nothing a dump of sockets sends.
            return DiagReply::Failed;
        }
    }
    return DiagReply::More;
}

bool V6OnlyListeners(int port, std::unordered_set<quint64>* v6Only)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) {
        return false;
    }
    bool complete = false;
    // Only allocation can throw here; the answer is then not had.
    try {
        std::unordered_set<quint64> found;
        std::vector<char> buffer;
        if (SendDumpRequest(fd)) {
            buffer.resize(kDiagDatagramBytes);
        }
        while (!buffer.empty()) {
            iovec room = {buffer.data(), buffer.size()};
            sockaddr_nl from = {};
            msghdr message = {};
            message.msg_name = &from;
            message.msg_namelen = sizeof(from);
            message.msg_iov = &room;
            message.msg_iovlen = 1;
            const ssize_t got = ::recvmsg(fd, &message, 0);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // Only the kernel (port id 0) answers; a datagram cut short
            // lost what it held.
            if (got <= 0 || (message.msg_flags & MSG_TRUNC) != 0 || from.nl_pid != 0) {
                break;
            }
            const DiagReply reply =
                ReadListenerDiag(buffer.data(), qint64(got), kDiagSeq, port, &found);
            if (reply != DiagReply::More) {
                complete = reply == DiagReply::Done;
                break;
            }
        }
        if (complete) {
            *v6Only = std::move(found);
        }
    } catch (...) {
        complete = false;
    }
    ::close(fd);
    return complete;
}

}  // namespace Platform
