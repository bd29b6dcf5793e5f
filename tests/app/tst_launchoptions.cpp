// Launch options: which command lines are valid, what they store, and that a
// device name can never lead out of the device home; the device folder that
// another start's command line, folder and environment give.
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include "app/DevicePaths.h"
#include "app/LaunchOptions.h"
#include "tests/support/Argv.h"

using TestSupport::Argv;

// Runs command lines through ParseLaunchOptions and DeviceDirOfStart and compares every stored
// value, not just the verdict. ParseLaunchOptions also leaves its result in g_ovmName,
// g_ovmHomeOverride and an environment variable, so init() clears all three before each row.
// DeviceDirOfStart must work only from the arguments, folder and environment it is handed; its
// test plants different values in this process to show that they are ignored. initTestCase() has
// to run before parse_data(), which builds rows from longDir_.
class TestLaunchOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        // Pads the temporary path to exactly 200 characters: a home of 20 characters becomes 21
        // with the slash and gets 179 times 'd'. A temporary path that is already longer gets no
        // padding and fails the size check below.
        longDir_ = home_.path() + QLatin1Char('/');
        longDir_ += QString(200 - longDir_.size(), QLatin1Char('d'));
        // The folder must exist, because a -path to a missing folder is refused and the row for
        // 200 would then fail for the wrong reason.
        QVERIFY(QDir().mkpath(longDir_));
        QCOMPARE(longDir_.size(), 200);
    }

    // Qt Test calls this before each test function and each data row; validOptionsSetTheDevice()
    // also calls it by hand between its two command lines.
    void init()
    {
        g_ovmName.clear();
        g_ovmHomeOverride.clear();
        qunsetenv("OrvaneOS_OVM_HOME");
    }

    // Refused lines have expected values too: pairs read before the bad word keep their value,
    // while a refused value is not stored. So "-ovm D stray" is invalid with the name "D", and a
    // name of 61 characters leaves the name empty.
    void parse_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("debug");

        const QString home = home_.path();
        // 60 characters is the longest name accepted and 61 the shortest refused.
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
        // Options come in pairs, so a last word without a value spoils the line, though "D" was
        // already stored.
        QTest::newRow("last option without value")
            << QStringList{"-ovm", "D", "-debug"} << false << "D"
            << ""
            << "";
        QTest::newRow("stray word after a pair")
            << QStringList{"-ovm", "D", "stray"} << false << "D"
            << ""
            << "";
        // The word after -ovm is its value whatever it looks like. That leaves the home path
        // standing where an option name is due, which makes the line invalid.
        QTest::newRow("value taken even when an option word")
            << QStringList{"-ovm", "-path", home} << false << "-path"
            << ""
            << "";
        QTest::newRow("repeated option overwrites")
            << QStringList{"-ovm", "A", "-ovm", "B"} << true << "B"
            << ""
            << "";
        // The parser itself does not insist on a device: the line is valid with an empty name, and
        // callers have to check for that.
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
        // "." would be the home itself and ".." its parent, so neither names a folder inside it.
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
        // Dots are refused only when they are the whole name or part of a path step.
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
        // The returned options are ignored here; only the globals and the exported variable
        // matter.
        Argv good(QStringList{"-ovm", "Dev1", "-path", home_.path()});
        ParseLaunchOptions(good.argc(), good.argv());
        QCOMPARE(g_ovmName, QStringLiteral("Dev1"));
        QCOMPARE(QString::fromLocal8Bit(qgetenv("OrvaneOS_OVM_HOME")), home_.path());

        // Wipes what the good line set, or the checks for empty values below would see "Dev1".
        init();
        // The good -path comes before the bad name, so a parser that exported the home as soon as
        // it read it would be caught here.
        Argv bad(QStringList{"-path", home_.path(), "-ovm", "../x"});
        ParseLaunchOptions(bad.argc(), bad.argv());
        QVERIFY(g_ovmName.isEmpty());
        QVERIFY(g_ovmHomeOverride.isEmpty());
        QVERIFY(qgetenv("OrvaneOS_OVM_HOME").isEmpty());
    }

    // %B stays a placeholder in these rows because the test makes a new temporary folder for each
    // row and fills in its path there.
    void deviceFolderOfAnotherStart_data()
    {
        QTest::addColumn<QStringList>("words");  // %B: the folder of the homes
        QTest::addColumn<QString>("folder");     // its current folder, in %B
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("expected");  // in %B; empty: it starts no device

        const QString deployed = "Marlek/OrvaneOSEmulator/deployed/D";
        // All three sources are set at once, so a -path row shows that -path wins. Later rows drop
        // entries to show the next in line: the home variable, then XDG_DATA_HOME, then HOME.
        const QStringList envAndData = {"OrvaneOS_OVM_HOME=%B/env", "XDG_DATA_HOME=%B/xdg",
                                        "HOME=%B/user"};
        QTest::newRow("-path") << QStringList{"-ovm", "D", "-path", "%B/given"} << "cwd"
                               << envAndData << "given/D";
        QTest::newRow("-path relative to its folder")
            << QStringList{"-ovm", "D", "-path", "rel"} << "cwd" << envAndData << "cwd/rel/D";
        // An existing device folder comes back with links resolved and no trailing slash: link/
        // leads to given, so the answer is given/D.
        QTest::newRow("-path through a link")
            << QStringList{"-ovm", "D", "-path", "%B/link/"} << "cwd" << envAndData << "given/D";
        QTest::newRow("its OrvaneOS_OVM_HOME")
            << QStringList{"-ovm", "D"} << "cwd" << envAndData << "env/D";
        QTest::newRow("its OrvaneOS_OVM_HOME relative to its folder")
            << QStringList{"-ovm", "D"} << "" << QStringList{"OrvaneOS_OVM_HOME=env"} << "env/D";
        QTest::newRow("its XDG_DATA_HOME")
            << QStringList{"-ovm", "D"} << "cwd"
            << QStringList{"XDG_DATA_HOME=%B/xdg", "HOME=%B/user"} << "xdg/" + deployed;
        QTest::newRow("its HOME") << QStringList{"-ovm", "D"} << "cwd"
                                  << QStringList{"HOME=%B/user/"}
                                  << "user/.local/share/" + deployed;
        // With no device folder to resolve, the path keeps the link as written: link/Gone, not
        // given/Gone.
        QTest::newRow("a device folder that is not there")
            << QStringList{"-ovm", "Gone", "-path", "%B/link"} << "cwd" << envAndData
            << "link/Gone";
        QTest::newRow("a sub-command") << QStringList{"stop", "D"} << "cwd" << envAndData << "";
        QTest::newRow("no device")
            << QStringList{"-path", "%B/given", "-debug", "x"} << "cwd" << envAndData << "";
        // It would be there from this process's folder.
        QTest::newRow("a relative -path that its folder lacks")
            << QStringList{"-ovm", "D", "-path", "rel"} << "env" << envAndData << "";
    }

    // Nothing of this process's own folder and environment counts.
    void deviceFolderOfAnotherStart()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, folder);
        QFETCH(QStringList, env);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Results have links resolved, so the base must have too; otherwise a temporary folder
        // behind a link would never match.
        const QString base = QDir(dir.path()).canonicalPath();
        // rel/D and own/D are decoys: they can be found only through this process's current folder
        // and its own environment variable.
        for (const char* made :
             {"given/D", "cwd/rel/D", "env/D", "xdg/Marlek/OrvaneOSEmulator/deployed/D",
              "user/.local/share/Marlek/OrvaneOSEmulator/deployed/D", "rel/D", "own/D"}) {
            QVERIFY(QDir().mkpath(base + "/" + made));
        }
        QVERIFY(QFile::link(base + "/given", base + "/link"));
        const QString ownFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(base));
        qputenv("OrvaneOS_OVM_HOME", (base + "/own").toLocal8Bit());

        QProcessEnvironment environment;
        for (const QString& entry : env) {
            // Splits at the first '=' only, so a value may contain further ones.
            environment.insert(entry.section('=', 0, 0), entry.section('=', 1).replace("%B", base));
        }
        QStringList arguments = {"emulator"};
        for (const QString& word : words) {
            arguments << QString(word).replace("%B", base);
        }
        QString name;
        const QString found = DeviceDirOfStart(
            arguments, folder.isEmpty() ? base : base + "/" + folder, environment, &name);
        // Goes back before the first comparison: a failed one returns at once and would leave the
        // process in a folder that is about to be deleted.
        QVERIFY(QDir::setCurrent(ownFolder));
        QCOMPARE(found, expected.isEmpty() ? QString() : base + "/" + expected);
        // In every row that expects a device the second word is the value of -ovm. Where none is
        // expected the name must stay empty as well.
        QCOMPARE(name, expected.isEmpty() ? QString() : words.at(1));
        QVERIFY(g_ovmName.isEmpty());
        QCOMPARE(qgetenv("OrvaneOS_OVM_HOME"), (base + "/own").toLocal8Bit());
    }

private:
    // Created with the test object, so its path is known before any slot runs, and longDir_ inside
    // it is deleted along with it.
    QTemporaryDir home_;
    QString longDir_;
};

QTEST_GUILESS_MAIN(TestLaunchOptions)
#include "tst_launchoptions.moc"
