// BatteryModule against the stand-in engine: the record each request puts on
// the wire, the gate and the level limits, and charging pulses arriving in
// the order they were made.
#include <QTest>

#include <climits>

#include "engine/BatteryModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"

using TestSupport::Json;
using TestSupport::LogCapture;
using TestSupport::Text;

// Registers Status with Qt's type system, which the QTest data table relies on to hold the status
// column and hand it back through QFETCH.
Q_DECLARE_METATYPE(Status)

class TestBatteryModule : public QObject {
    Q_OBJECT

private slots:
    // When this check fails QTest runs none of the test functions, so an engine that did not come
    // up shows as one failure and not as a string of timeouts.
    void initTestCase() { QVERIFY(engine_.IsReady()); }
    // QTest calls this before each data row, not just before each function. Both members are
    // shared by the whole run: refuses() closes the gate in some rows, and its zero-call check
    // holds only if calls from earlier rows are forgotten.
    void init()
    {
        capabilities_.SetBatteryCapable(true);
        engine_.Clear();
    }

    // The levels include both accepted ends, 0 and 100. The charger field follows the status:
    // Charging gives charger 1 with status 1, Discharging gives charger 0 with status 2, while the
    // remaining fields keep one value throughout.
    void sendsTheRecord_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("charging at the low limit")
            << Status::Charging << 0
            << QByteArray(
                   R"({"hasBattery":true,"isPresent":true,"charger":1,"chargeLevel":0,"health":0,"status":1})");
        QTest::newRow("charging at the high limit")
            << Status::Charging << 100
            << QByteArray(
                   R"({"hasBattery":true,"isPresent":true,"charger":1,"chargeLevel":100,"health":0,"status":1})");
        QTest::newRow("discharging")
            << Status::Discharging << 37
            << QByteArray(
                   R"({"hasBattery":true,"isPresent":true,"charger":0,"chargeLevel":37,"health":0,"status":2})");
        QTest::newRow("discharging empty")
            << Status::Discharging << 0
            << QByteArray(
                   R"({"hasBattery":true,"isPresent":true,"charger":0,"chargeLevel":0,"health":0,"status":2})");
    }
    void sendsTheRecord()
    {
        QFETCH(Status, status);
        QFETCH(int, level);
        QFETCH(QByteArray, request);
        // Captures from before the module exists, so a message from its constructor would also
        // break the empty-log check below.
        LogCapture log;
        BatteryModule module(engine_.Client(), &capabilities_);
        module.PublishBatteryState(status, level);
        // Publishing only queues the request, so the recorded calls can be read only once the
        // engine has seen one.
        QVERIFY(engine_.WaitForCalls("setBattery", 1));
        const QList<QJsonObject> requests = engine_.Requests("setBattery");
        QCOMPARE(requests.size(), 1);
        // The expected bytes are parsed before the comparison, so key order and spacing in the
        // table's literal do not matter.
        QCOMPARE(Text(requests.first()), Text(Json(request.constData())));
        module.Stop();
        QVERIFY2(log.IsEmpty(), qPrintable(log.Dump()));  // success logs nothing
    }

    // Each refused request is followed by an accepted one on the same module:
    // the queue keeps order, so had the refused one been sent it would show first.
    void refuses_data()
    {
        // Status travels as an int so that rows can hold values outside the enum, and the message
        // type as an int so that -1 can stand for "logs nothing".
        QTest::addColumn<bool>("capable");
        QTest::addColumn<bool>("withCapabilities");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("below the range")
            << true << true << 2 << -1 << int(QtWarningMsg) << "invalid level -1";
        QTest::newRow("above the range")
            << true << true << 1 << 101 << int(QtWarningMsg) << "invalid level 101";
        QTest::newRow("far below") << true << true << 2 << INT_MIN << int(QtWarningMsg)
                                   << QString("invalid level %1").arg(INT_MIN);
        QTest::newRow("far above") << true << true << 2 << INT_MAX << int(QtWarningMsg)
                                   << QString("invalid level %1").arg(INT_MAX);
        // The level of 50 is valid, so only the status can cause the refusal. The values 3 and 0
        // sit on either side of the accepted 1 and 2, and both are dropped without a message.
        QTest::newRow("unknown status") << true << true << 3 << 50 << -1 << QString();
        QTest::newRow("status zero") << true << true << 0 << 50 << -1 << QString();
        QTest::newRow("guest not started")
            << false << true << 2 << 50 << int(QtInfoMsg) << "please wait for connect";
        // Both the gate and the level are wrong here. Expecting the gate's message fixes the order
        // of the checks: the gate comes first, and level 150 is not reported.
        QTest::newRow("guest not started, bad level")
            << false << true << 2 << 150 << int(QtInfoMsg) << "please wait for connect";
        QTest::newRow("no capability object") << false << false << 2 << 50 << -1 << QString();
    }
    void refuses()
    {
        QFETCH(bool, capable);
        QFETCH(bool, withCapabilities);
        QFETCH(int, status);
        QFETCH(int, level);
        QFETCH(int, type);
        QFETCH(QString, message);
        capabilities_.SetBatteryCapable(capable);
        LogCapture log;
        BatteryModule module(engine_.Client(), withCapabilities ? &capabilities_ : nullptr);
        module.PublishBatteryState(static_cast<Status>(status), level);
        // Read before Stop(), so the refusal has to be logged within the publishing call itself.
        // Comparing the total as well as the message catches a second, unexpected line.
        QCOMPARE(log.Lines().size(), type < 0 ? 0 : 1);
        if (type >= 0) {
            QCOMPARE(log.Count(static_cast<QtMsgType>(type), message), 1);
        }
        // Stop() drains the queue, so a request accepted by mistake would have reached the engine
        // before the count is taken.
        module.Stop();
        QCOMPARE(engine_.CallCount(), 0);

        capabilities_.SetBatteryCapable(true);
        // A second module is needed because the first is stopped and sends nothing more. Level 64
        // appears in no row, so finding it in the first recorded request proves that nothing went
        // ahead of it.
        BatteryModule marker(engine_.Client(), &capabilities_);
        marker.PublishBatteryState(Status::Charging, 64);
        QVERIFY(engine_.WaitForCalls("setBattery", 1));
        QCOMPARE(engine_.Requests("setBattery").first().value("chargeLevel").toInt(), 64);
        QCOMPARE(engine_.CallCount(), 1);
    }

    // The guest-status watcher replays the charging state as quick pulses;
    // with a slow engine each pulse must still land in the order made.
    void pulsesArriveInOrder()
    {
        // Slowing each call makes the pulses pile up behind one another, which is when a wrong
        // order could show.
        engine_.Service().SetCallDelay("setBattery", 5);
        BatteryModule module(engine_.Client(), &capabilities_);
        constexpr int kPulses = 40;
        for (int i = 0; i < kPulses; ++i) {
            module.PublishBatteryState(i % 2 ? Status::Discharging : Status::Charging, i);
        }
        QVERIFY(engine_.WaitForCalls("setBattery", kPulses));
        engine_.Service().SetCallDelay("setBattery", -1);
        const QList<QJsonObject> requests = engine_.Requests("setBattery");
        QCOMPARE(requests.size(), kPulses);
        for (int i = 0; i < kPulses; ++i) {
            // The level doubles as a sequence number: request 7 must carry level 7 and, being odd,
            // status 2; request 8 carries level 8 and status 1.
            QCOMPARE(requests.at(i).value("chargeLevel").toInt(), i);
            QCOMPARE(requests.at(i).value("status").toInt(), i % 2 ? 2 : 1);
        }
    }

    // Stop sends what was asked before it and nothing after it.
    void shutdownDrainsThenRefuses()
    {
        engine_.Service().SetCallDelay("setBattery", 20);
        BatteryModule module(engine_.Client(), &capabilities_);
        for (int i = 1; i <= 5; ++i) {
            module.PublishBatteryState(Status::Charging, i);
        }
        module.Stop();
        engine_.Service().SetCallDelay("setBattery", -1);
        // There is no WaitForCalls here on purpose: the count is right only if Stop() itself
        // blocks until all five delayed requests have gone out.
        QCOMPARE(engine_.Requests("setBattery").size(), 5);
        module.PublishBatteryState(Status::Charging, 99);
        // This is a second Stop() on the same module, so stopping has to be repeatable.
        module.Stop();
        QCOMPARE(engine_.Requests("setBattery").size(), 5);
    }

private:
    // Tests hand pointers to these two members to modules that are local variables, so each module
    // is gone before what it points to.
    TestSupport::ModuleEngine engine_;
    VirtualDeviceCapabilities capabilities_;
};

QTEST_GUILESS_MAIN(TestBatteryModule)
#include "tst_batterymodule.moc"
