// The device connector end to end, on a sample device of its own: the real
// front end finds the device once the engine connection is up, and a dropped
// file travels through the client and the stand-in connector into the guest.
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/SignalStation.h"
#include "engine/KupClient.h"
#include "tests/support/Host.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
QString EngineProgram()
{
    return AppDir() + "/qemu/linux-x86_64/qemu-system-x86_64";
}
}  // namespace

class TestKupDevice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(AppDir() + "/tools/kup"));
        QVERIFY(QFileInfo::exists(EngineProgram()));
    }

    // The real binary: engine start, status polling, connection, discovery.
    void frontEndFindsTheDevice()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        QVERIFY(QFileInfo::exists(device.SdkDir() + "/toolchains/kup"));
        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY2(emulator.WaitForLog("kup find device", 30000),
                 qPrintable(device.LogLines().join('\n')));
        // The whole argument list has to match: a call with one argument more or less would not
        // count.
        QVERIFY(device.ConnectorCalls().contains(QStringList{"list", "targets"}));
        QVERIFY(!device.LogContains("KUP_RUN_ABNORMAL"));
    }

    // The stand-in engine and connector as processes, the client in this
    // process standing in for the window's drop handler.
    void droppedFileReachesTheGuest()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = device.Environment();
        for (const QString& key : env.keys()) {
            if (key == "HOME" || key == "TMPDIR" || key == "LOCALAPPDATA" ||
                key.startsWith("XDG_") || key.startsWith("STANDIN_") ||
                key == "OVM_HOST_DEVICE_DIR") {
                qputenv(key.toUtf8().constData(), env.value(key).toUtf8());
            }
        }
        // Both settings are process-wide and are put back to empty at the end of the test.
        SetOvmHome(device.Home());
        g_ovmName = device.Name();

        QProcessEnvironment engineEnv = env;
        engineEnv.insert("OrvaneOS_OVM_HOME", device.Home());
        QProcess engine;
        engine.setProcessEnvironment(engineEnv);
        engine.setWorkingDirectory(AppDir());
        engine.setProcessChannelMode(QProcess::ForwardedChannels);
        engine.start(EngineProgram(), {"-writable-system", "-ovm", device.Name(), "-grpc",
                                       QString::number(device.FirstPort())});
        QVERIFY(engine.waitForStarted(TestSupport::kComesWithinMs));
        // The process id is 0 until the engine has started, hence the wait before it.
        const int pid = static_cast<int>(engine.processId());
        // The run file is found by the engine's pid and must exist before the configuration is
        // loaded for that same pid.
        QVERIFY(WaitFor([&] { return QFileInfo::exists(GetRunningPidFile(pid)); },
                        TestSupport::kComesWithinMs));
        QVERIFY(ConfigManager::GetInstance()->LoadRuntimeConfig(pid));

        TestSupport::ModalBoxCloser boxes;
        KupClient client;
        // Sent by hand, as no front end runs here. The client is built first because a signal
        // reaches only what is connected when it is emitted.
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        QVERIFY(WaitFor([&] { return client.IsDeviceFound(); }, TestSupport::kComesWithinMs));
        // A device that is found may still be booting, so the guest is asked again until it
        // reports itself awake; only then is the file dropped.
        QVERIFY(WaitFor(
            [&] {
                return client.ExecuteShell("dumpsys window policy | grep interactiveState", 3000)
                    .out.contains("INTERACTIVE_STATE_AWAKE");
            },
            TestSupport::kComesWithinMs));

        // The space in the name checks that the path stays one argument all the way to the guest.
        const QString file = device.Root() + "/photo 1.jpg";
        QVERIFY(TestSupport::Host::Write(file, "picture bytes"));
        // Both spies are in place before the drop, so a signal emitted during the call is counted
        // too.
        QSignalSpy open(&client, &KupClient::OpenProcessDlg);
        QSignalSpy close(&client, &KupClient::DragProcessDlgClose);
        client.AppFileProcess({QUrl::fromLocalFile(file)});
        QVERIFY(TestSupport::WaitForSignals(close, 1, TestSupport::kComesWithinMs));
        QCOMPARE(open.count(), 1);
        QCOMPARE(boxes.Count(), 0);
        const QStringList send{
            "-t", client.Serial(), "file", "send", file, "/sdcard/Download/photo 1.jpg"};
        QVERIFY(device.ConnectorCalls().contains(send));
        QFile landed(device.Root() + "/standin/guest-files/sdcard/Download/photo 1.jpg");
        QVERIFY(landed.open(QIODevice::ReadOnly));
        QCOMPARE(landed.readAll(), QByteArray("picture bytes"));

        client.Stop();
        engine.terminate();
        // A QProcess destroyed while its program still runs kills it, so the end is awaited here.
        QVERIFY(engine.waitForFinished(TestSupport::kComesWithinMs));
        SetOvmHome(QString());
        g_ovmName.clear();
    }
};

QTEST_MAIN(TestKupDevice)
#include "tst_kupdevice.moc"
