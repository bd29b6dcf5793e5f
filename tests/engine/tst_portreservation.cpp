// Reservation of the engine's port: in-use ports are skipped (also those on
// which something listens at another address only), any other error ends the
// search, a failed attempt never poisons the next one, the chosen
// port is held exclusively until it is released, and its lock keeps other
// front ends off it until the engine listens.
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

#include "engine/PortReservation.h"
#include "platform/FileLock.h"

namespace {
// Ports below the kernel's ephemeral range and the end-to-end tests' engines
// (20000 on), so that parallel tests do not take them behind our back.
constexpr int kBlockFloor = 10000;
constexpr int kBlockCeiling = 20000;

// Holds count consecutive loopback ports from a start it finds free, free to
// the reservation's own socket: a port that a closed connection still holds
// (TIME_WAIT) is free to a socket that asks for address reuse, not to it.
class PortBlock {
public:
    explicit PortBlock(int count)
    {
        for (int attempt = 0; attempt < 50 && first < 0; ++attempt) {
            const int start =
                kBlockFloor +
                int(QRandomGenerator::global()->bounded(kBlockCeiling - kBlockFloor - count));
            sockets.clear();
            bool all = true;
            for (int port = start; port < start + count && all; ++port) {
                std::unique_ptr<PortSocket> socket = CreateHostPortSocket();
                all = socket->Create() == 0 && socket->SetExclusive() == 0 &&
                      socket->Bind(port) == 0 && socket->Listen(1) == 0;
                sockets.push_back(std::move(socket));
            }
            if (all) {
                first = start;
            }
        }
    }
    int Start() const { return first; }
    // Lets go of every port from index on.
    void ReleaseFrom(int index)
    {
        while (int(sockets.size()) > index) {
            sockets.pop_back();
        }
    }

private:
    int first = -1;
    std::vector<std::unique_ptr<PortSocket>> sockets;
};

// Reserves, with the host's socket, the first of count ports found free;
// -1 when that fails.
int ReserveFreeHostPort(const QString& lockFolder, int count = 1)
{
    PortBlock block(count);
    if (block.Start() < 0) {
        return -1;
    }
    block.ReleaseFrom(0);
    if (InitSocket(CreateHostPortSocket, lockFolder) != 0) {
        return -1;
    }
    const int port = FindFreePort(block.Start());
    return port == block.Start() ? port : -1;
}

bool CanListen(const QHostAddress& address, int port)
{
    QTcpServer server;
    return server.listen(address, quint16(port));
}

// An IPv4 address of this host's own beside the loopback ones; null when it
// has none.
QHostAddress OtherHostAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            return address;
        }
    }
    return QHostAddress();
}

// Collects the warnings of the code under test.
class WarningLog {
public:
    WarningLog()
    {
        Current() = this;
        previous = qInstallMessageHandler(&WarningLog::Handle);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(previous);
        Current() = nullptr;
    }
    QStringList lines;

private:
    static WarningLog*& Current()
    {
        static WarningLog* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg && Current()) {
            Current()->lines << message;
        }
    }
    QtMessageHandler previous = nullptr;
};

QString InUse(int port)
{
    return QStringLiteral("port %1 is being used, find another free port.").arg(port);
}

// A socket that answers as scripted per port. Like a real one, a socket that has
// been bound once refuses a second bind with an invalid-argument error.
struct FakeScript {
    std::map<int, int> bindErrors;
    std::map<int, int> listenErrors;
    int startUpError = 0;
    int createError = 0;
    int exclusiveError = 0;
    int socketsMade = 0;
    std::vector<int> bindCalls;
};

constexpr int kFakeInUse = 98;
constexpr int kFakeInvalid = 22;
constexpr int kFakeDenied = 13;

