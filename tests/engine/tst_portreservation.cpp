// Reservation of the engine's port: in-use ports are skipped, any other error
// ends the search, a failed attempt never poisons the next one, and the chosen
// port is held exclusively until it is released.
#include <QHostAddress>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

#include "engine/PortReservation.h"

namespace {
// Ports below the kernel's ephemeral range, so that outgoing connections of
// parallel tests do not take them behind our back.
constexpr int kBlockFloor = 20000;
constexpr int kBlockCeiling = 30000;

// Holds count consecutive loopback ports from a start it finds free.
class PortBlock {
public:
    explicit PortBlock(int count)
    {
        for (int attempt = 0; attempt < 50 && start_ < 0; ++attempt) {
            const int start =
                kBlockFloor +
                int(QRandomGenerator::global()->bounded(kBlockCeiling - kBlockFloor - count));
            servers_.clear();
            bool all = true;
            for (int port = start; port < start + count && all; ++port) {
                auto server = std::make_unique<QTcpServer>();
                all = server->listen(QHostAddress::LocalHost, quint16(port));
                servers_.push_back(std::move(server));
            }
            if (all) {
                start_ = start;
            }
        }
    }
    int Start() const { return start_; }
    // Lets go of every port from index on.
    void ReleaseFrom(int index)
    {
        while (int(servers_.size()) > index) {
            servers_.pop_back();
        }
    }

private:
    int start_ = -1;
    std::vector<std::unique_ptr<QTcpServer>> servers_;
};

bool CanListen(const QHostAddress& address, int port)
{
    QTcpServer server;
    return server.listen(address, quint16(port));
}

// Collects the warnings of the code under test.
class WarningLog {
public:
    WarningLog()
    {
        Current() = this;
        previous_ = qInstallMessageHandler(&WarningLog::Handle);
    }
    ~WarningLog()
    {
        qInstallMessageHandler(previous_);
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
    QtMessageHandler previous_ = nullptr;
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
    explicit FakeSocket(FakeScript* script) : script_(script) {}
    int StartUp() override { return script_->startUpError; }
    int Create() override
    {
        bound_ = false;
        open_ = script_->createError == 0;
        return script_->createError;
    }
    int SetExclusive() override { return script_->exclusiveError; }
    int Bind(int port) override
    {
        script_->bindCalls.push_back(port);
        if (!open_ || bound_) {
            return kFakeInvalid;
        }
        auto it = script_->bindErrors.find(port);
        if (it != script_->bindErrors.end()) {
            return it->second;
        }
        bound_ = true;
        port_ = port;
        return 0;
    }
    int Listen(int) override
    {
        auto it = script_->listenErrors.find(port_);
        return it != script_->listenErrors.end() ? it->second : 0;
    }
    void Close() override { open_ = bound_ = false; }
    bool IsAddressInUse(int error) const override { return error == kFakeInUse; }

private:
    FakeScript* script_;
    bool open_ = false;
    bool bound_ = false;
    int port_ = 0;
};
}  // namespace

class TestPortReservation : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void inUsePortsAreSkipped_data();
    void inUsePortsAreSkipped();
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
};

void TestPortReservation::cleanup()
{
    CloseSocket();
    SetPortSocketFactory(PortSocketFactory());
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

    QCOMPARE(InitSocket(), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(start), start + taken);
    QStringList expected;
    for (int i = 0; i < taken; ++i) {
        expected << InUse(start + i);
    }
    QCOMPARE(log.lines, expected);
}

void TestPortReservation::allHundredInUse()
{
    PortBlock block(kPortSearchCount);
    QVERIFY(block.Start() > 0);
    QCOMPARE(InitSocket(), 0);
    WarningLog log;
    QCOMPARE(FindFreePort(block.Start()), -1);
    QCOMPARE(log.lines.size(), kPortSearchCount);
    QCOMPARE(log.lines.first(), InUse(block.Start()));
    QCOMPARE(log.lines.last(), InUse(block.Start() + kPortSearchCount - 1));
}

void TestPortReservation::chosenPortIsExclusiveUntilClosed()
{
    PortBlock block(2);
    QVERIFY(block.Start() > 0);
    block.ReleaseFrom(0);
    QCOMPARE(InitSocket(), 0);
    const int port = FindFreePort(block.Start());
    QCOMPARE(port, block.Start());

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
    PortBlock block(1);
    QVERIFY(block.Start() > 0);
    block.ReleaseFrom(0);
    QCOMPARE(InitSocket(), 0);
    const int port = FindFreePort(block.Start());
    QCOMPARE(port, block.Start());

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
    SetPortSocketFactory([&script] {
        ++script.socketsMade;
        return std::make_unique<FakeSocket>(&script);
    });
    QCOMPARE(InitSocket(), 0);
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
    SetPortSocketFactory([&script] {
        ++script.socketsMade;
        return std::make_unique<FakeSocket>(&script);
    });
    QCOMPARE(InitSocket(), 0);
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
    SetPortSocketFactory([&script] { return std::make_unique<FakeSocket>(&script); });
    WarningLog log;
    QCOMPARE(InitSocket(), -1);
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

QTEST_GUILESS_MAIN(TestPortReservation)
#include "tst_portreservation.moc"
