// Who listens on a loopback port: a socket that takes connections to 127.0.0.1
// is pid's only when it is among pid's descriptors, one more beside it (or on
// the other address family) makes the port another's, other addresses,
// IPv6-only sockets on "::" and sockets that do not listen are nobody (the
// IPv6-only ones only while the kernel's socket diagnostics say so, whole), a
// process whose descriptors are closed to this one is taken to hold this
// user's listeners only, and numbers that name no process or port are never
// read as one. Sockets are made by hand so that a forked child can hold one
// too.
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <thread>
#include <unordered_set>

#include <arpa/inet.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/seccomp.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ListenerDiag.h"
#include "platform/PortListener.h"
#include "tests/support/OtherUser.h"

using Platform::DiagReply;
using Platform::PortListener;

Q_DECLARE_METATYPE(Platform::PortListener)
Q_DECLARE_METATYPE(Platform::DiagReply)

namespace {

// A socket address from its text, parsed before a fork: the child makes no
// call that is not safe there.
struct Endpoint {
    sockaddr_storage address = {};
    socklen_t size = 0;
    int family = AF_UNSPEC;
    bool v6Only = false;
};

// An IPv6 address followed by this takes IPv6 connections only.
constexpr char kV6OnlySuffix[] = " v6-only";

bool ToEndpoint(QString text, int port, Endpoint* endpoint)
{
    endpoint->v6Only = text.endsWith(QLatin1String(kV6OnlySuffix));
    text.chop(endpoint->v6Only ? int(sizeof(kV6OnlySuffix)) - 1 : 0);
    const QByteArray host = text.toLatin1();
    auto* v4 = reinterpret_cast<sockaddr_in*>(&endpoint->address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&endpoint->address);
    if (::inet_pton(AF_INET, host.constData(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(quint16(port));
        endpoint->size = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, host.constData(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(quint16(port));
        endpoint->size = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    endpoint->family = endpoint->address.ss_family;
    return true;
}

// A bound TCP socket, listening when asked, or -errno. Every one shares its
// port with the others of this user (SO_REUSEPORT); IPv6 ones take IPv4 too
// unless they are IPv6-only.
int BindSocket(const Endpoint& endpoint, bool listen)
{
    const int fd = ::socket(endpoint.family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -errno;
    }
    const int on = 1;
    const int v6Only = endpoint.v6Only ? 1 : 0;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof(on)) != 0 ||
        (endpoint.family == AF_INET6 &&
         ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof(v6Only)) != 0) ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&endpoint.address), endpoint.size) != 0 ||
        (listen && ::listen(fd, 4) != 0)) {
        const int error = errno;
        ::close(fd);
        return -error;
    }
    return fd;
}

