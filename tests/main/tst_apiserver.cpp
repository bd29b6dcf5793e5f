// The running instance's request handler, reached over the real local channel:
// "stop" quits when no engine runs, "collect the logs" names the device folder
// and keeps the last guest log when the engine cannot give a new one, and any
// other type is refused. A stop closes a box that is open, so that no box
// stands over the save.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include "app/DevicePaths.h"
#include "app/SingleInstanceClient.h"
#include "engine/EmulatorClient.h"
#include "main/ApiServer.h"

namespace {
constexpr int kNoQuit = 5;
constexpr int kWatchdog = 99;
}  // namespace

class TestApiServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        SetOvmHome(home_.path());
        // Channel names are machine-wide: one of this run's own.
        g_ovmName = QStringLiteral("ApiServerTest%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QDir().mkpath(GetDeviceDir()));
    }

    void requests_data()
    {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<bool>("quits");
        const QVariantMap ok{{"result", true}};
        QTest::newRow("stop") << QVariantMap{{"type", 0}} << ok << true;
        QTest::newRow("no type is a stop") << QVariantMap{{"other", 3}} << ok << true;
        QTest::newRow("non-numeric type is a stop") << QVariantMap{{"type", "x"}} << ok << true;
        QTest::newRow("collect the logs")
            << QVariantMap{{"type", 1}} << QVariantMap{{"result", true}, {"data", QString()}}
            << false;
        QTest::newRow("unknown type")
            << QVariantMap{{"type", 7}} << QVariantMap{{"result", false}} << false;
    }

    void requests()
    {
        QFETCH(QVariantMap, message);
        QFETCH(QVariantMap, reply);
        QFETCH(bool, quits);
        if (reply.contains("data")) {
            reply.insert("data", GetDeviceDir());
        }
        // No engine answers here: the last guest log must survive the request.
        const QByteArray lastLog = "2024-03-05 07:08:09-pid:1-tid:1-level:4-last words\n";
        {
            QFile log(GetDeviceDir() + "/system.log");
            QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
            log.write(lastLog);
        }

        LaunchOptions options;
        options.ovmName = g_ovmName;
        EmulatorClient engineClient;  // of no engine
        ApiServer server(options, &engineClient);
        server.Start();
        QVERIFY(server.IsListening());

        QVariant answer;
        // Ends the loop a little after the reply, unless the request quit it.
        QTimer settle;
        settle.setSingleShot(true);
        connect(&settle, &QTimer::timeout, [] { QCoreApplication::exit(kNoQuit); });
        QTimer::singleShot(0, [&] {
            SingleInstanceClient client(g_ovmName);
            answer = client.Request(message, 5000);
            settle.start(300);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kWatchdog); });
        watchdog.start(10000);
        const int code = QCoreApplication::exec();
        watchdog.stop();

        QCOMPARE(code, quits ? 0 : kNoQuit);
        QCOMPARE(answer.toMap(), reply);
        QFile log(GetDeviceDir() + "/system.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), lastLog);
    }

    void stopClosesAnOpenBox()
    {
        LaunchOptions options;
        options.ovmName = g_ovmName;
        EmulatorClient engineClient;
        ApiServer server(options, &engineClient);
        server.Start();
        QVERIFY(server.IsListening());

        QDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QCOMPARE(QApplication::activeModalWidget(), &box);
        QTimer::singleShot(0, [] {
            SingleInstanceClient client(g_ovmName);
            client.Request(QVariantMap{{"type", 0}}, 5000);
        });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(kWatchdog); });
        watchdog.start(10000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(!box.isVisible());
    }

private:
    QTemporaryDir home_;
};

QTEST_MAIN(TestApiServer)
#include "tst_apiserver.moc"