class FakeSocket : public PortSocket {
public:
    explicit FakeSocket(FakeScript* script) : script(script) {}
    int StartUp() override { return script->startUpError; }
    int Create() override
    {
        bound = false;
        open = script->createError == 0;
        return script->createError;
    }
    int SetExclusive() override { return script->exclusiveError; }
    int Bind(int port) override
    {
        script->bindCalls.push_back(port);
        if (!open || bound) {
            return kFakeInvalid;
        }
        auto it = script->bindErrors.find(port);
        if (it != script->bindErrors.end()) {
            return it->second;
        }
        bound = true;
        boundPort = port;
        return 0;
    }
    int Listen(int) override
    {
        auto it = script->listenErrors.find(boundPort);
        return it != script->listenErrors.end() ? it->second : 0;
    }
    void Close() override { open = bound = false; }
    bool IsAddressInUse(int error) const override { return error == kFakeInUse; }

private:
    FakeScript* script;
    bool open = false;
    bool bound = false;
    int boundPort = 0;
};

PortSocketFactory FakeFactory(FakeScript* script)
{
    return [script] {
        ++script->socketsMade;
        return std::make_unique<FakeSocket>(script);
    };
}

// Whether another front end could reserve the port now: it takes the port's
// lock the same way, from its own open of the file.
bool OtherFrontEndMayReserve(const QString& folder, int port)
{
    FileLock other;
    return other.TryLock(PortLockPath(folder, port), FileLock::Open::OwnLockFile) ==
           FileLock::Result::Locked;
}
}  // namespace

class TestPortReservation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void inUsePortsAreSkipped_data();
    void inUsePortsAreSkipped();
    void listenerAtAnotherAddressIsSkipped_data();
    void listenerAtAnotherAddressIsSkipped();
    void allHundredInUse();
    void chosenPortIsExclusiveUntilClosed();
    void childProcessDoesNotInheritThePort();
    void hostSocketRefusesPortsOutOfRange();

    void otherErrorStopsTheSearch_data();
    void otherErrorStopsTheSearch();
    void failedAttemptLeavesAFreshSocket_data();
    void failedAttemptLeavesAFreshSocket();
    void initFailures_data();
    void initFailures();
    void firstPortOfTheSearch_data();
    void firstPortOfTheSearch();

    void lockedPortIsSkipped_data();
    void lockedPortIsSkipped();
    void lockOutlivesTheSocketUntilReleased();
    void failedPortGivesUpItsLock_data();
    void failedPortGivesUpItsLock();
    void unusableLockFolderLeavesThePortToItsSocket_data();
    void unusableLockFolderLeavesThePortToItsSocket();

private:
    // Each test's own lock folder: what other runs leave never counts.
    std::unique_ptr<QTemporaryDir> locks;
};

void TestPortReservation::init()
{
    locks = std::make_unique<QTemporaryDir>();
    QVERIFY(locks->isValid());
}

void TestPortReservation::cleanup()
{
    CloseSocket();
    ReleasePortReservation();
    locks.reset();
}

void TestPortReservation::inUsePortsAreSkipped_data()
{
    QTest::addColumn<int>("taken");
    QTest::newRow("first free") << 0;
    QTest::newRow("one in use") << 1;
    QTest::newRow("two in use") << 2;
    QTest::newRow("seven in use") << 7;
}

void TestPortReservation::inUsePortsAreSkipped()
{
    QFETCH(int, taken);
    PortBlock block(taken + 3);
    QVERIFY(block.Start() > 0);
    block.ReleaseFrom(taken);
    const int start = block.Start();

    QCOMPARE(InitSocket(CreateHostPortSocket, locks->path()), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(start), start + taken);
    QStringList expected;
    for (int i = 0; i < taken; ++i) {
        expected << InUse(start + i);
    }
    QCOMPARE(log.lines, expected);
}

void TestPortReservation::listenerAtAnotherAddressIsSkipped_data()
{
    // Empty: the host has no such address.
    QTest::addColumn<QString>("address");
    // Qt makes a socket on "::" IPv6-only, one on "any" takes IPv4 too.
    QTest::newRow("IPv6-only on ::") << QStringLiteral("::");
    QTest::newRow("dual-stack on ::") << QStringLiteral("any");
    QTest::newRow("127.0.0.2") << QStringLiteral("127.0.0.2");
    QTest::newRow("another address of the host") << OtherHostAddress().toString();
}

