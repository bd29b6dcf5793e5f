// NetworkModule against the stand-in engine: the record on the wire, the
// outcome in the log, and the silent gate.
#include <QTest>

#include "engine/NetworkModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"

using TestSupport::LogCapture;

namespace {
const QString kOk = QStringLiteral("Network data set OK.");
const QString kFailed =
    QStringLiteral("Set Network data Failed, please check your grpc connection ...");
}  // namespace

// One engine and one capabilities object serve all the tests, while each test builds its own log
// capture and module. The exact request counts therefore depend on the reset in init().
class TestNetworkModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(engine_.IsReady()); }
    // Qt Test runs this before each test function and each data row, so a row that left the gate
    // off or requests recorded cannot affect the next.
    void init()
    {
        capabilities_.SetNetworkCapable(true);
        engine_.Clear();
    }

    void sendsTheStateUnchanged_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("strength");
        QTest::newRow("GSM, none") << 0 << 0;
        QTest::newRow("LTE, good") << 6 << 3;
        QTest::newRow("5G, great") << 8 << 4;
        QTest::newRow("UMTS, poor") << 4 << 1;
    }
    void sendsTheStateUnchanged()
    {
        QFETCH(int, type);
        QFETCH(int, strength);
        // Declared before the module so that it is already capturing when the module publishes and
        // is destroyed after it.
        LogCapture log;
        NetworkModule module(engine_.Client(), &capabilities_);
        module.PublishNetworkState(NetworkStateClient{type, strength});
        // The success line is awaited first because the outcome arrives asynchronously; the
        // recorded requests are read only after it.
        QVERIFY(log.WaitFor(QtInfoMsg, kOk));
        const QList<QJsonObject> requests = engine_.Requests("setNetwork");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first(), (QJsonObject{{"type", type}, {"strength", strength}}));
        QCOMPARE(log.Lines().size(), 1);
    }

    void failureIsLogged()
    {
        engine_.Service().SetCallFault("setNetwork", 14);
        LogCapture log;
        NetworkModule module(engine_.Client(), &capabilities_);
        module.PublishNetworkState(NetworkStateClient{6, 3});
        QVERIFY(log.WaitFor(QtWarningMsg, kFailed));
        // The engine is shared, so the fault is lifted before the next test uses it.
        engine_.Service().SetCallFault("setNetwork", 0);
        QCOMPARE(log.Count(QtInfoMsg, kOk), 0);
    }

    // Refused silently; the accepted request after it is the only one sent.
    void gateOffSendsAndLogsNothing_data()
    {
        QTest::addColumn<bool>("withCapabilities");
        QTest::newRow("guest not started") << true;
        QTest::newRow("no capability object") << false;
    }
    void gateOffSendsAndLogsNothing()
    {
        QFETCH(bool, withCapabilities);
        capabilities_.SetNetworkCapable(false);
        // The checks below the inner block do not wait, so they rely on the publish being finished
        // once the module is destroyed.
        LogCapture log;
        {
            NetworkModule module(engine_.Client(), withCapabilities ? &capabilities_ : nullptr);
            module.PublishNetworkState(NetworkStateClient{6, 3});
            // Switched on after construction, so the module has to consult the gate at each
            // publish. With capabilities, {6, 3} is dropped and {2, 1} goes out; with a null
            // pointer both are dropped, giving 0 requests and 0 log lines.
            capabilities_.SetNetworkCapable(true);
            module.PublishNetworkState(NetworkStateClient{2, 1});
        }
        const QList<QJsonObject> requests = engine_.Requests("setNetwork");
        QCOMPARE(requests.size(), withCapabilities ? 1 : 0);
        if (withCapabilities) {
            QCOMPARE(requests.first(), (QJsonObject{{"type", 2}, {"strength", 1}}));
        }
        QCOMPARE(log.Lines().size(), withCapabilities ? 1 : 0);
    }

private:
    TestSupport::ModuleEngine engine_;
    VirtualDeviceCapabilities capabilities_;
};

QTEST_GUILESS_MAIN(TestNetworkModule)
#include "tst_networkmodule.moc"
