// The real binary on a sample device home of its own: early exits, an
// unreadable configuration, the first start's language, what an escaping
// device name may touch, and the log's line format.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
// Every file and folder under root, but those under skip.
QStringList Tree(const QString& root, const QString& skip)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(skip + "/") && path != skip) {
            entries << path;
        }
    }
    entries.sort();
    return entries;
}
}  // namespace

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // Either file that cannot be parsed ends the start with 2 and one line
    // naming it, for a script or a terminal to see; the file stays as it was.
    void unreadableConfigurationEndsTheStart_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("settings") << "marlek-settings.cfg";
        QTest::newRow("device configuration") << "config.ini";
    }

    void unreadableConfigurationEndsTheStart()
    {
        QFETCH(QString, file);
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QByteArray broken = "[Gps\nlongitude=1\n";
        QVERIFY(device.WriteDeviceFile(file, broken));

        const RunResult run = RunEmulator(device.LaunchArguments(), device.Environment());
        QVERIFY(run.finished);
        const QString err = QString::fromLocal8Bit(run.err);
        QVERIFY2(run.exitCode == 2, qPrintable(err));
        QCOMPARE(err,
                 "emulator: cannot read the configuration file " + device.DevicePath(file) + "\n");
        QVERIFY(device.LogContains(" [Critical] can not read config"));
        QCOMPARE(device.ReadDeviceFile(file), broken);
    }

    // A host check that fails is no success: after its box, the start ends
    // with 2 and one line saying which check failed.
    void failedHostCheckEndsTheStart()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        QVERIFY(QFile::remove(device.SdkDir() + "/system-image/Phone_x86/2.0.0.0/kernel-ranchu"));
        EmulatorProcess emulator(device);
        QVERIFY(emulator.Start());
        QVERIFY(emulator.WaitForLog("Invalid System-image Path!", kComesWithinMs));
        // Its box waits for the user; a service manager's stop closes it.
        QVERIFY(emulator.IsRunning());
        QCOMPARE(::kill(static_cast<pid_t>(emulator.Pid()), SIGTERM), 0);
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 2);
        QCOMPARE(emulator.Errors(),
                 "emulator: the device cannot start: Invalid System-image Path! (INVALID_IMAGE)\n");
        QVERIFY(device.EngineEvents("start").isEmpty());
    }

    void firstStartSeedsTheLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language");
        QTest::newRow("chinese") << "zh_CN.UTF-8"
                                 << "cn";
        QTest::newRow("english") << "en_US.UTF-8"
                                 << "en";
        QTest::newRow("french") << "fr_FR.UTF-8"
                                << "en";
    }

    void firstStartSeedsTheLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, language);
        SampleDevice device;
        QVERIFY(device.IsValid());
        QVERIFY(device.RemoveDeviceFile("marlek-settings.cfg"));
        QProcessEnvironment env = device.Environment();
        env.insert("LC_ALL", locale);
        env.insert("LANG", locale);
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.Start());
        QVERIFY(WaitFor(
            [&] { return device.ReadDeviceFile("marlek-settings.cfg").contains("language"); },
            TestSupport::kComesWithinMs));
        const QString settings = QString::fromUtf8(device.ReadDeviceFile("marlek-settings.cfg"));
        QVERIFY2(settings.contains("language.name=" + language), qPrintable(settings));
    }

    // A device name that would leave the home is refused: nothing outside the
    // given home is created or changed.
    void escapingNameTouchesNothingOutside()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString root = device.Root();
        const QString home = device.Home();
        const QStringList before = Tree(root, home);

        EmulatorProcess emulator(device);
        QVERIFY(emulator.Start({"-ovm", "../x", "-path", home}));
        // It either ends or waits on its error box; give it time to do its worst.
        emulator.WaitForFinished(4000);
        if (emulator.IsRunning()) {
            emulator.Process().kill();
            emulator.WaitForFinished(5000);
        } else {
            QCOMPARE(emulator.ExitCode(), 1);
        }
        QCOMPARE(Tree(root, home), before);
        QVERIFY(!QFileInfo::exists(root + "/home/../x"));
        QVERIFY(!QFileInfo::exists(root + "/x"));
    }

    void everyLogLineHasTimeAndLevel()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        EmulatorProcess emulator(device);
        QVERIFY(emulator.Start());
        QVERIFY(emulator.WaitForLog("OrvaneOS_OVM_HOME", 20000));
        QTest::qWait(500);  // the front end logs on for a while
        emulator.Process().terminate();
        emulator.WaitForFinished(10000);

        const QRegularExpression line(
            "^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} "
            "\\[(Debug|Info|Warning|Critical|Fatal|Trace)\\] ");
        const QStringList lines = device.LogLines();
        QVERIFY(!lines.isEmpty());
        for (const QString& l : lines) {
            QVERIFY2(line.match(l).hasMatch(), qPrintable(l));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
