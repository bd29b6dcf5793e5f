// The guest-status watcher on a wearable, end to end with the stand-in engine
// and connector: after the start it waits for the settings service, switches
// the automatic screen-off off (or finds it off), keeps it off, and sends no
// further guest command once the engine has stopped.
#include <QTest>

#include "engine/BootSnapshotFlag.h"
#include "engine/NoSleepThread.h"
#include "tests/support/FeatureDevice.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"

using Device = TestSupport::FeatureDevice;

namespace {
const QString kGet = NoSleepThread::kGetScreenOffAuto;
const QString kPutAuto = NoSleepThread::kPutScreenOffAuto;
const QString kPutTimeout = NoSleepThread::kPutScreenOffTimeout;
const QString kService = NoSleepThread::kSettingsServiceCommand;
}  // namespace

class TestNoSleepThreadWearable : public QObject {
    Q_OBJECT

private:
    QStringList CommandsSince(int from) const { return device_.ShellCommands().mid(from); }

    // Until the screen-off check has run count times since from. It comes
    // after an awake poll and service checks, each an interval and a
    // connector run apart, which a loaded machine may run late.
    bool WaitForGets(int from, int count) const
    {
        return QTest::qWaitFor([&] { return CommandsSince(from).count(kGet) >= count; },
                               TestSupport::kComesWithinMs);
    }

    void SetStoredScreenOff(const QJsonValue& value)
    {
        QVERIFY(device_.Guest().Update([&](QJsonObject& state) {
            QJsonObject settings = state.value("settings").toObject();
            QJsonObject system = settings.value("system").toObject();
            if (value.isUndefined()) {
                system.remove("mk_is_screen_off_auto");
            } else {
                system.insert("mk_is_screen_off_auto", value);
            }
            settings.insert("system", system);
            state.insert("settings", settings);
        }));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        QVERIFY(device_.Connect());
        Skin::GetInstance()->Load(Skin::kWearable, 454, 454, 0);
        BootSnapshotFlag::GetInstance()->Set(false);
    }

    void screenOffCheck_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<QStringList>("puts");
        QTest::newRow("not set (null): both settings put")
            << QJsonValue(QJsonValue::Undefined) << QStringList{kPutAuto, kPutTimeout};
        QTest::newRow("10 counts as holding 1")
            << QJsonValue("10") << QStringList{kPutAuto, kPutTimeout};
        QTest::newRow("already off: nothing put") << QJsonValue("0") << QStringList{};
    }
    // The settings service is missing twice, then found; then one check.
    void screenOffCheck()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(QStringList, puts);
        SetStoredScreenOff(stored);
        QVERIFY(device_.SetRules({Device::Answer(kService, "Service settings: not found\n", 2)}));
        const int from = device_.ShellCommands().size();
        EmulatorWindowEvent screen(device_.Client());
        screen.Setup();
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        QVERIFY(WaitForGets(from, 1));
        // Its puts follow the answer, each a connector call of its own.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList since = CommandsSince(from);
                return since.mid(since.indexOf(kGet) + 1).size() >= puts.size();
            },
            TestSupport::kComesWithinMs));
        // The check ends with its first answer: waits three of its intervals to
        // see that no second one comes.
        QTest::qWait(NoSleepThread::kScreenStatusIntervalMs * 3);
        const QStringList commands = CommandsSince(from);
        QCOMPARE(commands.count(kService), 3);
        QCOMPARE(commands.count(kGet), 1);
        QStringList put = commands.mid(commands.indexOf(kGet) + 1);
        QCOMPARE(put, puts);
        QCOMPARE(device_.Guest()
                     .Read()
                     .value("settings")
                     .toObject()
                     .value("system")
                     .toObject()
                     .value("mk_is_screen_off_auto")
                     .toString(),
                 puts.isEmpty() ? stored.toString() : QString("0"));
    }

    // The keeper puts the setting back when the guest turns it on again,
    // leaves an empty answer alone, and goes quiet once the engine has stopped.
    void keeperUntilTheEngineStops()
    {
        SetStoredScreenOff("0");
        QVERIFY(device_.SetRules({}));
        const int from = device_.ShellCommands().size();
        EmulatorWindowEvent screen(device_.Client());
        screen.Setup();
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        // The check, then the keeper's first run one interval later.
        QVERIFY(WaitForGets(from, 2));
        QCOMPARE(CommandsSince(from).count(kPutAuto), 0);

        SetStoredScreenOff("1");
        QVERIFY(QTest::qWaitFor([&] { return CommandsSince(from).count(kPutAuto) == 1; },
                                TestSupport::kComesWithinMs));
        QCOMPARE(CommandsSince(from).count(kPutTimeout), 0);

        QVERIFY(device_.SetRules({Device::Answer(kGet, QString())}));
        const int gets = CommandsSince(from).count(kGet);
        QVERIFY(WaitForGets(from, gets + 1));
        QCOMPARE(CommandsSince(from).count(kPutAuto), 1);

        // The engine goes; the snapshot wait announces it.
        device_.Engine().Finish(false);
        emit SignalStation::GetInstance()->StopQemuIsFinished();
        const int after = device_.ShellCommands().size();
        // Room for a check after the engine went, which must not come.
        QTest::qWait(NoSleepThread::kSetScreenStatusIntervalMs + 1000);
        QCOMPARE(device_.ShellCommands().mid(after), QStringList());
    }

private:
    Device device_;
};

QTEST_MAIN(TestNoSleepThreadWearable)
#include "tst_nosleepthread_wearable.moc"