void TestPortReservation::listenerAtAnotherAddressIsSkipped()
{
    // The port is some other program's: a client of another address of the
    // host, or of "localhost" over IPv6, would reach it instead of the engine.
    QFETCH(QString, address);
    if (address.isEmpty()) {
        QSKIP("no address of this host beside the loopback ones");
    }
    const QHostAddress host =
        address == QLatin1String("any") ? QHostAddress(QHostAddress::Any) : QHostAddress(address);
    PortBlock block(2);
    QVERIFY(block.Start() > 0);
    block.ReleaseFrom(0);
    const int start = block.Start();
    QTcpServer other;
    if (!other.listen(host, quint16(start))) {
        QSKIP(qPrintable(
            QStringLiteral("cannot listen on %1: %2").arg(address, other.errorString())));
    }

    QCOMPARE(InitSocket(CreateHostPortSocket, locks->path()), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(start), start + 1);
    QCOMPARE(log.lines, QStringList({InUse(start)}));
}

void TestPortReservation::allHundredInUse()
{
    PortBlock block(kPortSearchCount);
    QVERIFY(block.Start() > 0);
    QCOMPARE(InitSocket(CreateHostPortSocket, locks->path()), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(block.Start()), -1);
    QCOMPARE(log.lines.size(), kPortSearchCount);
    QCOMPARE(log.lines.first(), InUse(block.Start()));
    QCOMPARE(log.lines.last(), InUse(block.Start() + kPortSearchCount - 1));
}

void TestPortReservation::chosenPortIsExclusiveUntilClosed()
{
    // The port after it is free too.
    const int port = ReserveFreeHostPort(locks->path(), 2);
    QVERIFY(port > 0);

    // Qt's servers ask for address reuse; the held port must refuse them all the same.
    QVERIFY(!CanListen(QHostAddress::LocalHost, port));
    QVERIFY(!CanListen(QHostAddress::AnyIPv4, port));
    // Another instance's socket, made the same way, finds the port in use.
    std::unique_ptr<PortSocket> second = CreateHostPortSocket();
    QCOMPARE(second->Create(), 0);
    QCOMPARE(second->SetExclusive(), 0);
    QVERIFY(second->IsAddressInUse(second->Bind(port)));
    QCOMPARE(second->Bind(port + 1), 0);
    second->Close();

    CloseSocket();
    QVERIFY(CanListen(QHostAddress::LocalHost, port));
}

void TestPortReservation::childProcessDoesNotInheritThePort()
{
    // The engine is started while the socket is still open in this process; a
    // child that inherited it would keep the port bound after CloseSocket.
    const int port = ReserveFreeHostPort(locks->path());
    QVERIFY(port > 0);

    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(child.waitForStarted());
    CloseSocket();
    const bool free = CanListen(QHostAddress::LocalHost, port);
    child.kill();
    child.waitForFinished();
    QVERIFY(free);
}

void TestPortReservation::hostSocketRefusesPortsOutOfRange()
{
    std::unique_ptr<PortSocket> socket = CreateHostPortSocket();
    QCOMPARE(socket->Create(), 0);
    for (int port : {0, -1, 65536, 65536 + 8554}) {
        const int error = socket->Bind(port);
        QVERIFY2(error != 0 && !socket->IsAddressInUse(error), qPrintable(QString::number(port)));
    }
}

void TestPortReservation::otherErrorStopsTheSearch_data()
{
    QTest::addColumn<bool>("onListen");
    QTest::addColumn<QString>("message");
    QTest::newRow("bind") << false << QStringLiteral("Bind socket error, error code: 13");
    QTest::newRow("listen") << true << QStringLiteral("Listen on port error, error code: 13");
}

