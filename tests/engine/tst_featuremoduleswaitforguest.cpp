// The composition root's six feature modules: created with the capability
// object and no parent (they live until the process ends), they stay refused
// until the guest has started and then reach the engine.
#include <QTest>

#include "app/SignalStation.h"
#include "engine/BatteryModule.h"
#include "engine/BugReportModule.h"
#include "engine/GpsModule.h"
#include "engine/NetworkModule.h"
#include "engine/RemoteControlModule.h"
#include "engine/VirtualSensorModule.h"
#include "tests/support/FeatureModules.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramWindow.h"
#include "window/EmulatorUiController.h"

using TestSupport::LogCapture;

class TestFeatureModulesWaitForGuest : public QObject {
    Q_OBJECT

private slots:
    void modulesFollowTheGuestStart()
    {
        TestSupport::ModuleEngine engine;
        // The controller hands its modules the process-wide client.
        QVERIFY(engine.ServeProcessWideClient());
        EmulatorUiController* ui = TestSupport::ProgramUi();
        for (QObject* module : TestSupport::FeatureModules(ui)) {
            QVERIFY(module);
            QCOMPARE(module->parent(), nullptr);
        }

        LogCapture log;
        ui->GetBatteryModule()->PublishBatteryState(Status::Charging, 80);
        ui->GetGpsModule()->PublishLatitude(10);
        ui->GetRemoteControlModule()->PublishButtonEvent("Home", true);
        ui->GetNetworkModule()->PublishNetworkState(NetworkStateClient{6, 4});
        ui->GetBugReportModule()->UpdateScreenshot();
        QCOMPARE(log.Count(QtInfoMsg, "please wait for connect"), 3);

        emit SignalStation::GetInstance()->OsStartIsOk();
        ui->GetBatteryModule()->PublishBatteryState(Status::Charging, 81);
        ui->GetGpsModule()->PublishLatitude(11);
        ui->GetRemoteControlModule()->PublishButtonEvent("Home", false);
        ui->GetNetworkModule()->PublishNetworkState(NetworkStateClient{6, 3});
        ui->GetVirtualSensorModule()->PublishLight(5);
        QVERIFY(engine.WaitForCalls("setBattery", 1));
        QVERIFY(engine.WaitForCalls("setGps", 1));
        QVERIFY(engine.WaitForCalls("sendKey", 1));
        QVERIFY(engine.WaitForCalls("setNetwork", 1));
        QVERIFY(engine.WaitForCalls("setSensor", 1));
        // The battery panel replays the stored level on the same signal, first.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> sent = engine.Requests("setBattery");
                return !sent.isEmpty() && sent.last().value("chargeLevel").toInt() == 81;
            },
            TestSupport::kComesWithinMs));
        QCOMPARE(engine.Requests("setGps").first().value("latitude").toDouble(), 11.0);
        QCOMPARE(engine.Requests("sendKey").first().value("eventType").toInt(), 1);
        QCOMPARE(engine.Requests("setNetwork").first().value("strength").toInt(), 3);

        // What the lead calls at exit: each stops its queue and may be called again.
        ui->GetBatteryModule()->Stop();
        ui->GetGpsModule()->Stop();
        ui->GetBugReportModule()->Stop();
        ui->GetNetworkModule()->Stop();
        ui->GetVirtualSensorModule()->Stop();
        ui->GetRemoteControlModule()->Stop();
    }
};

QTEST_MAIN(TestFeatureModulesWaitForGuest)
#include "tst_featuremoduleswaitforguest.moc"