int BoundPort(int fd)
{
    sockaddr_storage address = {};
    socklen_t size = sizeof(address);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return -errno;
    }
    return address.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port)
               : ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() { Reset(-1); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    void Reset(int fd)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// A forked child of this test that listens at an endpoint, or holds no socket
// when given none, until the object goes. Error() is the child's errno.
class ListeningChild {
public:
    explicit ListeningChild(const Endpoint* endpoint)
    {
        int report[2];
        int hold[2];
        if (::pipe(report) != 0) {
            error_ = errno;
            return;
        }
        if (::pipe(hold) != 0) {
            error_ = errno;
            ::close(report[0]);
            ::close(report[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(hold[1]);
            int result = 0;
            if (endpoint) {
                result = BindSocket(*endpoint, true);
            }
            (void)!::write(report[1], &result, sizeof(result));
            // Until the test closes its end, or ends.
            char byte = 0;
            while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {}
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        holdFd_ = hold[1];
        if (pid_ < 0) {
            error_ = errno;
        } else {
            int result = 0;
            ssize_t got = -1;
            do {
                got = ::read(report[0], &result, sizeof(result));
            } while (got < 0 && errno == EINTR);
            error_ = got != sizeof(result) ? EPIPE : result < 0 ? -result : 0;
        }
        ::close(report[0]);
    }

    ~ListeningChild()
    {
        ::close(holdFd_);
        if (pid_ > 0) {
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
        }
    }

    ListeningChild(const ListeningChild&) = delete;
    ListeningChild& operator=(const ListeningChild&) = delete;

    qint64 Pid() const { return pid_; }
    int Error() const { return error_; }

private:
    pid_t pid_ = -1;
    int holdFd_ = -1;
    int error_ = 0;
};

bool HasIpv6()
{
    Endpoint endpoint;
    if (!ToEndpoint(QStringLiteral("::1"), 0, &endpoint)) {
        return false;
    }
    Socket socket(BindSocket(endpoint, false));
    return socket.Fd() >= 0;
}

const char* ErrorText(int error)
{
    return std::strerror(error);
}

// Netlink messages as the kernel would send them in answer to a dump.
constexpr quint32 kSeq = 7;
constexpr int kDiagPort = 8554;

QByteArray NetlinkMessage(quint16 type, const QByteArray& payload, quint32 seq = kSeq)
{
    nlmsghdr header = {};
    header.nlmsg_len = quint32(NLMSG_HDRLEN + payload.size());
    header.nlmsg_type = type;
    header.nlmsg_flags = NLM_F_MULTI;
    header.nlmsg_seq = seq;
    QByteArray message(reinterpret_cast<const char*>(&header), sizeof(header));
    message += payload;
    message.append(int(NLMSG_ALIGN(message.size())) - message.size(), '\0');
    return message;
}

QByteArray Attribute(quint16 type, const QByteArray& value, int claimedExtra = 0)
{
    nlattr header = {};
    header.nla_len = quint16(NLA_HDRLEN + value.size() + claimedExtra);
    header.nla_type = type;
    QByteArray attribute(reinterpret_cast<const char*>(&header), sizeof(header));
    attribute += value;
    attribute.append(int(NLA_ALIGN(attribute.size())) - attribute.size(), '\0');
    return attribute;
}

QByteArray V6OnlyAttribute(bool v6Only)
{
    return Attribute(INET_DIAG_SKV6ONLY, QByteArray(1, v6Only ? '\1' : '\0'));
}

// An IPv6 TCP socket of the dump with these attributes.
QByteArray Listener(quint32 inode, const QByteArray& attributes, int port = kDiagPort,
                    quint32 seq = kSeq, quint8 state = TCP_LISTEN)
{
    inet_diag_msg body = {};
    body.idiag_family = AF_INET6;
    body.idiag_state = state;
    body.id.idiag_sport = htons(quint16(port));
    body.idiag_inode = inode;
    QByteArray payload(reinterpret_cast<const char*>(&body), sizeof(body));
    return NetlinkMessage(SOCK_DIAG_BY_FAMILY, payload + attributes, seq);
}

QByteArray Done(int error = 0, quint32 seq = kSeq)
{
    return NetlinkMessage(NLMSG_DONE, QByteArray(reinterpret_cast<const char*>(&error), 4), seq);
}

QByteArray Error(int error)
{
    nlmsgerr body = {};
    body.error = error;
    return NetlinkMessage(NLMSG_ERROR,
                          QByteArray(reinterpret_cast<const char*>(&body), sizeof(body)));
}

// From now on the calling thread, not the others, is refused netlink sockets,
// as a sandbox that allows no socket diagnostics refuses them.
class NetlinkRefused {
public:
    NetlinkRefused()
    {
#if defined(__x86_64__)
        constexpr quint32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
        constexpr quint32 kArch = AUDIT_ARCH_AARCH64;
#else
        constexpr quint32 kArch = 0;
        return;
#endif
        sock_filter program[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 5),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog filter = {sizeof(program) / sizeof(program[0]), program};
        active_ = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                  ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
    }
    bool IsActive() const
    {
        return active_;
    }

private:
    bool active_ = false;
};

}  // namespace

class TestPortListener : public QObject {
    Q_OBJECT

private slots:
    void listenerIsItsHoldersOnly_data()
    {
        QTest::addColumn<QString>("ourAddress");
        QTest::addColumn<QString>("childAddress");
        QTest::addColumn<PortListener>("forUs");
        QTest::addColumn<PortListener>("forChild");
        const PortListener process = PortListener::Process;
        const PortListener other = PortListener::Other;
        const PortListener nobody = PortListener::Nobody;
        const QString none;
        const QString loopback = QStringLiteral("127.0.0.1");
        const QString otherLoopback = QStringLiteral("127.0.0.2");
        const QString any = QStringLiteral("0.0.0.0");
        const QString any6 = QStringLiteral("::");
        const QString mapped = QStringLiteral("::ffff:127.0.0.1");
        const QString any6Only = any6 + QLatin1String(kV6OnlySuffix);
        QTest::newRow("ours on 127.0.0.1") << loopback << none << process << other;
        QTest::newRow("ours on 0.0.0.0") << any << none << process << other;
        QTest::newRow("ours on ::") << any6 << none << process << other;
        QTest::newRow("ours on ::ffff:127.0.0.1") << mapped << none << process << other;
        QTest::newRow("the child's on 127.0.0.1") << none << loopback << other << process;
        QTest::newRow("the child's on ::") << none << any6 << other << process;
        QTest::newRow("ours on 127.0.0.2 only") << otherLoopback << none << nobody << nobody;
        QTest::newRow("ours on 127.0.0.1, the child's on 127.0.0.2")
            << loopback << otherLoopback << process << other;
        QTest::newRow("ours and the child's on 127.0.0.1")
            << loopback << loopback << other << other;
        QTest::newRow("ours on 0.0.0.0, the child's on ::") << any << any6 << other << other;
        // A service of IPv6 alone on the port takes nothing meant for 127.0.0.1.
        QTest::newRow("ours on :: v6-only") << any6Only << none << nobody << nobody;
        QTest::newRow("ours on :: v6-only, the child's on 127.0.0.1")
            << any6Only << loopback << other << process;
        QTest::newRow("the child's on :: v6-only, ours on 127.0.0.1")
            << loopback << any6Only << process << other;
        QTest::newRow("ours on :: dual-stack, the child's on 127.0.0.1")
            << any6 << loopback << other << other;
        QTest::newRow("bound, listening nowhere") << none << none << nobody << nobody;
    }

    void listenerIsItsHoldersOnly()
    {
        QFETCH(QString, ourAddress);
        QFETCH(QString, childAddress);
        QFETCH(PortListener, forUs);
        QFETCH(PortListener, forChild);
        if ((ourAddress.contains(':') || childAddress.contains(':')) && !HasIpv6()) {
            QSKIP("no IPv6 on this host");
        }
        // A socket bound to the port on every IPv4 address but not listening
        // keeps it from other users while the row's listeners share it.
        Endpoint probeEndpoint;
        QVERIFY(ToEndpoint(QStringLiteral("0.0.0.0"), 0, &probeEndpoint));
        Socket probe(BindSocket(probeEndpoint, false));
        QVERIFY2(probe.Fd() >= 0, ErrorText(-probe.Fd()));
        const int port = BoundPort(probe.Fd());
        QVERIFY(port > 0);

        // The child first: it would inherit a socket of ours made before.
        Endpoint childEndpoint;
        const bool childListens = !childAddress.isEmpty();
        QVERIFY(!childListens || ToEndpoint(childAddress, port, &childEndpoint));
        ListeningChild child(childListens ? &childEndpoint : nullptr);
        QVERIFY2(child.Pid() > 0 && child.Error() == 0, ErrorText(child.Error()));
        Socket ours;
        if (!ourAddress.isEmpty()) {
            Endpoint endpoint;
            QVERIFY(ToEndpoint(ourAddress, port, &endpoint));
            ours.Reset(BindSocket(endpoint, true));
            QVERIFY2(ours.Fd() >= 0, ErrorText(-ours.Fd()));
        }

        // The rows say rightly who takes a connection to 127.0.0.1, and the
        // connection it takes (waiting to be accepted) is on the port too.
        Endpoint loopback;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), port, &loopback));
        Socket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        QVERIFY(client.Fd() >= 0);
        const bool connected =
            ::connect(client.Fd(), reinterpret_cast<const sockaddr*>(&loopback.address),
                      loopback.size) == 0;
        QCOMPARE(connected, forUs != PortListener::Nobody);

        const qint64 thisUser = qint64(::getuid());
        qint64 uid = 12345;
        QCOMPARE(Platform::ListenerOf(port, QCoreApplication::applicationPid(), &uid), forUs);
        QCOMPARE(uid, forUs == PortListener::Other ? thisUser : -1);
        uid = 12345;
        QCOMPARE(Platform::ListenerOf(port, child.Pid(), &uid), forChild);
        QCOMPARE(uid, forChild == PortListener::Other ? thisUser : -1);
    }

    void numberThatIsNoProcessHoldsNothing_data()
    {
        QTest::addColumn<qint64>("pid");
        const qint64 ours = QCoreApplication::applicationPid();
        // Read as a process group or cut to 32 bits, these would be ours.
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("minus one") << qint64(-1);
        QTest::newRow("ours plus 2^32") << ours + (qint64(1) << 32);
        ListeningChild ended(nullptr);
        QTest::newRow("an ended child") << ended.Pid();
    }

    void numberThatIsNoProcessHoldsNothing()
    {
        QFETCH(qint64, pid);
        Endpoint endpoint;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), 0, &endpoint));
        Socket ours(BindSocket(endpoint, true));
        QVERIFY2(ours.Fd() >= 0, ErrorText(-ours.Fd()));
        const int port = BoundPort(ours.Fd());
        qint64 uid = 12345;
        QCOMPARE(Platform::ListenerOf(port, pid, &uid), PortListener::Other);
        QCOMPARE(uid, qint64(::getuid()));
    }

    void portOutsideTheRangeHasNobody_data()
    {
        // The port asked for is the listening one times factor plus shift.
        QTest::addColumn<int>("factor");
        QTest::addColumn<int>("shift");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negated") << -1 << 0;
        // Cut to 16 bits, these would be the listening port.
        QTest::newRow("plus 2^16") << 1 << 65536;
        QTest::newRow("plus 2^20") << 1 << (1 << 20);
    }

    void portOutsideTheRangeHasNobody()
    {
        QFETCH(int, factor);
        QFETCH(int, shift);
        Endpoint endpoint;
        QVERIFY(ToEndpoint(QStringLiteral("0.0.0.0"), 0, &endpoint));
        Socket ours(BindSocket(endpoint, true));
        QVERIFY2(ours.Fd() >= 0, ErrorText(-ours.Fd()));
        const int port = BoundPort(ours.Fd());
        const qint64 pid = QCoreApplication::applicationPid();
        QCOMPARE(Platform::ListenerOf(port, pid), PortListener::Process);
        QCOMPARE(Platform::ListenerOf(port * factor + shift, pid), PortListener::Nobody);
    }

    // Only the kernel's socket diagnostics tell an IPv6-only socket: where they
    // are refused, one on "::" counts as taking connections to 127.0.0.1.
    void v6OnlyCountsWithoutDiagnostics_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<PortListener>("expected");
        QTest::newRow("diagnostics at hand") << false << PortListener::Nobody;
        QTest::newRow("netlink refused") << true << PortListener::Process;
    }

    void v6OnlyCountsWithoutDiagnostics()
    {
        QFETCH(bool, refused);
        QFETCH(PortListener, expected);
        if (!HasIpv6()) {
            QSKIP("no IPv6 on this host");
        }
        Endpoint endpoint;
        QVERIFY(ToEndpoint(QStringLiteral("::") + QLatin1String(kV6OnlySuffix), 0, &endpoint));
        Socket ours(BindSocket(endpoint, true));
        QVERIFY2(ours.Fd() >= 0, ErrorText(-ours.Fd()));
        const int port = BoundPort(ours.Fd());
        const qint64 pid = QCoreApplication::applicationPid();
        // The refusal lasts as long as its thread.
        bool filtered = false;
        PortListener listener = PortListener::Other;
        std::thread look([&] {
            if (refused) {
                NetlinkRefused refusal;
                filtered = refusal.IsActive();
                if (!filtered) {
                    return;
                }
            }
            listener = Platform::ListenerOf(port, pid);
        });
        look.join();
        if (refused && !filtered) {
            QSKIP("no seccomp filter may be set here");
        }
        QCOMPARE(listener, expected);
    }

    // The diagnostics' answer counts only when it is whole: an error, a
    // message cut short or malformed leaves the listeners on "::" counted.
    void diagnosticsAreTakenWholeOnly_data()
    {
        QTest::addColumn<QList<QByteArray>>("datagrams");
        // The reply to the last datagram; those before it go on.
        QTest::addColumn<DiagReply>("reply");
        QTest::addColumn<QList<qulonglong>>("v6Only");
        const QByteArray v6 = V6OnlyAttribute(true);
        const QByteArray dual = V6OnlyAttribute(false);
        const QByteArray shutdown = Attribute(INET_DIAG_SHUTDOWN, QByteArray(1, '\0'));
        const DiagReply done = DiagReply::Done;
        const DiagReply failed = DiagReply::Failed;
        QTest::newRow("one datagram")
            << QList<QByteArray>{Listener(11, shutdown + v6) + Listener(12, dual + shutdown) +
                                 Listener(13, shutdown) + Listener(14, v6, kDiagPort + 1) +
                                 Listener(15, v6, kDiagPort, kSeq, TCP_ESTABLISHED) + Done()}
            << done << QList<qulonglong>{11};
        QTest::newRow("over two datagrams")
            << QList<QByteArray>{Listener(11, v6), Listener(12, v6) + Done()} << done
            << QList<qulonglong>{11, 12};
        QTest::newRow("another request's answer passed over")
            << QList<QByteArray>{Listener(11, v6, kDiagPort, kSeq + 1) + Done(0, kSeq + 1),
                                 Listener(12, v6) + Done()}
            << done << QList<qulonglong>{12};
        QTest::newRow("refused") << QList<QByteArray>{Error(-EPERM)} << failed
                                 << QList<qulonglong>{};
        QTest::newRow("the dump failed on the way")
            << QList<QByteArray>{Listener(11, v6), Done(-EINTR)} << failed << QList<qulonglong>{};
        QTest::newRow("an overrun") << QList<QByteArray>{NetlinkMessage(NLMSG_OVERRUN, {})}
                                    << failed << QList<qulonglong>{};
        QTest::newRow("an empty datagram")
            << QList<QByteArray>{QByteArray()} << failed << QList<qulonglong>{};
        QByteArray cut = Listener(11, v6) + Done();
        cut.chop(NLMSG_ALIGN(NLMSG_HDRLEN + 4) + 4);
        QTest::newRow("a message cut short")
            << QList<QByteArray>{cut} << failed << QList<qulonglong>{};
        QTest::newRow("a datagram ending inside a header")
            << QList<QByteArray>{Listener(11, v6) + QByteArray(8, '\0')} << failed
            << QList<qulonglong>{};
        QByteArray tiny = Listener(11, v6);
        const quint32 tinyLength = 8;
        std::memcpy(tiny.data(), &tinyLength, sizeof(tinyLength));
        QTest::newRow("a length shorter than its header")
            << QList<QByteArray>{tiny + Done()} << failed << QList<qulonglong>{};
        QTest::newRow("a socket's message too short")
            << QList<QByteArray>{NetlinkMessage(SOCK_DIAG_BY_FAMILY, QByteArray(10, '\0')) + Done()}
            << failed << QList<qulonglong>{};
        QTest::newRow("an attribute past its message")
            << QList<QByteArray>{Listener(11, Attribute(INET_DIAG_SKV6ONLY, "\1", 64)) + Done()}
            << failed << QList<qulonglong>{};
        QTest::newRow("an attribute without its value")
            << QList<QByteArray>{Listener(11, Attribute(INET_DIAG_SKV6ONLY, QByteArray())) + Done()}
            << failed << QList<qulonglong>{};
    }

    void diagnosticsAreTakenWholeOnly()
    {
        QFETCH(QList<QByteArray>, datagrams);
        QFETCH(DiagReply, reply);
        QFETCH(QList<qulonglong>, v6Only);
        std::unordered_set<quint64> found;
        for (int i = 0; i < datagrams.size(); ++i) {
            const QByteArray& datagram = datagrams.at(i);
            QCOMPARE(Platform::ReadListenerDiag(datagram.constData(), datagram.size(), kSeq,
                                                kDiagPort, &found),
                     i + 1 < datagrams.size() ? DiagReply::More : reply);
        }
        if (reply == DiagReply::Done) {
            QList<qulonglong> inodes(found.begin(), found.end());
            std::sort(inodes.begin(), inodes.end());
            QCOMPARE(inodes, v6Only);
        }
    }

    // Another user's process: its descriptors are closed to this one, so
    // only this user's listeners are taken for its.
    void unreadableDescriptorsLeaveTheUser_data()
    {
        QTest::addColumn<bool>("childListens");
        QTest::addColumn<PortListener>("expected");
        QTest::newRow("this user's listener") << false << PortListener::Process;
        QTest::newRow("the child's, another user's") << true << PortListener::Other;
    }

    void unreadableDescriptorsLeaveTheUser()
    {
        QFETCH(bool, childListens);
        QFETCH(PortListener, expected);
        Endpoint probeEndpoint;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), 0, &probeEndpoint));
        int port = 0;
        {
            Socket probe(BindSocket(probeEndpoint, false));
            QVERIFY2(probe.Fd() >= 0, ErrorText(-probe.Fd()));
            port = BoundPort(probe.Fd());
        }
        Endpoint endpoint;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), port, &endpoint));
        ListeningChild child(childListens ? &endpoint : nullptr);
        QVERIFY2(child.Pid() > 0 && child.Error() == 0, ErrorText(child.Error()));

        TestSupport::AsNobody nobody;
        if (!nobody.IsActive()) {
            QSKIP("acting as another user needs root");
        }
        const QString descriptors = QStringLiteral("/proc/%1/fd").arg(child.Pid());
        QVERIFY2(!QDir(descriptors).isReadable(), qPrintable(descriptors));
        Socket ours;
        if (!childListens) {
            ours.Reset(BindSocket(endpoint, true));
            QVERIFY2(ours.Fd() >= 0, ErrorText(-ours.Fd()));
        }
        qint64 uid = 12345;
        QCOMPARE(Platform::ListenerOf(port, child.Pid(), &uid), expected);
        QCOMPARE(uid, expected == PortListener::Other ? qint64(0) : qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestPortListener)
#include "tst_portlistener.moc"
