// "logzip" from a second process of the same device: the running instance
// rewrites "system.log" from the guest and names its folder, and the second
// process packs the device's logs into the archive, or says in the log and on
// standard error that it could not write it.
#include <QRegularExpression>
#include <QTest>

#include "tests/support/TestSupport.h"
#include "tests/support/ZipReader.h"

using namespace TestSupport;

class TestLifecycleLogzip : public QObject {
    Q_OBJECT

private slots:
    void logzipPacksTheGuestLog()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        QVERIFY(device.WriteDeviceFile("system.log", "guest log of an earlier run\n"));
        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
        // The guest has booted once the engine has turned its screen on.
        QVERIFY(WaitFor(
            [&] {
                for (const QJsonObject& e : device.EngineEvents("screen")) {
                    if (e.value("screenOn").toBool()) {
                        return true;
                    }
                }
                return false;
            },
            TestSupport::kComesWithinMs));
        // The engine boots on its own clock: the front end's channel reaches
        // it only once the front end has seen its socket listen, which a
        // loaded machine may make come later.
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, TestSupport::kComesWithinMs));

        const QString zip = device.Root() + "/out/logs.zip";
        QVERIFY(QDir().mkpath(device.Root() + "/out"));
        const RunResult run =
            RunEmulator({"logzip", "-n", device.Name(), zip}, device.Environment());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(device.EngineCalls("getLogcat").size(), 1);

        bool ok = false;
        const QList<ZipEntry> entries = ReadZip(zip, &ok);
        QVERIFY(ok);
        QStringList names;
        for (const ZipEntry& e : entries) {
            names << e.name;
        }
        QCOMPARE(names, QStringList({"Emulator.log", "system.log", "qemu.log"}));

        const QStringList lines =
            QString::fromUtf8(entries.at(1).content).split('\n', Qt::SkipEmptyParts);
        const QRegularExpression format(
            "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}-pid:1000-tid:\\d+-level:4-.+$");
        QVERIFY2(lines.size() >= 2, qPrintable(lines.join('|')));
        for (const QString& line : lines) {
            QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
        }
        QVERIFY(lines.first().endsWith("-OrvaneOS booting"));
        QVERIFY(lines.last().endsWith("-boot completed"));
        QCOMPARE(entries.at(1).content, device.ReadDeviceFile("system.log"));

        QProcess unzip;
        unzip.start("unzip", {"-t", zip});
        QVERIFY(unzip.waitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(unzip.exitCode(), 0);

        // An archive that cannot be written is reported in the log of the
        // device home, where the command writes, and on standard error; the
        // process ends with 2.
        if (QFileInfo::exists("/dev/full")) {
            QProcessEnvironment withHome = device.Environment();
            withHome.insert("OrvaneOS_OVM_HOME", device.Home());
            const RunResult full =
                RunEmulator({"logzip", "-n", device.Name(), "/dev/full"}, withHome);
            QVERIFY(full.finished);
            QCOMPARE(full.exitCode, 2);
            QVERIFY2(full.err.startsWith("emulator logzip: cannot write the archive /dev/full"),
                     full.err.constData());
            QFile homeLog(device.Home() + "/Emulator.log");
            QVERIFY(homeLog.open(QIODevice::ReadOnly));
            QVERIFY(homeLog.readAll().contains("Cannot write the log archive \"/dev/full\""));
            QVERIFY(QFileInfo("/dev/full").exists());
        }

        // The instance goes on serving: the device still stops normally.
        const qint64 enginePid = device.EnginePid();
        QCOMPARE(RunEmulator({"stop", device.Name()}, device.Environment()).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
    }
};

QTEST_GUILESS_MAIN(TestLifecycleLogzip)
#include "tst_lifecycle_logzip.moc"
