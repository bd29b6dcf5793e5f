// The sub-command table: which command lines name a sub-command, which pass
// its check, and what "logzip" makes of the running instance's reply. No
// instance of the devices named here runs, so a command that passes its check
// fails to reach one (2); a refused one gives 1.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/DevicePaths.h"
#include "app/SingleInstanceServer.h"
#include "app/SubCommands.h"
#include "tests/app/ZipReader.h"

class TestSubCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir().mkpath(dir_.path() + "/rel"));
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    void cleanup() { g_ovmName.clear(); }

    void dispatch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("result");
        const QString p = "emulator";
        // Names of this run only: no instance serves them.
        const QString name = QStringLiteral("SubCmd%1").arg(QCoreApplication::applicationPid());
        const QString name60 = name.leftJustified(60, 'n');
        const QString name61 = name.leftJustified(61, 'n');
        const QString folder = dir_.path() + "/";
        const QString path200 = folder + QString(200 - folder.size(), 'z');
        const QString path201 = folder + QString(201 - folder.size(), 'z');

        QTest::newRow("program only") << QStringList{p} << int(kNoCommand);
        QTest::newRow("launch options") << QStringList{p, "-ovm", name} << int(kNoCommand);
        QTest::newRow("capital Stop") << QStringList{p, "Stop", name} << int(kNoCommand);
        QTest::newRow("exit") << QStringList{p, "exit"} << int(kCommandDone);
        QTest::newRow("exit and more") << QStringList{p, "exit", "now"} << int(kCommandCheckFailed);

        QTest::newRow("stop 60") << QStringList{p, "stop", name60} << int(kCommandFailed);
        QTest::newRow("stop 61") << QStringList{p, "stop", name61} << int(kCommandCheckFailed);
        QTest::newRow("stop no name") << QStringList{p, "stop"} << int(kCommandCheckFailed);
        QTest::newRow("stop two names")
            << QStringList{p, "stop", name, name} << int(kCommandCheckFailed);
        QTest::newRow("stop parent") << QStringList{p, "stop", ".."} << int(kCommandCheckFailed);
        QTest::newRow("stop path") << QStringList{p, "stop", "a/b"} << int(kCommandCheckFailed);
        QTest::newRow("stop windows path")
            << QStringList{p, "stop", "a\\b"} << int(kCommandCheckFailed);

        const QString zip = folder + "logs.zip";
        QTest::newRow("logzip --name")
            << QStringList{p, "logzip", "--name", name, zip} << int(kCommandFailed);
        QTest::newRow("logzip -n")
            << QStringList{p, "logzip", "-n", name, zip} << int(kCommandFailed);
        QTest::newRow("logzip -N")
            << QStringList{p, "logzip", "-N", name, zip} << int(kCommandCheckFailed);
        QTest::newRow("logzip --Name")
            << QStringList{p, "logzip", "--Name", name, zip} << int(kCommandCheckFailed);
        QTest::newRow("logzip name 60")
            << QStringList{p, "logzip", "-n", name60, zip} << int(kCommandFailed);
        QTest::newRow("logzip name 61")
            << QStringList{p, "logzip", "-n", name61, zip} << int(kCommandCheckFailed);
        QTest::newRow("logzip path 200")
            << QStringList{p, "logzip", "-n", name, path200} << int(kCommandFailed);
        QTest::newRow("logzip path 201")
            << QStringList{p, "logzip", "-n", name, path201} << int(kCommandCheckFailed);
        QTest::newRow("logzip missing folder")
            << QStringList{p, "logzip", "-n", name, folder + "missing/logs.zip"}
            << int(kCommandCheckFailed);
        QTest::newRow("logzip relative")
            << QStringList{p, "logzip", "-n", name, "rel/logs.zip"} << int(kCommandFailed);
        QTest::newRow("logzip relative missing")
            << QStringList{p, "logzip", "-n", name, "nope/logs.zip"} << int(kCommandCheckFailed);
        QTest::newRow("logzip backslashes")
            << QStringList{p, "logzip", "-n", name, "rel\\logs.zip"} << int(kCommandFailed);
        QTest::newRow("logzip no path")
            << QStringList{p, "logzip", "-n", name} << int(kCommandCheckFailed);
    }

    void dispatch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, result);
        QCOMPARE(DispatchCommand(arguments), result);
    }

    // "stop" makes its device the current one, so its log lines go there.
    void stopSetsTheDevice()
    {
        const QString name = QStringLiteral("SubCmdStop%1").arg(QCoreApplication::applicationPid());
        DispatchCommand({"emulator", "stop", name});
        QCOMPARE(g_ovmName, name);
    }

    void logzipReply_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("entries");
        const QString logs = dir_.path() + "/logs";
        QTest::newRow("the device's logs")
            << QVariant(QVariantMap{{"result", true}, {"data", logs}}) << int(kCommandDone)
            << QStringList{"Emulator.log", "Emulator.log.0", "system.log", "qemu.log"};
        QTest::newRow("folder without logs")
            << QVariant(QVariantMap{{"result", true}, {"data", dir_.path() + "/rel"}})
            << int(kCommandFailed) << QStringList();
        QTest::newRow("result false") << QVariant(QVariantMap{{"result", false}, {"data", logs}})
                                      << int(kCommandFailed) << QStringList();
        QTest::newRow("result not a bool")
            << QVariant(QVariantMap{{"result", "true"}, {"data", logs}}) << int(kCommandFailed)
            << QStringList();
        QTest::newRow("no data") << QVariant(QVariantMap{{"result", true}}) << int(kCommandFailed)
                                 << QStringList();
        QTest::newRow("not a map")
            << QVariant(QStringLiteral("yes")) << int(kCommandFailed) << QStringList();
    }

    // An instance answers as told; only a good reply makes an archive, with
    // the log files in their order.
    void logzipReply()
    {
        QFETCH(QVariant, reply);
        QFETCH(int, result);
        QFETCH(QStringList, entries);
        const QString logs = dir_.path() + "/logs";
        QVERIFY(QDir().mkpath(logs));
        for (const QString name : {"qemu.log", "system.log", "Emulator.log.0", "Emulator.log"}) {
            QFile file(logs + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(name.toUtf8() + " content\n");
        }
        const QString name = QStringLiteral("SubCmdZip%1").arg(QCoreApplication::applicationPid());
        SingleInstanceServer server(name);
        QVariantMap request;
        server.SetHandler([&](const QVariantMap& message) {
            request = message;
            return reply;
        });
        QVERIFY(server.Listen());
        const QString zip = dir_.path() + "/out.zip";
        QFile::remove(zip);

        QCOMPARE(DispatchCommand({"emulator", "logzip", "-n", name, zip}), result);
        QCOMPARE(request.value("type").toInt(), 1);
        if (entries.isEmpty()) {
            if (QFile::exists(zip)) {
                QCOMPARE(ReadZip(zip).size(), 0);
            }
            return;
        }
        bool ok = false;
        const QList<ZipEntry> archive = ReadZip(zip, &ok);
        QVERIFY(ok);
        QStringList names;
        for (const ZipEntry& entry : archive) {
            names << entry.name;
            QCOMPARE(entry.content, entry.name.toUtf8() + " content\n");
        }
        QCOMPARE(names, entries);
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestSubCommands)
#include "tst_subcommands.moc"
