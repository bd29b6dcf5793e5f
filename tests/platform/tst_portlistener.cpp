// Who takes connections to a loopback port: the sockets on 127.0.0.1 (or
// ::ffff:127.0.0.1) when any listens there, else those on 0.0.0.0; a socket
// there is pid's only when it is among pid's descriptors, and one more beside
// it makes the port another's. Sockets on "::", which may take IPv6 alone,
// other addresses and sockets that do not listen are nobody's, and need no
// socket diagnostics to be told. A process whose descriptors are closed to
// this one is taken to hold this user's listeners only; tables that cannot be
// read tell nothing; numbers that name no process or port are never read as
// one. Whether a process still holds its socket is read from its own
// descriptors. Sockets are made by hand so that a forked child can hold one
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
#include <memory>
#include <thread>
#include <unordered_set>

#include <arpa/inet.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/PortListener.h"
#include "tests/support/DescriptorsUsedUp.h"
#include "tests/support/OtherUser.h"

using Platform::PortListener;
using TestSupport::DescriptorsUsedUp;

Q_DECLARE_METATYPE(Platform::PortListener)
Q_DECLARE_METATYPE(Platform::SocketState)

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

// A forked child that listens at an endpoint (port 0: one of its own) and
// does to its socket what it is told, one letter at a time: 'd' keeps a copy
// of it at another number, 'c' closes it where it was first, 's' shuts the
// copy down, 'e' ends the child. It ends with the object.
class CommandedListener {
public:
    explicit CommandedListener(const Endpoint& endpoint)
    {
        int commands[2];
        int answers[2];
        if (::pipe(commands) != 0) {
            return;
        }
        if (::pipe(answers) != 0) {
            ::close(commands[0]);
            ::close(commands[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(answers[0]);
            const int fd = BindSocket(endpoint, true);
            int port = fd >= 0 ? BoundPort(fd) : -1;
            if (::write(answers[1], &port, sizeof(port)) != sizeof(port) || fd < 0) {
                ::_exit(1);
            }
            int copy = -1;
            char command = 0;
            while (::read(commands[0], &command, 1) == 1) {
                bool done = true;
                switch (command) {
                case 'd':
                    copy = ::dup(fd);
                    done = copy >= 0;
                    break;
                case 'c':
                    done = ::close(fd) == 0;
                    break;
                case 's':
                    done = ::shutdown(copy, SHUT_RDWR) == 0;
                    break;
                default:
                    ::_exit(0);
                }
                const char answer = done ? '1' : '0';
                if (::write(answers[1], &answer, 1) != 1) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        ::close(commands[0]);
        ::close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
        if (pid_ < 0 || ::read(answers_, &port_, sizeof(port_)) != sizeof(port_)) {
            port_ = -1;
        }
    }
    ~CommandedListener()
    {
        ::close(commands_);
        ::close(answers_);
        Reap();
    }
    CommandedListener(const CommandedListener&) = delete;
    CommandedListener& operator=(const CommandedListener&) = delete;

    qint64 Pid() const { return pid_; }
    int Port() const { return port_; }
    // Until the child has done it; 'e' until it has ended.
    bool Do(char command)
    {
        if (::write(commands_, &command, 1) != 1) {
            return false;
        }
        if (command == 'e') {
            return Reap();
        }
        char answer = 0;
        return ::read(answers_, &answer, 1) == 1 && answer == '1';
    }

private:
    bool Reap()
    {
        if (pid_ <= 0) {
            return true;
        }
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return true;
    }

    pid_t pid_ = -1;
    int port_ = -1;
    int commands_ = -1;
    int answers_ = -1;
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
        // A connection to 127.0.0.1 is taken by some socket.
        QTest::addColumn<bool>("connects");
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
        QTest::newRow("ours on 127.0.0.1") << loopback << none << process << other << true;
        QTest::newRow("ours on 0.0.0.0") << any << none << process << other << true;
        QTest::newRow("ours on ::ffff:127.0.0.1") << mapped << none << process << other << true;
        QTest::newRow("the child's on 127.0.0.1") << none << loopback << other << process << true;
        QTest::newRow("ours on 127.0.0.2 only")
            << otherLoopback << none << nobody << nobody << false;
        QTest::newRow("ours on 127.0.0.1, the child's on 127.0.0.2")
            << loopback << otherLoopback << process << other << true;
        QTest::newRow("ours and the child's on 127.0.0.1")
            << loopback << loopback << other << other << true;
        QTest::newRow("ours and the child's on 0.0.0.0") << any << any << other << other << true;
        // The exact address is looked up first: whatever listens on an
        // any-address beside it takes none of its connections.
        QTest::newRow("ours on 127.0.0.1, the child's on 0.0.0.0")
            << loopback << any << process << other << true;
        QTest::newRow("ours on 127.0.0.1, the child's on :: dual-stack")
            << loopback << any6 << process << other << true;
        QTest::newRow("ours on 127.0.0.1, the child's on :: v6-only")
            << loopback << any6Only << process << other << true;
        QTest::newRow("ours on :: v6-only, the child's on 127.0.0.1")
            << any6Only << loopback << other << process << true;
        // An IPv4 socket goes before an IPv6 one on the any-address.
        QTest::newRow("ours on 0.0.0.0, the child's on ::")
            << any << any6 << process << other << true;
        // A socket on "::" alone may take IPv6 alone, which the tables do not
        // say: nobody is sure to take the connection.
        QTest::newRow("ours on :: dual-stack") << any6 << none << nobody << nobody << true;
        QTest::newRow("ours on :: v6-only") << any6Only << none << nobody << nobody << false;
        QTest::newRow("the child's on ::") << none << any6 << nobody << nobody << true;
        QTest::newRow("bound, listening nowhere") << none << none << nobody << nobody << false;
    }

    void listenerIsItsHoldersOnly()
    {
        QFETCH(QString, ourAddress);
        QFETCH(QString, childAddress);
        QFETCH(PortListener, forUs);
        QFETCH(PortListener, forChild);
        QFETCH(bool, connects);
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

        // The rows say rightly who takes a connection to 127.0.0.1: the one
        // said to be ours alone is waiting on our socket to be accepted.
        Endpoint loopback;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), port, &loopback));
        Socket client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        QVERIFY(client.Fd() >= 0);
        const bool connected =
            ::connect(client.Fd(), reinterpret_cast<const sockaddr*>(&loopback.address),
                      loopback.size) == 0;
        QCOMPARE(connected, connects);
        if (forUs == PortListener::Process || forChild == PortListener::Process) {
            pollfd pending = {ours.Fd(), POLLIN, 0};
            const int ready = ours.Fd() < 0 ? 0 : ::poll(&pending, 1, 1000);
            QCOMPARE(ready == 1, forUs == PortListener::Process);
        }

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

    // Where the kernel's socket diagnostics are refused (a sandbox), another
    // socket on "::" beside ours on 127.0.0.1 still takes nothing of ours.
    void needsNoSocketDiagnostics_data()
    {
        QTest::addColumn<QString>("childAddress");
        QTest::newRow("the child's on :: v6-only")
            << QStringLiteral("::") + QLatin1String(kV6OnlySuffix);
        QTest::newRow("the child's on :: dual-stack") << QStringLiteral("::");
    }

    void needsNoSocketDiagnostics()
    {
        QFETCH(QString, childAddress);
        if (!HasIpv6()) {
            QSKIP("no IPv6 on this host");
        }
        Endpoint probeEndpoint;
        QVERIFY(ToEndpoint(QStringLiteral("0.0.0.0"), 0, &probeEndpoint));
        Socket probe(BindSocket(probeEndpoint, false));
        QVERIFY2(probe.Fd() >= 0, ErrorText(-probe.Fd()));
        const int port = BoundPort(probe.Fd());
        Endpoint childEndpoint;
        QVERIFY(ToEndpoint(childAddress, port, &childEndpoint));
        ListeningChild child(&childEndpoint);
        QVERIFY2(child.Pid() > 0 && child.Error() == 0, ErrorText(child.Error()));
        Endpoint endpoint;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), port, &endpoint));
        Socket ours(BindSocket(endpoint, true));
        QVERIFY2(ours.Fd() >= 0, ErrorText(-ours.Fd()));
        const qint64 pid = QCoreApplication::applicationPid();
        // The refusal lasts as long as its thread.
        bool filtered = false;
        PortListener listener = PortListener::Unknown;
        std::thread look([&] {
            NetlinkRefused refusal;
            filtered = refusal.IsActive();
            if (filtered) {
                listener = Platform::ListenerOf(port, pid);
            }
        });
        look.join();
        if (!filtered) {
            QSKIP("no seccomp filter may be set here");
        }
        QCOMPARE(listener, PortListener::Process);
    }

    // Out of descriptors, the tables cannot be opened: that tells nothing of
    // who listens, neither nobody nor someone else.
    void tablesThatCannotBeReadTellNothing()
    {
        Endpoint endpoint;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), 0, &endpoint));
        Socket ours(BindSocket(endpoint, true));
        QVERIFY2(ours.Fd() >= 0, ErrorText(-ours.Fd()));
        const int port = BoundPort(ours.Fd());
        const qint64 pid = QCoreApplication::applicationPid();
        QCOMPARE(Platform::ListenerOf(port, pid), PortListener::Process);

        qint64 uid = 12345;
        PortListener listener = PortListener::Process;
        {
            DescriptorsUsedUp usedUp;
            QVERIFY(usedUp.IsActive());
            listener = Platform::ListenerOf(port, pid, &uid);
        }
        QCOMPARE(listener, PortListener::Unknown);
        QCOMPARE(uid, qint64(-1));
        QCOMPARE(Platform::ListenerOf(port, pid), PortListener::Process);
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

    // Whether another process's socket still listens is read from that
    // process's own descriptors and the socket's own options: a socket that
    // was shut down listens no more though a copy of it is held, one that
    // moved to another number is found there, a closed one or one of an
    // ended process is gone; out of descriptors it cannot be told, and as
    // another user it cannot be seen.
    void watchedSocketListensWhileItsProcessListens_data()
    {
        QTest::addColumn<QByteArray>("commands");  // for the child, in order
        QTest::addColumn<QString>("look");         // how: "", "no descriptors", "nobody"
        QTest::addColumn<Platform::SocketState>("expected");
        using State = Platform::SocketState;
        QTest::newRow("listening") << QByteArray() << "" << State::Listening;
        QTest::newRow("shut down, a copy held") << QByteArray("ds") << "" << State::Gone;
        QTest::newRow("moved to another number") << QByteArray("dc") << "" << State::Listening;
        QTest::newRow("closed") << QByteArray("c") << "" << State::Gone;
        QTest::newRow("its process has ended") << QByteArray("e") << "" << State::Gone;
        QTest::newRow("out of descriptors") << QByteArray() << "no descriptors" << State::Unknown;
        QTest::newRow("looked at by another user") << QByteArray() << "nobody" << State::Unseen;
    }

    void watchedSocketListensWhileItsProcessListens()
    {
        QFETCH(QByteArray, commands);
        QFETCH(QString, look);
        QFETCH(Platform::SocketState, expected);
        Endpoint endpoint;
        QVERIFY(ToEndpoint(QStringLiteral("127.0.0.1"), 0, &endpoint));
        CommandedListener child(endpoint);
        QVERIFY2(child.Pid() > 0 && child.Port() > 0, "the child does not listen");
        const Platform::PortTakers takers = Platform::TakersOf(child.Port(), child.Pid());
        QVERIFY(takers.pids);
        const Platform::WatchedSocket socket(child.Pid(), takers.pidSocket);
        QCOMPARE(socket.Look(), Platform::SocketState::Listening);
        for (const char command : commands) {
            QVERIFY(child.Do(command));
        }
        Platform::SocketState state = Platform::SocketState::Listening;
        if (look == "no descriptors") {
            DescriptorsUsedUp usedUp;
            QVERIFY(usedUp.IsActive());
            state = socket.Look();
        } else if (look == "nobody") {
            TestSupport::AsNobody nobody;
            if (!nobody.IsActive()) {
                QSKIP("acting as another user needs root");
            }
            state = socket.Look();
        } else {
            state = socket.Look();
        }
        QCOMPARE(state, expected);
    }
};

QTEST_GUILESS_MAIN(TestPortListener)
#include "tst_portlistener.moc"
