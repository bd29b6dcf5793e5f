// What a script sees of each sub-command of the real binary: the exit code (0
// done, 1 bad arguments, 2 failed) and, unless it is done, exactly one line on
// standard error that says what failed. A local server of this process plays
// the device's running instance.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/SingleInstanceServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipReader.h"

namespace {
// How the instance of the device answers, if one runs.
enum Instance { kNone, kServes, kRefuses };
}  // namespace
// Lets QTest carry an Instance in a QVariant, as addColumn and QFETCH do with the instance column.
// It has to stand at global scope, outside the unnamed namespace, and before results_data uses the
// type.
Q_DECLARE_METATYPE(Instance)

class TestSubCommandResults : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first row. The two files written here are the whole log folder that
    // the serving instance names, so "logzip, done" can expect an archive of exactly two entries.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(
            TestSupport::WriteFile(dir_.path() + "/logs/Emulator.log", "the front end's log\n"));
        QVERIFY(TestSupport::WriteFile(dir_.path() + "/logs/qemu.log", "the engine's log\n"));
        // The instance here and the commands meet in the same runtime folder.
        QVERIFY(runtime_.isValid());
        // Set in this process too, not only in the child's environment, because the server in
        // results() listens from here.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    // An exit code of 0 goes with an empty error text, which means that standard error must stay
    // empty. Otherwise the text is only the required start of the single line.
    void results_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Instance>("instance");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        const QString name = Name();
        const QString zip = dir_.path() + "/out.zip";

        QTest::newRow("exit, done") << QStringList{"exit"} << kNone << 0 << QString();
        QTest::newRow("exit, bad arguments")
            << QStringList{"exit", "now"} << kNone << 1
            << "emulator exit: bad arguments; usage: emulator exit";

        QTest::newRow("stop, done") << QStringList{"stop", name} << kServes << 0 << QString();
        // An instance serves in this row, so the expected 1 can only come from the arguments;
        // without one, a well-formed stop ends with 2, as the next row shows.
        QTest::newRow("stop, bad arguments")
            << QStringList{"stop"} << kServes << 1
            << "emulator stop: bad arguments; usage: emulator stop <device name>";
        QTest::newRow("stop, failed")
            << QStringList{"stop", name} << kNone << 2
            << "emulator stop: no emulator is running for device \"" + name + "\"";

        QTest::newRow("logzip, done")
            << QStringList{"logzip", "-n", name, zip} << kServes << 0 << QString();
        // The option letter is case-sensitive: -N is refused although the rest of the line is
        // complete.
        QTest::newRow("logzip, bad arguments")
            << QStringList{"logzip", "-N", name, zip} << kServes << 1
            << "emulator logzip: bad arguments; usage: emulator logzip --name|-n <device name> "
               "<archive>";
        QTest::newRow("logzip, failed: no instance")
            << QStringList{"logzip", "-n", name, zip} << kNone << 2
            << "emulator logzip: no emulator is running for device \"" + name + "\"";
        // Unlike kNone, an instance is listening here, but it answers with result false and no
        // folder, so the message differs from that of the row above.
        QTest::newRow("logzip, failed: refused")
            << QStringList{"logzip", "-n", name, zip} << kRefuses << 2
            << "emulator logzip: the emulator of device \"" + name +
                   "\" did not name its log folder";
        // On Linux, /dev/full can be opened but each write to it fails with "no space left", so
        // this row reaches the failure while writing, not while opening.
        QTest::newRow("logzip, failed: archive not written")
            << QStringList{"logzip", "-n", name, "/dev/full"} << kServes << 2
            << "emulator logzip: cannot write the archive /dev/full";
    }

    void results()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Instance, instance);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        if (arguments.contains("/dev/full") && !QFileInfo::exists("/dev/full")) {
            QSKIP("no /dev/full on this host");
        }
        // The logzip rows share this path. Removing it first means that an archive found
        // afterwards was written by this row's command.
        QFile::remove(dir_.path() + "/out.zip");
        // Made for every row under the name the commands ask for, but it listens only if the row
        // has an instance. With kNone the command therefore finds nobody under that name.
        SingleInstanceServer server(Name());
        int requests = 0;
        server.SetHandler([&](const QVariantMap&) {
            ++requests;
            return instance == kServes
                       ? QVariant(QVariantMap{{"result", true}, {"data", dir_.path() + "/logs"}})
                       : QVariant(QVariantMap{{"result", false}});
        });
        if (instance != kNone) {
            QVERIFY(server.Listen());
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The home and data folders lie in the temporary folder, so the binary does not pick up
        // the settings of the user who runs the tests.
        env.insert("OrvaneOS_OVM_HOME", dir_.path() + "/home");
        env.insert("HOME", dir_.path() + "/user");
        env.insert("XDG_DATA_HOME", dir_.path() + "/user/data");
        // Qt warns on standard error without one.
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(TestSupport::EmulatorPath(), arguments);
        QVERIFY(process.waitForStarted(TestSupport::kComesWithinMs));
        // The event loop runs meanwhile, so that the server here can answer.
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                                TestSupport::kComesWithinMs));
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());

        // Checked before the exit code, which has no meaning after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
        if (error.isEmpty()) {
            QCOMPARE(err, QString());
        } else {
            // One newline in the whole output rules out extra warnings, while startsWith leaves
            // room for more detail at the end of that line.
            QCOMPARE(err.count('\n'), 1);
            QVERIFY2(err.startsWith(error), qPrintable(err));
        }
        if (QTest::currentDataTag() == QLatin1String("logzip, done")) {
            bool ok = false;
            // The count alone would not show that the archive was read correctly, so ok is checked
            // as well.
            QCOMPARE(TestSupport::ReadZip(dir_.path() + "/out.zip", &ok).size(), 2);
            QVERIFY(ok);
        }
        if (QTest::currentDataTag() == QLatin1String("stop, done")) {
            // The command may end before its request has been handled here, so the count is waited
            // for. Comparing with 1 also rejects a request that was sent twice.
            QVERIFY(QTest::qWaitFor([&] { return requests == 1; }, TestSupport::kComesWithinMs));
        }
    }

private:
    static QString Name()
    {
        // The process id keeps two runs of this test at the same time from meeting under one
        // instance name.
        return QStringLiteral("SubCmdResults%1").arg(QCoreApplication::applicationPid());
    }

    QTemporaryDir dir_;
    QTemporaryDir runtime_;  // 0700, as the runtime folder must be
};

QTEST_GUILESS_MAIN(TestSubCommandResults)
#include "tst_subcommandresults.moc"
