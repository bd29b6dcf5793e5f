// The guest-status watcher after a quick boot, end to end with the stand-in
// engine and connector: the charging pulses in order and spacing (one more
// when the stored state is charging), the window record with the stored
// handle handed back to the engine no sooner than 7 s after the awake answer, and the
// launcher reload, which force-stops the focused package only when the
// focused window's text names one.
#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include "engine/BootSnapshotFlag.h"
#include "engine/NoSleepThread.h"
#include "panels/WidgetBattery.h"
#include "tests/support/FeatureDevice.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"

using Device = TestSupport::FeatureDevice;

namespace {
constexpr int kWindowId = 8765;
const QString kLauncher = NoSleepThread::kLauncherPackage;
}  // namespace

class TestNoSleepThreadQuickBoot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        QVERIFY(device_.Connect());
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
        BootSnapshotFlag::GetInstance()->Set(true);
    }

    void chargingStateFromSettings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("charging");
        QTest::newRow("charging") << QVariant("Charging") << true;
        QTest::newRow("discharging") << QVariant("Discharging") << false;
        QTest::newRow("another case") << QVariant("charging") << false;
        QTest::newRow("garbage") << QVariant("Charging!") << false;
    }
    void chargingStateFromSettings()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, charging);
        QVERIFY(device_.Ui()->SetValue("/Battery/charge.state", stored));
        QCOMPARE(WidgetBattery::GetChargingFromSettings(), charging);
    }

    void followUp_data()
    {
        QTest::addColumn<QString>("chargeState");
        QTest::addColumn<QString>("focusedPackage");
        QTest::addColumn<QStringList>("reload");
        const QStringList rest{"am force-stop com.android.settings", "am force-stop " + kLauncher,
                               "am start " + kLauncher + "/.hublo.HubloLauncher"};
        // The title is the guest's text: a command in it must never run.
        QTest::newRow("charging, a crafted window title") << "Charging"
                                                          << "x; reboot" << rest;
        QTest::newRow("discharging, an app in front")
            << "Discharging"
            << "com.example.notes" << QStringList{"am force-stop com.example.notes"} + rest;
        QTest::newRow("charging, the launcher in front") << "Charging" << kLauncher << rest;
    }
    void followUp()
    {
        QFETCH(QString, chargeState);
        QFETCH(QString, focusedPackage);
        QFETCH(QStringList, reload);
        const bool charging = chargeState == "Charging";
        UiConfig* ui = device_.Ui();
        QVERIFY(ui->SetChargeState(chargeState));
        QVERIFY(ui->SetWindowId(kWindowId));
        QVERIFY(ui->SetScreenWidth(1075));
        QVERIFY(ui->SetScreenHeight(2335));
        QVERIFY(ui->SetRotation(90));
        QVERIFY(device_.Guest().Update([&](QJsonObject& state) {
            state.insert("focusedPackage", focusedPackage);
            state.insert("focusedActivity", ".Main");
        }));
        device_.Record().Clear();
        const int commandsBefore = device_.ShellCommands().size();

        QElapsedTimer clock;
        clock.start();
        // Timed where the watcher emits them, on its own thread: the GUI
        // thread may take the queued copies late and close their gaps.
        QMutex timesMutex;
        QList<QPair<bool, qint64>> pulses;
        qint64 awakeAt = -1;

        auto screen = std::make_unique<EmulatorWindowEvent>(device_.Client());
        screen->Setup();
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        // The first poll waits for the connector tool: the watcher is heard
        // from the start.
        NoSleepThread* watcher = screen->Watcher();
        QVERIFY(watcher);
        connect(
            watcher, &NoSleepThread::PublishChargingState, watcher,
            [&](bool state) {
                QMutexLocker locker(&timesMutex);
                pulses << qMakePair(state, clock.elapsed());
            },
            Qt::DirectConnection);
        connect(
            watcher, &NoSleepThread::OsStartIsOk, watcher,
            [&] {
                QMutexLocker locker(&timesMutex);
                awakeAt = awakeAt < 0 ? clock.elapsed() : -2;
            },
            Qt::DirectConnection);
        // The connection's own refresh comes first; the watcher's later.
        QVERIFY(QTest::qWaitFor([&] { return device_.Events("subwind").size() >= 2; },
                                TestSupport::kComesWithinMs));
        const qint64 handedBackAt = clock.elapsed();
        // The reload runs beside the pulses, a connector call per command: on a
        // loaded machine it may end after the record was handed back.
        const QStringList reloaded = QStringList{"dumpsys window | grep mCurrentFocus"} + reload;
        const auto launcherCommands = [&] {
            QStringList commands = device_.ShellCommands().mid(commandsBefore);
            commands.removeAll(NoSleepThread::kAwakeCommand);
            return commands;
        };
        QVERIFY(QTest::qWaitFor([&] { return launcherCommands().size() >= reloaded.size(); },
                                TestSupport::kComesWithinMs));
        QMutexLocker locker(&timesMutex);

        QVERIFY(awakeAt >= 0);
        QList<bool> states;
        for (const auto& pulse : pulses) {
            states << pulse.first;
        }
        QList<bool> expected{true, false, true, false};
        if (charging) {
            expected << true;
        }
        QCOMPARE(states, expected);
        // The four pulses are at least 500 ms apart; the stored state follows
        // the last at once. The record is handed back no sooner than it is
        // due after the awake answer; a loaded machine may run any of it late.
        for (int i = 1; i < 4; ++i) {
            const qint64 gap = pulses.at(i).second - pulses.at(i - 1).second;
            QVERIFY2(gap >= NoSleepThread::kChargingPulseMs - 5, qPrintable(QString::number(gap)));
        }
        const qint64 wait = handedBackAt - awakeAt;
        const qint64 due = charging ? 7500 : 7000;
        QVERIFY2(wait >= due - 5, qPrintable(QString::number(wait)));

        const QJsonObject read = device_.Events("subwind").last();
        QVERIFY(read.value("found").toBool());
        QCOMPARE(read.value("windowId").toInt(), kWindowId);
        QCOMPARE(read.value("x").toInt(), 2);
        QCOMPARE(read.value("y").toInt(), 3);
        QCOMPARE(read.value("width").toInt(), 1075);
        QCOMPARE(read.value("height2").toInt(), 2335);
        QCOMPARE(read.value("rotation").toDouble(), 90.0);

        QCOMPARE(launcherCommands(), reloaded);
        const QStringList commands = device_.ShellCommands().mid(commandsBefore);
        for (const QString& command : commands) {
            QVERIFY2(!command.contains("reboot"), qPrintable(command));
        }
        // The stand-in carried the reload out: the launcher is in front again.
        QCOMPARE(device_.Guest().Read().value("focusedPackage").toString(), kLauncher);
    }

    void packageNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("package");
        QTest::newRow("app") << "com.example.notes" << true;
        QTest::newRow("one word") << "android" << true;
        QTest::newRow("underscore and digits") << "org.a_b.c9" << true;
        QTest::newRow("command after a semicolon") << "x; reboot" << false;
        QTest::newRow("command substitution") << "com.x$(reboot)" << false;
        QTest::newRow("blank inside") << "com.x y" << false;
        QTest::newRow("line break") << "com.x\nreboot" << false;
        QTest::newRow("trailing line break") << "com.x\n" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "1com.x" << false;
        QTest::newRow("empty segment") << "com..x" << false;
        QTest::newRow("trailing dot") << "com.x." << false;
    }
    void packageNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, package);
        QCOMPARE(NoSleepThread::IsPackageName(text), package);
    }

private:
    Device device_;
};

QTEST_MAIN(TestNoSleepThreadQuickBoot)
#include "tst_nosleepthread_quickboot.moc"