void TestPortReservation::otherErrorStopsTheSearch()
{
    QFETCH(bool, onListen);
    QFETCH(QString, message);
    FakeScript script;
    script.bindErrors[9000] = kFakeInUse;
    (onListen ? script.listenErrors : script.bindErrors)[9001] = kFakeDenied;
    QCOMPARE(InitSocket(FakeFactory(&script), locks->path()), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(9000), -1);
    QCOMPARE(script.bindCalls, std::vector<int>({9000, 9001}));  // 9002 on are never tried
    QCOMPARE(log.lines, QStringList({InUse(9000), message}));
    QCOMPARE(BindPort(9000), -1);
    QCOMPARE(BindPort(9001), kFakeDenied);
}

void TestPortReservation::failedAttemptLeavesAFreshSocket_data()
{
    QTest::addColumn<bool>("onListen");
    QTest::newRow("listen in use") << true;
    QTest::newRow("bind in use") << false;
}

void TestPortReservation::failedAttemptLeavesAFreshSocket()
{
    // A listen that fails leaves the socket bound to the first port; only a new
    // socket can try the next one.
    QFETCH(bool, onListen);
    FakeScript script;
    (onListen ? script.listenErrors : script.bindErrors)[7000] = kFakeInUse;
    (onListen ? script.listenErrors : script.bindErrors)[7001] = kFakeInUse;
    QCOMPARE(InitSocket(FakeFactory(&script), locks->path()), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(7000), 7002);
    QCOMPARE(log.lines, QStringList({InUse(7000), InUse(7001)}));
}

void TestPortReservation::initFailures_data()
{
    QTest::addColumn<int>("startUp");
    QTest::addColumn<int>("create");
    QTest::addColumn<int>("exclusive");
    QTest::addColumn<QString>("message");
    QTest::newRow("start-up") << 10091 << 0 << 0 << "Init socket error, error code: 10091";
    QTest::newRow("create") << 0 << 24 << 0 << "Create socket error, error code: 24";
    QTest::newRow("option") << 0 << 0 << 92 << "Set socket opt error, error code: 92";
}

void TestPortReservation::initFailures()
{
    QFETCH(int, startUp);
    QFETCH(int, create);
    QFETCH(int, exclusive);
    QFETCH(QString, message);
    FakeScript script;
    script.startUpError = startUp;
    script.createError = create;
    script.exclusiveError = exclusive;
    WarningLog log;
    QCOMPARE(InitSocket(FakeFactory(&script), locks->path()), -1);
    QCOMPARE(log.lines, QStringList({message}));
}

void TestPortReservation::firstPortOfTheSearch_data()
{
    QTest::addColumn<QByteArray>("value");  // null: the variable is unset
    QTest::addColumn<int>("first");
    QTest::newRow("unset") << QByteArray() << 8554;
    QTest::newRow("a port") << QByteArray("30000") << 30000;
    QTest::newRow("not a number") << QByteArray("85x4") << 8554;
    QTest::newRow("privileged") << QByteArray("80") << 8554;
    QTest::newRow("range would pass 65535") << QByteArray("65500") << 8554;
    QTest::newRow("last that fits") << QByteArray("65435") << 65435;
}

void TestPortReservation::firstPortOfTheSearch()
{
    QFETCH(QByteArray, value);
    QFETCH(int, first);
    if (value.isNull()) {
        qunsetenv(kStartPortEnv);
    } else {
        qputenv(kStartPortEnv, value);
    }
    QCOMPARE(GetFirstGrpcPort(), first);
    qunsetenv(kStartPortEnv);
}

void TestPortReservation::lockedPortIsSkipped_data()
{
    // Offsets from the first port: the ports other front ends have reserved,
    // and the one this search must choose.
    QTest::addColumn<QList<int>>("locked");
    QTest::addColumn<int>("chosen");
    QTest::newRow("first reserved") << QList<int>{0} << 1;
    QTest::newRow("two reserved") << QList<int>{0, 1} << 2;
    QTest::newRow("only a later one reserved") << QList<int>{1} << 0;
}

