// Launch options: which command lines are valid, what they store, and that a
// device name can never lead out of the device home.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "app/DevicePaths.h"
#include "app/LaunchOptions.h"
#include "tests/support/Argv.h"

using TestSupport::Argv;

class TestLaunchOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        longDir_ = home_.path() + QLatin1Char('/');
        longDir_ += QString(200 - longDir_.size(), QLatin1Char('d'));
        QVERIFY(QDir().mkpath(longDir_));
        QCOMPARE(longDir_.size(), 200);
    }

    void init()
    {
        g_ovmName.clear();
        g_ovmHomeOverride.clear();
        qunsetenv("OrvaneOS_OVM_HOME");
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("debug");

        const QString home = home_.path();
        const QString name60(60, QLatin1Char('n'));
        const QString name61(61, QLatin1Char('n'));
        const QString path201 = longDir_ + QLatin1Char('x');

        QTest::newRow("no arguments") << QStringList{} << false << ""
                                      << ""
                                      << "";
        QTest::newRow("-ovm alone (argc 2)") << QStringList{"-ovm"} << false << ""
                                             << ""
                                             << "";
        QTest::newRow("name only") << QStringList{"-ovm", "Dev1"} << true << "Dev1"
                                   << ""
                                   << "";
        QTest::newRow("all three") << QStringList{"-ovm", "Dev1", "-path", home, "-debug", "init"}
                                   << true << "Dev1" << home << "init";
        QTest::newRow("name of 60") << QStringList{"-ovm", name60} << true << name60 << ""
                                    << "";
        QTest::newRow("name of 61") << QStringList{"-ovm", name61} << false << ""
                                    << ""
                                    << "";
        QTest::newRow("path of 200")
            << QStringList{"-ovm", "D", "-path", longDir_} << true << "D" << longDir_ << "";
        QTest::newRow("path of 201") << QStringList{"-ovm", "D", "-path", path201} << false << "D"
                                     << ""
                                     << "";
        QTest::newRow("missing folder")
            << QStringList{"-ovm", "D", "-path", home + "/nope"} << false << "D"
            << ""
            << "";
        QTest::newRow("last option without value")
            << QStringList{"-ovm", "D", "-debug"} << false << "D"
            << ""
            << "";
        QTest::newRow("stray word after a pair")
            << QStringList{"-ovm", "D", "stray"} << false << "D"
            << ""
            << "";
        QTest::newRow("value taken even when an option word")
            << QStringList{"-ovm", "-path", home} << false << "-path"
            << ""
            << "";
        QTest::newRow("repeated option overwrites")
            << QStringList{"-ovm", "A", "-ovm", "B"} << true << "B"
            << ""
            << "";
        QTest::newRow("no -ovm is valid here")
            << QStringList{"-path", home, "-debug", "x"} << true << "" << home << "x";
        QTest::newRow("option names are case-sensitive")
            << QStringList{"-OVM", "Dev1"} << false << ""
            << ""
            << "";
        QTest::newRow("debug of 61") << QStringList{"-debug", QString(61, 'x')} << false << ""
                                     << ""
                                     << "";
        // A device name is one folder inside the home.
        QTest::newRow("name ..") << QStringList{"-ovm", "..", "-path", home} << false << ""
                                 << ""
                                 << "";
        QTest::newRow("name .") << QStringList{"-ovm", "."} << false << ""
                                << ""
                                << "";
        QTest::newRow("name ../x") << QStringList{"-ovm", "../x", "-path", home} << false << ""
                                   << ""
                                   << "";
        QTest::newRow("name with /") << QStringList{"-ovm", "a/b"} << false << ""
                                     << ""
                                     << "";
        QTest::newRow("name with backslash") << QStringList{"-ovm", "a\\b"} << false << ""
                                             << ""
                                             << "";
        QTest::newRow("dots inside a name are fine")
            << QStringList{"-ovm", "my..dev.1"} << true << "my..dev.1"
            << ""
            << "";
    }

    void parse()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, debug);

        Argv args(words);
        const LaunchOptions options = ParseLaunchOptions(args.argc(), args.argv());
        QCOMPARE(options.valid, valid);
        QCOMPARE(options.ovmName, name);
        QCOMPARE(options.path, path);
        QCOMPARE(options.debug, debug);
    }

    // Only a valid command line sets the device name and exports the home.
    void validOptionsSetTheDevice()
    {
        Argv good(QStringList{"-ovm", "Dev1", "-path", home_.path()});
        ParseLaunchOptions(good.argc(), good.argv());
        QCOMPARE(g_ovmName, QStringLiteral("Dev1"));
        QCOMPARE(QString::fromLocal8Bit(qgetenv("OrvaneOS_OVM_HOME")), home_.path());

        init();
        Argv bad(QStringList{"-path", home_.path(), "-ovm", "../x"});
        ParseLaunchOptions(bad.argc(), bad.argv());
        QVERIFY(g_ovmName.isEmpty());
        QVERIFY(g_ovmHomeOverride.isEmpty());
        QVERIFY(qgetenv("OrvaneOS_OVM_HOME").isEmpty());
    }

private:
    QTemporaryDir home_;
    QString longDir_;
};

QTEST_GUILESS_MAIN(TestLaunchOptions)
#include "tst_launchoptions.moc"
