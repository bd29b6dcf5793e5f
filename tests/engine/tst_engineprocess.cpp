// The engine process object: its command line, the environment and working
// folder it is started with, its output log, and an engine that cannot be
// started at all.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/DevicePaths.h"
#include "engine/InitEmulatorEnv.h"
#include "engine/EmulatorClient.h"
#include "engine/InThread.h"
#include "engine/SnapshotTimer.h"
#include "platform/Platform.h"
#include "tests/support/Host.h"
#include "tests/support/ModalBoxCloser.h"

using TestSupport::ModalBoxCloser;

class TestEngineProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        SetOvmHome(home_.path());
        g_ovmName = QStringLiteral("Dev1");
        QVERIFY(QDir().mkpath(GetDeviceDir()));
    }

    void commandLine_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("debug");
        QTest::addColumn<bool>("glError");
        QTest::addColumn<QStringList>("expected");
        const QStringList head{"-writable-system", "-ovm", "Phone1"};
        QTest::newRow("plain") << 8554 << "" << false << head + QStringList{"-grpc", "8554"};
        QTest::newRow("gl error and debug")
            << 8555 << "1" << true
            << head + QStringList{
                          "-gpu", "swiftshader_indirect", "-no-snapshot", "-debug", "1", "-grpc",
                          "8555"};
        QTest::newRow("debug only") << 8554 << "verbose" << false
                                    << head + QStringList{"-debug", "verbose", "-grpc", "8554"};
        QTest::newRow("no port") << 0 << "" << false << head;
    }

    void commandLine()
    {
        QFETCH(int, port);
        QFETCH(QString, debug);
        QFETCH(bool, glError);
        QFETCH(QStringList, expected);
        QCOMPARE(InThread::EngineArguments("Phone1", port, debug, glError), expected);
    }

    void environment_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("with PATH") << "/usr/local/bin:/usr/bin";
        QTest::newRow("empty PATH") << "";
    }

    // The engine's folder and the library folders lead PATH, in this order,
    // and nothing adds an empty entry (which would mean the working folder).
    void environment()
    {
        QFETCH(QString, path);
        const QByteArray saved = qgetenv("PATH");
        qputenv("PATH", path.toUtf8());
        QProcess process;
        QVERIFY(InitEmulatorEnv::SetQemuEnv(&process));
        QVERIFY(InitEmulatorEnv::SetLibEnv(&process));
        const QString ownPath = QString::fromUtf8(qgetenv("PATH"));
        qputenv("PATH", saved);

        const QString app = GetAppDir();
        const QString engineDir = app + "/qemu/linux-x86_64";
        QCOMPARE(ownPath, path.isEmpty() ? engineDir : engineDir + ":" + path);
        QCOMPARE(process.workingDirectory(), app);
        const QProcessEnvironment env = process.processEnvironment();
        QStringList expected{app + "/lib64/gles_swiftshader", app + "/lib64", app + "/lib64/qt/lib",
                             engineDir};
        if (!path.isEmpty()) {
            expected << path.split(':');
        }
        QCOMPARE(env.value("PATH").split(':'), expected);
        QCOMPARE(env.value("OrvaneOS_OVM_HOME"), GetOvmHome());
    }

    void glIntegrationOnlyFromTheUser_data()
    {
        QTest::addColumn<QByteArray>("user");  // null: not set
        QTest::newRow("not set") << QByteArray();
        QTest::newRow("named") << QByteArray("xcb_glx");
        QTest::newRow("empty, Qt's own choice") << QByteArray("");
    }

    // The front end leaves Qt's OpenGL integration out for itself; the engine,
    // which draws with the GPU, gets the variable only as the user set it.
    void glIntegrationOnlyFromTheUser()
    {
        QFETCH(QByteArray, user);
        const char* const names[] = {"QT_XCB_GL_INTEGRATION", "QT_QPA_PLATFORM", "DISPLAY"};
        QList<QByteArray> saved;
        for (const char* name : names) {
            saved << (qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        }
        const auto set = [](const char* name, const QByteArray& value) {
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        };
        set("QT_XCB_GL_INTEGRATION", user);
        qunsetenv("QT_QPA_PLATFORM");
        qputenv("DISPLAY", ":7");
        QVERIFY(Platform::PrepareGuiPlatform(false));
        const QByteArray own = qgetenv("QT_XCB_GL_INTEGRATION");
        QProcess process;
        QVERIFY(InitEmulatorEnv::SetQemuEnv(&process));
        const QProcessEnvironment first = process.processEnvironment();
        QVERIFY(InitEmulatorEnv::SetLibEnv(&process));
        const QProcessEnvironment env = process.processEnvironment();
        for (int i = 0; i < saved.size(); ++i) {
            set(names[i], saved.at(i));
        }

        QCOMPARE(own, user.isNull() ? QByteArray("none") : user);
        for (const QProcessEnvironment& given : {first, env}) {
            QCOMPARE(given.contains("QT_XCB_GL_INTEGRATION"), !user.isNull());
            QCOMPARE(given.value("QT_XCB_GL_INTEGRATION").toUtf8(),
                     user.isNull() ? QByteArray() : user);
            QCOMPARE(given.value("DISPLAY"), QStringLiteral(":7"));
        }
    }

    // Both streams land in the one log, whole and in order, and an earlier
    // run's output is gone.
    void outputLog()
    {
        const QString log = home_.path() + "/qemu.log";
        {
            QFile old(log);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(4096, 'o') + "\nearlier run\n");
        }
        QProcess process;
        InitEmulatorEnv::SetLogFile(&process, log);
        process.start("sh", {"-c", "for i in 1 2 3; do echo out$i; echo err$i >&2; done"});
        QVERIFY(process.waitForFinished(10000));
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("out1\nerr1\nout2\nerr2\nout3\nerr3\n"));
    }

    void engineThatCannotStart_data()
    {
        QTest::addColumn<bool>("glError");
        QTest::addColumn<QString>("text");
        QTest::newRow("start error") << false << "emulator_start_err_info";
        QTest::newRow("gpu driver") << true << "gpu_driver_not_support_cause";
    }

    // There is no engine beside the test program: the error box comes from
    // within the start, the engine never counts as running, and the status
    // thread that polls for it still ends when asked.
    void engineThatCannotStart()
    {
        QFETCH(bool, glError);
        QFETCH(QString, text);
        const QString marker = GetDeviceDir() + "/gl_error";
        if (glError) {
            QFile file(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ModalBoxCloser boxes;
        EmulatorClient client;
        InThread engine(&client, SnapshotTimer::GetInstance(), "Dev1", 1, QString());
        QVERIFY(engine.StartQemu());
        QFile::remove(marker);
        QCOMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Shown(text), qPrintable(boxes.Boxes().value(0).join('|')));
        QVERIFY(!engine.IsRunning());
        QCOMPARE(engine.Pid(), 0);

        engine.CheckVmStatus();
        QTest::qWait(100);  // the status thread is polling when asked to stop
        QElapsedTimer stopping;
        stopping.start();
        engine.StopStatusThread();
        QVERIFY(stopping.elapsed() < InThread::kPollIntervalMs + 3000);
        // Stopping an engine that never ran shows nothing more.
        engine.StopQemu();
        QTest::qWait(100);  // room for a second box, which must not come
        QCOMPARE(boxes.Count(), 1);
    }

private:
    QTemporaryDir home_;
};

QTEST_MAIN(TestEngineProcess)
#include "tst_engineprocess.moc"
