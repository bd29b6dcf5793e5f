// The real binary against the stand-in engine and connector: the window
// record the engine reads when the connection comes up, the guest-status
// watcher polling until the guest is awake and then falling silent, and,
// after a quick boot, the record withheld at first and handed back with the
// stored window, and the launcher restarted. Both runs end cleanly.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
const QString kAwake = QStringLiteral("dumpsys window policy | grep interactiveState");

QStringList ShellCommands(const SampleDevice& device)
{
    return TestSupport::ShellCommands(device.ConnectorCalls());
}

bool Stop(const SampleDevice& device, EmulatorProcess& emulator)
{
    const RunResult stop = RunEmulator({"stop", device.Name()}, device.Environment());
    return stop.finished && stop.exitCode == 0 && emulator.WaitForFinished(30000) &&
           emulator.ExitCode() == 0;
}
}  // namespace

class TestDeviceFeatures : public QObject {
    Q_OBJECT

private slots:
    void windowRecordAndGuestWatcher()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString key = "TolmarEmulator_" + device.Name();

        // First run: no quick-boot snapshot yet, the real window at once.
        qint32 width = 0;
        {
            EmulatorProcess emulator(device);
            QVERIFY(emulator.StartWithEngine());
            QVERIFY(
                QTest::qWaitFor([&] { return !device.LastRunEvents("subwind").isEmpty(); }, 30000));
            const QJsonObject first = device.LastRunEvents("subwind").first();
            QCOMPARE(first.value("key").toString(), key);
            QVERIFY2(first.value("found").toBool(), qPrintable(first.value("error").toString()));
            QVERIFY(first.value("windowId").toInt() != 0);
            QCOMPARE(first.value("x").toInt(), 2);
            QCOMPARE(first.value("y").toInt(), 3);
            width = first.value("width").toInt();
            QVERIFY(width > 0);
            QCOMPARE(first.value("width2").toInt(), width);
            QCOMPARE(first.value("rotation").toDouble(), 0.0);
            QVERIFY(first.value("flag").toBool());

            // The watcher polls until the guest is awake, then stops polling.
            // The poll that found it awake has ended when the front end says so.
            QVERIFY(emulator.WaitForLog("the guest is awake", kComesWithinMs));
            const int polls = ShellCommands(device).count(kAwake);
            QVERIFY(polls > 0);
            QTest::qWait(2500);  // room for more polls, which must not come
            QCOMPARE(ShellCommands(device).count(kAwake), polls);
            QVERIFY(!ShellCommands(device).contains("dumpsys window | grep mCurrentFocus"));
            QVERIFY(Stop(device, emulator));
        }
        QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));

        // Second run from the snapshot: no window until the watcher hands it
        // back; the launcher is restarted beside that, on a thread of its own.
        {
            EmulatorProcess emulator(device);
            QVERIFY(emulator.StartWithEngine());
            QVERIFY(QTest::qWaitFor([&] { return device.LastRunEvents("subwind").size() >= 2; },
                                    40000));
            const QList<QJsonObject> records = device.LastRunEvents("subwind");
            QString seen;
            for (const QJsonObject& r : records) {
                seen += QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact)) + '\n';
            }
            QCOMPARE(records.first().value("windowId").toInt(), 0);
            QVERIFY2(records.at(1).value("windowId").toInt() != 0, qPrintable(seen));
            QCOMPARE(records.at(1).value("width").toInt(), width);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return ShellCommands(device).contains(
                        "am start com.marlek.android.launcher/.hublo.HubloLauncher");
                },
                kComesWithinMs));
            QVERIFY(ShellCommands(device).contains("dumpsys window | grep mCurrentFocus"));
            QVERIFY(Stop(device, emulator));
        }
    }
};

QTEST_MAIN(TestDeviceFeatures)
#include "tst_devicefeatures.moc"
