// The main road of the real binary against the stand-in engine: the engine is
// started with its command line, environment and log, the connection comes up,
// the heartbeat ticks, and "stop" from a second process of the same device
// ends both processes cleanly with the snapshot saved. A start held by a box
// before its channel is up is stopped too, found by its command line in
// whatever home; nothing else is, whatever holds the device's lock, and the
// stop says who does.
#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include <unistd.h>

#include "platform/FileLock.h"
#include "tests/support/EveryPortHeld.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

class TestLifecycleStop : public QObject {
    Q_OBJECT

private slots:
    void startHeartbeatAndStop()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        {
            QSettings config(device.DevicePath("config.ini"), QSettings::IniFormat);
            // Not an orientation word: the window starts upright and writes that back.
            config.setValue("hw.layout", "Landscape");
        }
        QVERIFY(device.WriteDeviceFile("qemu.log", "output of an earlier run\n"));

        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));

        // What the engine was started with.
        const QList<QJsonObject> starts = device.LastRunEvents("start");
        QCOMPARE(starts.size(), 1);
        const QJsonObject start = starts.first();
        const QString engine = AppDir() + "/qemu/linux-x86_64/qemu-system-x86_64";
        const QStringList argv = start.value("argv").toVariant().toStringList();
        QCOMPARE(argv.mid(0, 4), QStringList({engine, "-writable-system", "-ovm", device.Name()}));
        QCOMPARE(argv.size(), 6);
        QCOMPARE(argv.at(4), QStringLiteral("-grpc"));
        const int first = device.Environment().value("OVM_GRPC_START_PORT").toInt();
        QVERIFY(argv.at(5).toInt() >= first && argv.at(5).toInt() < first + 100);
        QCOMPARE(start.value("cwd").toString(), AppDir());
        const QJsonObject env = start.value("env").toObject();
        QCOMPARE(env.value("OrvaneOS_OVM_HOME").toString(), device.Home());
        const QStringList path = env.value("PATH").toString().split(':');
        QVERIFY(path.size() > 4);
        QCOMPARE(path.mid(0, 4),
                 QStringList({AppDir() + "/lib64/gles_swiftshader", AppDir() + "/lib64",
                              AppDir() + "/lib64/qt/lib", AppDir() + "/qemu/linux-x86_64"}));
        QVERIFY(!path.contains(QString()));

        // The heartbeat: first contact, then the state about every 2000 ms.
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 3, 20000));
        // A loaded machine may hold one tick back, never bring one forward.
        const QList<QJsonObject> beats = device.EngineCalls("sendEmulatorState");
        for (int i = 1; i < beats.size(); ++i) {
            const qint64 gap = beats.at(i).value("time").toVariant().toLongLong() -
                               beats.at(i - 1).value("time").toVariant().toLongLong();
            QVERIFY2(gap >= 1500 && gap <= 6000, qPrintable(QString::number(gap)));
            QCOMPARE(beats.at(i).value("request").toObject().value("emulatorStatus").toInt(), 0);
        }

        // Both streams of the engine, this run only.
        const QByteArray qemuLog = device.ReadDeviceFile("qemu.log");
        QVERIFY2(!qemuLog.contains("earlier run"), qemuLog.constData());
        QVERIFY2(qemuLog.contains("serving on 127.0.0.1:" + argv.at(5).toUtf8()),
                 qemuLog.constData());

        const qint64 enginePid = device.EnginePid();
        QVERIFY(IsProcessAlive(enginePid));
        // The stop has no "-path": it finds the device in the home the
        // environment names.
        const RunResult stop = RunEmulator({"stop", device.Name()},
                                           device.Environment("OrvaneOS_OVM_HOME", device.Home()));
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 0);
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);

        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        const QList<QJsonObject> exits = device.LastRunEvents("exit");
        QCOMPARE(exits.size(), 1);
        QCOMPARE(exits.first().value("reason").toString(), QStringLiteral("shutdown"));
        QVERIFY(device.LogContains("Wait for saving snapshot.."));
        QVERIFY(device.LogContains("Succeeded in saving snapshot!"));
        // The moment between the end of its service and the end of its
        // process is no silence.
        QVERIFY(!device.LogContains("does not answer during its save"));
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
        QSettings config(device.DevicePath("config.ini"), QSettings::IniFormat);
        QCOMPARE(config.value("hw.layout").toString(), QStringLiteral("portrait"));

        // The teardown, newest first: the feature modules while the engine and
        // the connector they call are still there, the engine's watchers and
        // the snapshot wait before the engine process, the log rotation last.
        // The camera module is made when the engine answers, the push button
        // module only on a press.
        const QStringList teardown = {"camera module",
                                      "input module",
                                      "remote control module",
                                      "virtual sensor module",
                                      "network module",
                                      "bug report module",
                                      "gps module",
                                      "battery module",
                                      "engine watchers",
                                      "snapshot timer",
                                      "engine process",
                                      "connector",
                                      "disk check",
                                      "log rotation"};
        QStringList stopped;
        const QRegularExpression stopLine(QStringLiteral("\\[Info\\] stopping (.+)$"));
        for (const QString& line : device.LogLines()) {
            const QRegularExpressionMatch match = stopLine.match(line);
            if (match.hasMatch()) {
                stopped << match.captured(1);
            }
        }
        QCOMPARE(stopped, teardown);
    }

    void stopWithoutInstance_data()
    {
        QTest::addColumn<QString>("holder");  // what holds the device's lock meanwhile
        QTest::newRow("nothing") << "";
        QTest::newRow("another program, emulator.lock") << "emulator.lock";
        QTest::newRow("another program, the device folder") << ".";
        QTest::newRow("this program's process of another user") << "nobody";
    }

    // No instance of the device runs: the second process fails with 2 and
    // says so on standard error. Whatever else holds the device's lock is no
    // instance: it is sent nothing, and the line says what holds it.
    void stopWithoutInstance()
    {
        QFETCH(QString, holder);
        SampleDevice device;
        QVERIFY(device.IsValid());
        QProcess program;
        std::unique_ptr<NobodysLock> nobodys;
        qint64 holderPid = 0;
        if (holder == "nobody") {
            if (::geteuid() != 0) {
                QSKIP("only root can hold a lock as another user");
            }
            QVERIFY(device.WriteDeviceFile("emulator.lock", QByteArray()));
            nobodys = std::make_unique<NobodysLock>(device.DevicePath("emulator.lock"));
            QVERIFY(nobodys->IsHeld());
            holderPid = nobodys->Pid();
        } else if (!holder.isEmpty()) {
            if (holder != ".") {
                QVERIFY(device.WriteDeviceFile(holder, QByteArray()));
            }
            // flock(1) holds it from before it starts its command until it ends.
            program.start("flock", {"--nonblock", device.DevicePath(holder), "sleep", "600"});
            QVERIFY(program.waitForStarted(kComesWithinMs));
            holderPid = program.processId();
            QVERIFY(WaitFor(
                [&] {
                    return FileLock::FindHolderOf(
                               QFileInfo(device.DevicePath(holder)).canonicalFilePath())
                               .pid == holderPid;
                },
                kComesWithinMs));
        }

        const RunResult stop = RunEmulator({"stop", device.Name()},
                                           device.Environment("OrvaneOS_OVM_HOME", device.Home()));
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 2);
        QString said =
            QStringLiteral("no emulator is running for device \"%1\"").arg(device.Name());
        if (holderPid > 0) {
            const QString what =
                nobodys
                    ? QStringLiteral("it runs as user nobody (uid %1)").arg(nobodys->Uid())
                    : "it runs another program, " +
                          QFileInfo(QStandardPaths::findExecutable("flock")).canonicalFilePath();
            const QString held = QFileInfo(device.DevicePath(nobodys ? "emulator.lock" : holder))
                                     .canonicalFilePath();
            said = QStringLiteral(
                       "%1 is held by process %2, which is no front end of device \"%3\" (%4): "
                       "nothing was sent to it")
                       .arg(held, QString::number(holderPid), device.Name(), what);
        }
        QCOMPARE(QString::fromLocal8Bit(stop.err), "emulator stop: " + said + "\n");
        if (holderPid > 0) {
            QVERIFY(IsProcessAlive(holderPid));
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            QVERIFY(program.waitForFinished(kComesWithinMs));
        }
    }

    void stopEndsAStartHeldByItsBox_data()
    {
        QTest::addColumn<bool>("noFreePort");   // else a host check fails
        QTest::addColumn<bool>("homeGiven");    // the stop sees the start's home
        QTest::addColumn<bool>("secondStart");  // of the device, waiting in its own box
        QTest::newRow("no free port") << true << true << false;
        QTest::newRow("failed host check") << false << true << false;
        QTest::newRow("no free port, the stop typed without the home") << true << false << false;
        QTest::newRow("no free port, a second start in its box") << true << true << true;
    }

    // A start held up by its box before its command channel listens holds
    // the device all the same: the stop finds it by its command line, in the
    // home the stop sees or another, and sends it what a terminal's stop
    // sends, and the start ends as it would at Ctrl+C. A second start that
    // found it there is not the one.
    void stopEndsAStartHeldByItsBox()
    {
        QFETCH(bool, noFreePort);
        QFETCH(bool, homeGiven);
        QFETCH(bool, secondStart);
        SampleDevice device;
        QVERIFY(device.IsValid());
        std::unique_ptr<EveryPortHeld> ports;
        if (noFreePort) {
            ports = std::make_unique<EveryPortHeld>(device);
            QVERIFY2(ports->IsHeld(), qPrintable(ports->Error()));
        } else {
            QVERIFY(
                QFile::remove(device.SdkDir() + "/system-image/Phone_x86/2.0.0.0/kernel-ranchu"));
        }
        EmulatorProcess emulator(device);
        QVERIFY(emulator.Start());
        QVERIFY(emulator.WaitForLog("showing the box", kComesWithinMs));
        const qint64 frontEnd = emulator.Pid();
        // It found the device held: it is no front end of it.
        EmulatorProcess second(device);
        if (secondStart) {
            QVERIFY(second.Start());
            QVERIFY(WaitFor([&] { return second.Errors().contains("is already running"); },
                            kComesWithinMs));
        }

        // The stop has no "-path": it finds the device in the home the
        // environment names, or in none.
        const RunResult stop =
            RunEmulator({"stop", device.Name()},
                        homeGiven ? device.Environment("OrvaneOS_OVM_HOME", device.Home())
                                  : device.Environment());
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 0);
        QCOMPARE(stop.err, QByteArray());
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 2);
        // The stop writes its line to the device log of the home it sees.
        if (homeGiven) {
            QVERIFY(device.LogContains(
                QStringLiteral("its front end, process %1, holds ").arg(frontEnd)));
        }
        QVERIFY(device.LogContains("received signal 15 - stopping the emulator"));
        QCOMPARE(emulator.Errors().count('\n'), 1);
        QVERIFY(device.EngineEvents("start").isEmpty());
        QCOMPARE(second.IsRunning(), secondStart);
    }

    // Another device's start holds this device's lock through an open it
    // inherited: the lock does not make it this device's front end, and it
    // runs on.
    void stopSendsNothingToAnotherDeviceHoldingTheLock()
    {
        SampleDevice device;
        SampleDevice other;
        QVERIFY(device.IsValid());
        QVERIFY(other.IsValid());
        const EveryPortHeld ports(other);
        QVERIFY2(ports.IsHeld(), qPrintable(ports.Error()));
        const QString lock = QFileInfo(device.DeviceDir()).canonicalFilePath() + "/emulator.lock";
        EmulatorProcess emulator(other);
        // flock(1) locks the file and runs the front end in its own place,
        // which keeps the open.
        emulator.SetWrapper({"flock", "--no-fork", "--nonblock", lock});
        QVERIFY(emulator.Start());
        QVERIFY(emulator.WaitForLog("showing the box", kComesWithinMs));
        QCOMPARE(FileLock::FindHolderOf(lock).pid, emulator.Pid());

        const RunResult stop = RunEmulator({"stop", device.Name()},
                                           device.Environment("OrvaneOS_OVM_HOME", device.Home()));
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 2);
        QCOMPARE(QString::fromLocal8Bit(stop.err),
                 QStringLiteral("emulator stop: %1 is held by process %2, which is no front end "
                                "of device \"%3\" (it is the front end of device \"%4\" in %5): "
                                "nothing was sent to it\n")
                     .arg(lock, QString::number(emulator.Pid()), device.Name(), other.Name(),
                          QFileInfo(other.DeviceDir()).canonicalFilePath()));
        QVERIFY(emulator.IsRunning());
        QVERIFY(!other.LogContains("received signal"));

        // Its own stop still reaches it.
        const RunResult own = RunEmulator({"stop", other.Name()},
                                          other.Environment("OrvaneOS_OVM_HOME", other.Home()));
        QCOMPARE(own.exitCode, 0);
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QVERIFY(other.LogContains("received signal 15 - stopping the emulator"));
    }

    // Two starts of one device in two homes, both in their boxes: a stop
    // that sees neither home cannot tell which is meant, sends nothing and
    // says how to stop each; one that sees a home stops the start there.
    void stopTellsStartsInOtherHomesApart()
    {
        const QString name = QStringLiteral("Twice%1").arg(QCoreApplication::applicationPid());
        SampleDevice first(name);
        SampleDevice second(name);
        QVERIFY(first.IsValid());
        QVERIFY(second.IsValid());
        const EveryPortHeld firstPorts(first);
        const EveryPortHeld secondPorts(second);
        QVERIFY2(firstPorts.IsHeld(), qPrintable(firstPorts.Error()));
        QVERIFY2(secondPorts.IsHeld(), qPrintable(secondPorts.Error()));
        EmulatorProcess firstRun(first);
        EmulatorProcess secondRun(second);
        QVERIFY(firstRun.Start());
        QVERIFY(secondRun.Start());
        QVERIFY(firstRun.WaitForLog("showing the box", kComesWithinMs));
        QVERIFY(secondRun.WaitForLog("showing the box", kComesWithinMs));

        const RunResult stop = RunEmulator({"stop", name}, first.Environment());
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 2);
        const QString err = QString::fromLocal8Bit(stop.err);
        QVERIFY2(err.startsWith(QStringLiteral("emulator stop: device \"%1\" is starting in "
                                               "processes ")
                                    .arg(name)),
                 qPrintable(err));
        for (const EmulatorProcess* run : {&firstRun, &secondRun}) {
            const SampleDevice& device = run == &firstRun ? first : second;
            QVERIFY2(err.contains(QStringLiteral("%1 (%2)").arg(
                         QString::number(run->Pid()),
                         QFileInfo(device.DeviceDir()).canonicalFilePath())),
                     qPrintable(err));
        }
        QVERIFY2(
            err.endsWith(
                QStringLiteral(
                    ": nothing was sent; stop one with its home given "
                    "(OrvaneOS_OVM_HOME=<home> emulator stop %1) or end it with kill <process>\n")
                    .arg(name)),
            qPrintable(err));
        QVERIFY(firstRun.IsRunning());
        QVERIFY(secondRun.IsRunning());

        const RunResult stopSecond =
            RunEmulator({"stop", name}, second.Environment("OrvaneOS_OVM_HOME", second.Home()));
        QCOMPARE(stopSecond.exitCode, 0);
        QVERIFY(secondRun.WaitForFinished(kComesWithinMs));
        QVERIFY(second.LogContains("received signal 15 - stopping the emulator"));
        QVERIFY(firstRun.IsRunning());
        QVERIFY(!first.LogContains("received signal"));
    }
};

QTEST_GUILESS_MAIN(TestLifecycleStop)
#include "tst_lifecycle_stop.moc"