void TestPortReservation::lockedPortIsSkipped()
{
    // Another front end's engine may not listen yet: its port is free to a
    // socket, and must be skipped all the same, without a bind.
    QFETCH(QList<int>, locked);
    QFETCH(int, chosen);
    constexpr int kFirst = 9000;
    std::vector<std::unique_ptr<FileLock>> others;
    QStringList expected;
    for (int offset : locked) {
        others.push_back(std::make_unique<FileLock>());
        QCOMPARE(others.back()->TryLock(PortLockPath(locks->path(), kFirst + offset),
                                        FileLock::Open::OwnLockFile),
                 FileLock::Result::Locked);
        if (offset < chosen) {
            expected << InUse(kFirst + offset);
        }
    }
    FakeScript script;
    QCOMPARE(InitSocket(FakeFactory(&script), locks->path()), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(kFirst), kFirst + chosen);
    QCOMPARE(log.lines, expected);
    QCOMPARE(script.bindCalls, std::vector<int>({kFirst + chosen}));
    QVERIFY(!OtherFrontEndMayReserve(locks->path(), kFirst + chosen));
}

void TestPortReservation::lockOutlivesTheSocketUntilReleased()
{
    const int port = ReserveFreeHostPort(locks->path());
    QVERIFY(port > 0);
    QVERIFY(!OtherFrontEndMayReserve(locks->path(), port));

    // The engine is being started: the port is free for it to bind, and still
    // reserved against other front ends.
    CloseSocket();
    QVERIFY(CanListen(QHostAddress::LocalHost, port));
    QVERIFY(!OtherFrontEndMayReserve(locks->path(), port));

    ReleasePortReservation();
    QVERIFY(OtherFrontEndMayReserve(locks->path(), port));
}

void TestPortReservation::failedPortGivesUpItsLock_data()
{
    QTest::addColumn<bool>("onListen");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("chosen");
    QTest::newRow("bind in use") << false << kFakeInUse << 7001;
    QTest::newRow("listen in use") << true << kFakeInUse << 7001;
    QTest::newRow("bind denied") << false << kFakeDenied << -1;
}

void TestPortReservation::failedPortGivesUpItsLock()
{
    QFETCH(bool, onListen);
    QFETCH(int, error);
    QFETCH(int, chosen);
    FakeScript script;
    (onListen ? script.listenErrors : script.bindErrors)[7000] = error;
    QCOMPARE(InitSocket(FakeFactory(&script), locks->path()), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(7000), chosen);
    QVERIFY(OtherFrontEndMayReserve(locks->path(), 7000));
    if (chosen > 0) {
        QVERIFY(!OtherFrontEndMayReserve(locks->path(), chosen));
    }
}

void TestPortReservation::unusableLockFolderLeavesThePortToItsSocket_data()
{
    QTest::addColumn<QString>("folder");  // inside the test's lock folder
    QTest::addColumn<bool>("plantLink");
    QTest::newRow("folder missing") << QStringLiteral("missing") << false;
    QTest::newRow("a link under the lock's name") << QString() << true;
}

void TestPortReservation::unusableLockFolderLeavesThePortToItsSocket()
{
    QFETCH(QString, folder);
    QFETCH(bool, plantLink);
    const QString lockFolder = folder.isEmpty() ? locks->path() : locks->filePath(folder);
    const QString target = locks->filePath("target");
    if (plantLink) {
        QVERIFY(QFile::link(target, PortLockPath(lockFolder, 9000)));
    }
    FakeScript script;
    QCOMPARE(InitSocket(FakeFactory(&script), lockFolder), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(9000), 9000);
    QCOMPARE(log.lines.size(), 1);
    QVERIFY2(log.lines.first().startsWith("cannot lock the reservation of port 9000 in "),
             qPrintable(log.lines.first()));
    // The link is not followed.
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_GUILESS_MAIN(TestPortReservation)
#include "tst_portreservation.moc"
