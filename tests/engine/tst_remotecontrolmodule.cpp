// RemoteControlModule against the stand-in engine: the key record on the
// wire, the gate, and presses and releases arriving strictly in turn.
#include <QTest>

#include "engine/RemoteControlModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"

using TestSupport::LogCapture;

// Each case builds its own RemoteControlModule on the client of one shared engine, publishes
// button events and compares the sendKey requests the engine recorded. The engine and the
// capability gate outlive the modules, so init() resets both before each case and each data row.
// PublishButtonEvent returns false whether or not a key goes out, so the recorded requests and the
// log are what tell sending from refusing.
class TestRemoteControlModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(engine_.IsReady()); }
    void init()
    {
        // The null-capability row of gateOffSendsNothing ends with the gate closed; without this
        // the next case would send nothing.
        capabilities_.SetRemoteControlCapable(true);
        engine_.Clear();
    }

    void sendsTheKey_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<int>("eventType");
        QTest::newRow("press") << QByteArray("DpadUp") << true << 0;
        QTest::newRow("release") << QByteArray("DpadUp") << false << 1;
        // The last two bytes are one UTF-8 character: five bytes go in and four characters must
        // come out in the JSON.
        QTest::newRow("non-ASCII name") << QByteArray("Men\xc3\xbc") << true << 0;
        // An empty name is not dropped; it goes out with an empty key string.
        QTest::newRow("empty name") << QByteArray() << false << 1;
    }
    void sendsTheKey()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, pressed);
        QFETCH(int, eventType);
        RemoteControlModule module(engine_.Client(), &capabilities_);
        QCOMPARE(module.PublishButtonEvent(key.toStdString(), pressed), false);
        // PublishButtonEvent may return before the request has reached the engine, so the record
        // is read only after this wait.
        QVERIFY(engine_.WaitForCalls("sendKey", 1));
        const QList<QJsonObject> requests = engine_.Requests("sendKey");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first(), (QJsonObject{{"codeType", 1},
                                                {"eventType", eventType},
                                                {"keyCode", 0},
                                                {"key", QString::fromUtf8(key)},
                                                {"text", ""}}));
    }

    void gateOffSendsNothing_data()
    {
        QTest::addColumn<bool>("withCapabilities");
        QTest::newRow("guest not started") << true;
        QTest::newRow("no capability object") << false;
    }
    void gateOffSendsNothing()
    {
        QFETCH(bool, withCapabilities);
        capabilities_.SetRemoteControlCapable(false);
        LogCapture log;
        // A null capability pointer has to count as a closed gate.
        RemoteControlModule module(engine_.Client(), withCapabilities ? &capabilities_ : nullptr);
        QCOMPARE(module.PublishButtonEvent("Power", true), false);
        QCOMPARE(module.PublishButtonEvent("Power", false), false);
        // The press and the release are refused separately, one line each; the total below shows
        // that nothing else was logged.
        QCOMPARE(log.Count(QtInfoMsg, "please wait for connect"), 2);
        QCOMPARE(log.Lines().size(), 2);
        if (withCapabilities) {
            capabilities_.SetRemoteControlCapable(true);
            // The same module must send once the gate opens, so the gate is consulted at each
            // publish and not just at construction.
            module.PublishButtonEvent("Marker", true);
        }
        // Stop lets pending sends finish first. Without it, a Power key still on its way could be
        // missed and the count would prove nothing.
        module.Stop();
        const QList<QJsonObject> requests = engine_.Requests("sendKey");
        QCOMPARE(requests.size(), withCapabilities ? 1 : 0);
        if (withCapabilities) {
            QCOMPARE(requests.first().value("key").toString(), QString("Marker"));
        }
    }

    // A release that overtook its press would leave the key held in the guest.
    void pressAndReleaseArriveInTurn()
    {
        constexpr int kPairs = 200;
        RemoteControlModule module(engine_.Client(), &capabilities_);
        for (int i = 0; i < kPairs; ++i) {
            const std::string key = "Key" + std::to_string(i % 7);
            module.PublishButtonEvent(key, true);
            module.PublishButtonEvent(key, false);
        }
        QVERIFY(engine_.WaitForCalls("sendKey", 2 * kPairs));
        const QList<QJsonObject> requests = engine_.Requests("sendKey");
        QCOMPARE(requests.size(), 2 * kPairs);
        for (int i = 0; i < 2 * kPairs; ++i) {
            // Request i belongs to pair i / 2, and an odd i is the release. For i = 17 that is
            // pair 8, so the key is Key1 (8 % 7) and eventType is 1.
            const QString key = QStringLiteral("Key%1").arg((i / 2) % 7);
            QVERIFY2(requests.at(i).value("eventType").toInt() == i % 2 &&
                         requests.at(i).value("key").toString() == key,
                     qPrintable(QStringLiteral("call %1: %2")
                                    .arg(i)
                                    .arg(QString::fromUtf8(TestSupport::Text(requests.at(i))))));
        }
    }

private:
    TestSupport::ModuleEngine engine_;
    VirtualDeviceCapabilities capabilities_;
};

QTEST_GUILESS_MAIN(TestRemoteControlModule)
#include "tst_remotecontrolmodule.moc"
