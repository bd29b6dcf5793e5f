// The composition root switches on every capability but the snapshot one when
// the guest reports it has started, and nothing before.
#include <QtTest>

#include "app/SignalStation.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "window/EmulatorUiController.h"

class TestEmulatorUiController : public QObject {
    Q_OBJECT

private slots:
    void flagsFollowTheGuestStart()
    {
        const QStringList names = {
            "action-rotate-left", "action-rotate-right", "action-battery", "action-gps",
            "action-network", "action-remotecontrol", "action-sound-up", "action-sound-down",
            "action-power", "action-back", "action-home", "action-overview", "action-bug-report",
            "action-screenshot", "action-virtualsensor", "action-record", "action-pushbutton",
            "action-zoom"};
        VirtualDeviceCapabilities* caps = EmulatorUiController::GetInstance()->GetCapabilities();
        QVERIFY(caps);
        QCOMPARE(caps->parent(), EmulatorUiController::GetInstance());
        for (const QString& name : names) {
            QVERIFY2(!caps->IsCapable(name), qPrintable(name));
        }
        emit SignalStation::GetInstance()->OsStartIsOk();
        for (const QString& name : names) {
            QVERIFY2(caps->IsCapable(name), qPrintable(name));
        }
        QVERIFY(!caps->IsCapable("action-snapshot"));
        QVERIFY(!caps->IsSnapshotCapable());
    }
};

QTEST_MAIN(TestEmulatorUiController)
#include "tst_emulatoruicontroller.moc"
