// The stand-in connector as the front end and later tests rely on it: every
// command line, the guest shell answers from the shared state, the server and
// its key, installs and pushes, the rules, the record, and calls running in
// parallel.
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

#include "engine/KupCommand.h"
#include "tests/support/Host.h"

using TestSupport::Host;

namespace {
// The number is the port that the tests put in a live run file: a run file for port 5556 makes the
// connector list this name. Changing one without the other leaves calls that use this target with
// "target not found".
const QString kTarget = QStringLiteral("emulator-5556");
constexpr qint64 kDeadPid = 2147483647;  // above any pid the kernel hands out

// Runs the connector as a real child process, so each call starts with no memory of the one
// before, and what carries over has to come from the host's files. The limit turns a connector
// that stalls into exit code -1 instead of a test run that stands still.
CommandResult Kup(const QStringList& args, int limitMs = 20000)
{
    return RunCommand(Host::ConnectorProgram(), args, limitMs);
}

// The command stays one argument, with its blanks, pipes and semicolons, so the connector gets the
// text exactly as the test spells it and no local shell splits it.
CommandResult Shell(const QString& command)
{
    return Kup({"-t", kTarget, "shell", command});
}

// Gives a failed check everything the call returned, since the exit code alone rarely tells why a
// connector call went wrong.
QString Dump(const CommandResult& r)
{
    // The two texts go in with one arg() call, which fills %2 and %3 in a single pass. With
    // separate calls, an output that itself contains "%3" would have the error text put into it.
    return QStringLiteral("exit %1\nout: %2\nerr: %3").arg(r.exitCode).arg(r.out, r.err);
}
}  // namespace

// Tests the connector from outside, as a program. Each test that calls it first makes its own Host
// and lays down the run file, the state or the rules there. It then runs the connector through
// Kup() or Shell() and checks the exit code and the texts. Many then read the Host's state or
// record again, to see what the call left behind. The Host comes before any connector call, and
// rules are set after the calls they must not touch.
class TestKupConnector : public QObject {
    Q_OBJECT

private:
    // A host whose engine runs (this process stands for it) and has booted.
    bool Booted(Host& host, bool screenOn = true)
    {
        // The test's own pid is certain to be alive while the test runs, which is what makes the
        // connector take the engine as running. Both writes have to succeed: a false from either
        // one fails the caller's QVERIFY before a connector call could give a misleading answer.
        return host.WriteRunFile(QCoreApplication::applicationPid(), 5556) &&
               host.SetState({{"bootCompleted", true}, {"screenOn", screenOn}});
    }

private slots:
    // Qt Test runs this before the other tests and skips them all if it fails. A connector that
    // was not built thus shows up as one clear failure, not as exit code -1 in every test.
    void initTestCase() { QVERIFY(QFileInfo::exists(Host::ConnectorProgram())); }

    // Covers the two sources of the list, run files and the "kupTargets" state, alone and
    // together.
    void targetListing_data()
    {
        QTest::addColumn<bool>("liveRunFile");
        QTest::addColumn<bool>("deadRunFile");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("engine running")
            << true << false << QStringList{} << QStringList{"emulator-5556"};
        QTest::newRow("engine gone, run file left")
            << false << true << QStringList{} << QStringList{};
        // Both run files are present here, yet emulator-5558 is not expected: a dead run file adds
        // nothing and does not hide the live one. The engine's target comes before the extra one,
        // and the order counts because the whole output is compared.
        QTest::newRow("extra targets") << true << true << QStringList{"emulator-6000"}
                                       << QStringList{"emulator-5556", "emulator-6000"};
        QTest::newRow("nothing") << false << false << QStringList{} << QStringList{};
    }

    void targetListing()
    {
        QFETCH(bool, liveRunFile);
        QFETCH(bool, deadRunFile);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, listed);
        Host host;
        if (liveRunFile) {
            QVERIFY(host.WriteRunFile(QCoreApplication::applicationPid(), 5556));
        }
        if (deadRunFile) {
            // A different port from the live run file, so that in the row with both, a wrongly
            // listed dead engine would show as an extra line, emulator-5558.
            QVERIFY(host.WriteRunFile(kDeadPid, 5558));
        }
        if (!extra.isEmpty()) {
            QVERIFY(host.SetState({{"kupTargets", QJsonArray::fromStringList(extra)}}));
        }
        const CommandResult r = Kup({"list", "targets"});
        QCOMPARE(r.exitCode, 0);
        // The header is expected even when nothing is listed, so an empty list is this one line
        // with exit code 0, not empty output. Each target adds its name, a tab and "device".
        QString expected = "List of targets attached\n";
        for (const QString& target : listed) {
            expected += target + "\tdevice\n";
        }
        QCOMPARE(r.out, expected);
    }

    // Two kinds of refusal are kept apart by exit code: 1 for a well-formed call whose target is
    // not there, 2 with the usage text for a command line that cannot be understood.
    void refusedCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown target") << QStringList{"-t", "emulator-5999", "shell", "ls"} << 1
                                        << "error: target 'emulator-5999' not found";
        QTest::newRow("no command") << QStringList{} << 2 << "usage: kup";
        QTest::newRow("unknown word") << QStringList{"devices"} << 2 << "usage: kup";
        // The target is valid and booted, so the missing package path is the one thing left to
        // refuse.
        QTest::newRow("install without a package")
            << QStringList{"-t", kTarget, "app", "install"} << 2 << "usage: kup";
    }

    void refusedCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, text);
        Host host;
        QVERIFY(Booted(host));
        const CommandResult r = Kup(args);
        QCOMPARE(r.exitCode, exitCode);
        // The text is looked for in both streams together, so these rows fix what is said but not
        // whether it goes to standard output or standard error.
        QVERIFY2((r.out + r.err).contains(text), qPrintable(Dump(r)));
    }

    // Each row gives the guest's state, the commands that lead up to the call and the exact
    // answer. The answers are compared to the last blank and newline, so the indents in the
    // expected texts are part of the check.
    void guestShell_data()
    {
        QTest::addColumn<bool>("booted");
        QTest::addColumn<bool>("screenOn");
        QTest::addColumn<QStringList>("before");  // commands run first
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");

        const QString policy = "dumpsys window policy | grep interactiveState";
        const QString focus = "dumpsys window | grep mCurrentFocus";
        const QString launcher =
            "  mCurrentFocus=Window{5e2a1c0 u0 com.marlek.android.launcher/"
            "com.marlek.android.launcher.hublo.HubloLauncher}\n";
        QTest::newRow("awake") << true << true << QStringList{} << policy << 0
                               << "    interactiveState=INTERACTIVE_STATE_AWAKE\n";
        // The same question without the blank after the pipe. Both spellings have to give the same
        // answer, so the connector cannot accept just one fixed text.
        QTest::newRow("awake, screen watch spelling")
            << true << true << QStringList{} << "dumpsys window policy |grep interactiveState" << 0
            << "    interactiveState=INTERACTIVE_STATE_AWAKE\n";
        QTest::newRow("asleep") << true << false << QStringList{} << policy << 0
                                << "    interactiveState=INTERACTIVE_STATE_SLEEP\n";
        // Before boot there is no matching line, and the answer is what grep gives in that case:
        // nothing printed and exit code 1.
        QTest::newRow("not booted") << false << false << QStringList{} << policy << 1 << "";
        QTest::newRow("launcher focused")
            << true << true << QStringList{} << focus << 0 << launcher;
        // The activity is started in its short form and reported in its long form: in
        // com.example.app/.Main the leading dot stands for the package, which gives
        // com.example.app/com.example.app.Main.
        QTest::newRow("started activity focused")
            << true << true << QStringList{"am start com.example.app/.Main"} << focus << 0
            << "  mCurrentFocus=Window{5e2a1c0 u0 com.example.app/com.example.app.Main}\n";
        // Stopping the app in front leaves no focus at all. It does not fall back to the launcher,
        // which has to be started again to get the focus, as the next row does.
        QTest::newRow("focused app force-stopped")
            << true << true
            << QStringList{"am start com.example.app/.Main", "am force-stop com.example.app"}
            << focus << 0 << "  mCurrentFocus=null\n";
        QTest::newRow("launcher restarted")
            << true << true
            << QStringList{"am force-stop com.marlek.android.launcher",
                           "am start com.marlek.android.launcher/.hublo.HubloLauncher"}
            << focus << 0 << launcher;
        QTest::newRow("start answer")
            << true << true << QStringList{}
            << "am start com.marlek.android.launcher/.hublo.HubloLauncher" << 0
            << "Starting: Intent { cmp=com.marlek.android.launcher/.hublo.HubloLauncher }\n";
        QTest::newRow("settings service")
            << true << true << QStringList{} << "service check settings" << 0
            << "Service settings: found\n";
        // The exit code is 0 although the service is missing, so a caller waiting for boot has to
        // read the text and cannot go by the code.
        QTest::newRow("settings service before boot")
            << false << false << QStringList{} << "service check settings" << 0
            << "Service settings: not found\n";
        // A setting without a value reads as the word "null" with exit code 0, not as an error or
        // an empty line.
        QTest::newRow("setting never set")
            << true << true << QStringList{} << "settings get system mk_is_screen_off_auto" << 0
            << "null\n";
        // Two settings are put and the second is read back, so a value kept without regard to its
        // name or lost between processes would show. The number comes back digit for digit.
        QTest::newRow("setting put")
            << true << true
            << QStringList{"settings put system mk_is_screen_off_auto 0",
                           "settings put system screen_off_timeout 2147483647"}
            << "settings get system screen_off_timeout" << 0 << "2147483647\n";
        // 127 is the code a POSIX shell gives for a command it cannot find.
        QTest::newRow("unknown command") << true << true << QStringList{} << "reboot" << 127 << "";
        // Text is never handed to a real shell.
        QTest::newRow("no shell behind it")
            << true << true << QStringList{} << "service check settings; touch /tmp/x" << 127 << "";
    }

    // Writes the run file and the state itself instead of using Booted(), because some rows need
    // an engine that runs but has not finished booting.
    void guestShell()
    {
        QFETCH(bool, booted);
        QFETCH(bool, screenOn);
        QFETCH(QStringList, before);
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        Host host;
        QVERIFY(host.WriteRunFile(QCoreApplication::applicationPid(), 5556));
        QVERIFY(host.SetState({{"bootCompleted", booted}, {"screenOn", screenOn}}));
        for (const QString& setup : before) {
            const CommandResult r = Shell(setup);
            // A setup command that fails stops the row here, with its output, so that a wrong
            // answer further down can be put down to the command under test.
            QVERIFY2(r.exitCode == 0, qPrintable(Dump(r)));
        }
        const CommandResult r = Shell(command);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, out);
    }

    void emptyShellCommandReadsItsInput()
    {
        Host host;
        QVERIFY(Booted(host));
        // RunCommand closes the child's input, so a connector that reads it for an empty command
        // meets its end at once and leaves with 0. If it waited for more, the 20000 ms limit would
        // end it with -1.
        const CommandResult r = Shell(QString());
        QCOMPARE(r.exitCode, 0);
    }

    void serverStartCreatesTheKey_data()
    {
        QTest::addColumn<bool>("createKey");
        QTest::newRow("creates") << true;
        QTest::newRow("switched off") << false;
    }

    // Follows the server through start, reuse, kill and a second start. The notice on standard
    // error tells whether a call had to start it, and the counters in the state confirm the
    // totals.
    void serverStartCreatesTheKey()
    {
        QFETCH(bool, createKey);
        Host host;
        QVERIFY(host.SetRules({}, createKey));
        // Checked before the first call, since a key that was already there would let the
        // "creates" row pass without anything being created.
        QVERIFY(!QFileInfo::exists(host.KeyPath()));
        CommandResult r = Kup({"list", "targets"});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.contains("server started"));
        QCOMPARE(QFileInfo::exists(host.KeyPath()), createKey);
        if (createKey) {
            // In Qt's permission bits 0x0070 is the group and 0x0007 is everyone else, so the mask
            // has to come out as zero. An owner's read and write passes; a group read bit, 0x0040,
            // would fail.
            QCOMPARE(QFileInfo(host.KeyPath()).permissions() & 0x0077, QFileDevice::Permissions());
        }
        // The second call finds the server up and says nothing. This is why other tests make one
        // call first when they compare standard error exactly.
        r = Kup({"list", "targets"});
        QVERIFY(!r.err.contains("server started"));
        QCOMPARE(Kup({"kill"}).exitCode, 0);
        QCOMPARE(host.State().value("kupKills").toInt(), 1);
        QVERIFY(Kup({"list", "targets"}).err.contains("server started"));
        // Two starts come from the first call and the one after the kill. The call in between and
        // the kill itself add none.
        QCOMPARE(host.State().value("kupServerStarts").toInt(), 2);
    }

    void install_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("package") << "good.apk" << QByteArray("pkg") << 0 << "";
        QTest::newRow("bundle") << "good.bnd" << QByteArray("pkg") << 0 << "";
        // The empty name makes the test use a path ending in .apk that is never written, so the
        // call fails for the missing file and not for the ending.
        QTest::newRow("missing") << "" << QByteArray() << 1
                                 << "Failure [INSTALL_FAILED_INVALID_URI: no such file]\n";
        // The file has content, so it is refused for its name and not for being empty. The next
        // row turns this round: a good name with no content.
        QTest::newRow("not a package")
            << "notes.txt" << QByteArray("x") << 1
            << "Failure [INSTALL_FAILED_INVALID_APK: not a package file]\n";
        QTest::newRow("empty") << "empty.apk" << QByteArray() << 1
                               << "Failure [INSTALL_PARSE_FAILED_NOT_APK: empty package]\n";
    }

    void install()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        Host host;
        QVERIFY(Booted(host));
        QString path = host.Root() + "/missing.apk";
        if (!name.isEmpty()) {
            path = host.Root() + "/" + name;
            QVERIFY(Host::Write(path, content));
        }
        Kup({"list", "targets"});  // the server is up: no notice below
        const CommandResult r = Kup({"-t", kTarget, "app", "install", path});
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.err, err);
        // The state is read after the connector has ended, so it shows what was saved. A refused
        // install must leave no entry, as a caller would otherwise see a package that never went
        // in.
        const QJsonArray installed = host.State().value("installedPackages").toArray();
        if (exitCode == 0) {
            QVERIFY(r.out.contains("Success"));
            QCOMPARE(installed.size(), 1);
            QCOMPARE(installed.at(0).toObject().value("path").toString(), path);
            QCOMPARE(installed.at(0).toObject().value("target").toString(), kTarget);
        } else {
            QCOMPARE(installed.size(), 0);
        }
    }

    void send_data()
    {
        QTest::addColumn<QString>("local");  // "dir/" for a folder, "-" for a missing file
        QTest::addColumn<QString>("guest");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stored");  // under guest-files, empty when refused
        QTest::addColumn<QString>("out");     // part of the standard output
        QTest::newRow("file") << "a.txt"
                              << "/sdcard/Download/a.txt" << 0 << "sdcard/Download/a.txt"
                              << "pushed";
        // The local folder holds one.txt and sub/b.txt, hence 2 files. The row checks the deeper
        // one, which is there only if subfolders are followed.
        QTest::newRow("folder with its content")
            << "dir/"
            << "/sdcard/Download/dir" << 0 << "sdcard/Download/dir/sub/b.txt"
            << "2 file(s) pushed";
        // The guest path names a folder, so the file keeps its own name inside it. The next test
        // method creates that folder beforehand.
        QTest::newRow("into an existing folder")
            << "a.txt"
            << "/sdcard/Download/" << 0 << "sdcard/Download/a.txt"
            << "pushed";
        // The refusals of a push are expected on standard output, unlike those of an install,
        // which go to standard error.
        QTest::newRow("missing local file") << "-"
                                            << "/sdcard/Download/x" << 1 << ""
                                            << "error: cannot stat";
        QTest::newRow("guest path leaving its root") << "a.txt"
                                                     << "/sdcard/../../outside" << 1 << ""
                                                     << "error: invalid guest path";
        QTest::newRow("relative guest path") << "a.txt"
                                             << "sdcard/a.txt" << 1 << ""
                                             << "error: invalid guest path";
    }

    void send()
    {
        QFETCH(QString, local);
        QFETCH(QString, guest);
        QFETCH(int, exitCode);
        QFETCH(QString, stored);
        QFETCH(QString, out);
        Host host;
        QVERIFY(Booted(host));
        QVERIFY(Host::Write(host.Root() + "/src/a.txt", "alpha"));
        QVERIFY(Host::Write(host.Root() + "/src/dir/one.txt", "one"));
        QVERIFY(Host::Write(host.Root() + "/src/dir/sub/b.txt", "beta"));
        QDir().mkpath(host.StateDir() + "/guest-files/sdcard/Download");
        const QString path =
            local == "-" ? host.Root() + "/src/none" : host.Root() + "/src/" + local;
        // cleanPath takes the slash off "dir/", so the connector gets a folder by its plain name
        // and has to find out for itself that it is one.
        const CommandResult r = Kup({"-t", kTarget, "file", "send", QDir::cleanPath(path), guest});
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.out.contains(out), qPrintable(Dump(r)));
        const QJsonArray pushed = host.State().value("pushedFiles").toArray();
        if (stored.isEmpty()) {
            QCOMPARE(pushed.size(), 0);
            QVERIFY(!QFileInfo::exists(host.Root() + "/outside"));
            return;
        }
        QVERIFY2(QFileInfo(host.StateDir() + "/guest-files/" + stored).isFile(),
                 qPrintable(stored));
        // One call makes one entry, even when a folder with two files was pushed, and the entry
        // keeps the guest path as it was given, not the place where the file ended up.
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.at(0).toObject().value("guest").toString(), guest);
    }

    // A large sparse file keeps its size and stays sparse in the guest's files.
    void sparsePushStaysCheap()
    {
        Host host;
        QVERIFY(Booted(host));
        const QString big = host.Root() + "/src/big.img";
        // Unlike Host::Write, QFile does not create missing folders, so src has to exist before
        // the file is opened.
        QDir().mkpath(QFileInfo(big).absolutePath());
        {
            // The block closes the file, which writes out buffered data, before the connector
            // opens it.
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 3 GiB is more than a signed 32-bit size can hold, so the size check also catches one
            // that is cut short on the way. resize() makes the length without writing data, which
            // leaves the file almost all hole.
            QVERIFY(file.resize(3221225472));
            QVERIFY(file.seek(1 << 20));
            file.write("data in the middle");
        }
        const CommandResult r =
            Kup({"-t", kTarget, "file", "send", big, "/sdcard/Download/big.img"});
        QVERIFY2(r.exitCode == 0, qPrintable(Dump(r)));
        const QString stored = host.StateDir() + "/guest-files/sdcard/Download/big.img";
        QCOMPARE(QFileInfo(stored).size(), qint64(3221225472));
        // %b is the number of blocks the file really takes up and %B the size of each in bytes.
        // Their product is the space used, which has to stay under 64 MiB, while a full copy would
        // need 3072 MiB.
        const CommandResult blocks = RunCommand("stat", {"-c", "%b %B", stored}, 10000);
        QCOMPARE(blocks.exitCode, 0);
        const QStringList parts = blocks.out.split(' ');
        QVERIFY(parts.value(0).toLongLong() * parts.value(1).toLongLong() < 64 * 1024 * 1024);
        QFile copy(stored);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.seek(1 << 20));
        // The text is 18 bytes long and lies 1 MiB into the file, with holes on both sides. Size
        // and space alone would also be right for a copy that dropped the data.
        QCOMPARE(copy.read(18), QByteArray("data in the middle"));
    }

    void rules_data()
    {
        QTest::addColumn<QJsonArray>("rules");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");

        // The same harmless call serves every row, so a difference in the result comes from the
        // rules alone. With no rule in the way it prints the awake line and exits with 0.
        const QStringList awake{"-t", kTarget, "shell",
                                "dumpsys window policy | grep interactiveState"};
        const QString awakeOut = "    interactiveState=INTERACTIVE_STATE_AWAKE\n";
        // Without an "exitCode" a failing rule gives 1, and its text comes out as written, with no
        // newline added.
        QTest::newRow("fail") << QJsonArray{QJsonObject{{"command", "shell"},
                                                        {"action", "fail"},
                                                        {"stderr", "Failure [BOOM: rule]"}}}
                              << awake << 1 << ""
                              << "Failure [BOOM: rule]";
        QTest::newRow("print") << QJsonArray{QJsonObject{{"command", "shell"},
                                                         {"contains", "interactive"},
                                                         {"action", "print"},
                                                         {"stdout", "given\n"}}}
                               << awake << 0 << "given\n"
                               << "";
        QTest::newRow("fail with exit code")
            << QJsonArray{QJsonObject{{"command", "*"}, {"action", "fail"}, {"exitCode", 7}}}
            << awake << 7 << ""
            << "";
        QTest::newRow("other command untouched")
            << QJsonArray{QJsonObject{{"command", "install"}, {"action", "fail"}}} << awake << 0
            << awakeOut << "";
        // "dumpsys" is only the start of the command's text, so "equals" does not match and the
        // normal answer comes. The "print" row shows "contains" matching on a part.
        QTest::newRow("equals must match whole")
            << QJsonArray{QJsonObject{
                   {"command", "shell"}, {"equals", "dumpsys"}, {"action", "fail"}}}
            << awake << 0 << awakeOut << "";
        QTest::newRow("other target untouched")
            << QJsonArray{QJsonObject{{"target", "emulator-5554"}, {"action", "fail"}}} << awake
            << 0 << awakeOut << "";
        // The first rule is for another command and is passed over, the second answers, and the
        // third, which would match too, is not reached.
        QTest::newRow("first matching rule")
            << QJsonArray{QJsonObject{{"command", "list"}, {"action", "fail"}},
                          QJsonObject{
                              {"command", "shell"}, {"action", "print"}, {"stdout", "second\n"}},
                          QJsonObject{
                              {"command", "shell"}, {"action", "print"}, {"stdout", "third\n"}}}
            << awake << 0 << "second\n"
            << "";
        // A delay holds the call up and then lets it go on to its normal answer, where the other
        // actions here replace the answer.
        QTest::newRow("delay then normal")
            << QJsonArray{QJsonObject{{"command", "shell"}, {"action", "delay"}, {"ms", 100}}}
            << awake << 0 << awakeOut << "";
    }

    void rules()
    {
        QFETCH(QJsonArray, rules);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        Host host;
        QVERIFY(Booted(host));
        Kup({"list", "targets"});  // the server is up: no notice below
        // Set after the call that starts the server, so that a rule such as "*" is not used on
        // that call.
        QVERIFY(host.SetRules(rules));
        const CommandResult r = Kup(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(r.out, out);
        QCOMPARE(r.err, err);
    }

    // Covers the two ways a rule runs out: after a number of uses, and when the server is killed.
    // Only standard output is compared, so the server's start notice does not matter here.
    void ruleLimits()
    {
        Host host;
        QVERIFY(Booted(host));
        QVERIFY(host.SetRules({QJsonObject{{"id", "twice"},
                                           {"command", "shell"},
                                           {"times", 2},
                                           {"action", "print"},
                                           {"stdout", "ruled\n"}},
                               QJsonObject{{"command", "list"},
                                           {"untilKill", true},
                                           {"action", "print"},
                                           {"stdout", "List of targets attached\n"}}}));
        QCOMPARE(Shell("service check settings").out, QString("ruled\n"));
        QCOMPARE(Shell("service check settings").out, QString("ruled\n"));
        // With "times" at 2, the first two calls get the rule's text and the third gets the normal
        // answer. The count has to live in the state, since each call is a new process.
        QCOMPARE(Shell("service check settings").out, QString("Service settings: found\n"));
        // The third call was not answered by the rule and does not raise its count.
        QCOMPARE(host.State().value("kupRuleHits").toObject().value("twice").toInt(), 2);

        // The rule prints the header alone, so the running engine seems to be gone. The kill ends
        // the rule, and the same call then lists the target again.
        QCOMPARE(Kup({"list", "targets"}).out, QString("List of targets attached\n"));
        Kup({"kill"});
        QCOMPARE(Kup({"list", "targets"}).out,
                 QString("List of targets attached\nemulator-5556\tdevice\n"));
    }

    void crashAndHang()
    {
        Host host;
        QVERIFY(Booted(host));
        QVERIFY(
            host.SetRules({QJsonObject{{"id", "boom"}, {"command", "install"}, {"action", "crash"}},
                           QJsonObject{{"id", "stuck"}, {"command", "send"}, {"action", "hang"}}}));
        QVERIFY(Host::Write(host.Root() + "/a.apk", "pkg"));
        CommandResult r = Kup({"-t", kTarget, "app", "install", host.Root() + "/a.apk"});
        // RunCommand gives -1 for a child that crashed, so this differs from a failing install,
        // which exits with 1.
        QCOMPARE(r.exitCode, -1);
        // The hanging call is ended once its record says it hangs: how long the
        // connector takes to get there is the machine's business.
        const auto events = [&host] {
            QStringList lines;
            for (const QJsonObject& line : host.Record()) {
                lines << line.value("event").toString() + ":" + line.value("rule").toString();
            }
            return lines;
        };
        std::atomic_bool cancel{false};
        // The call blocks until the child ends, so it needs its own thread while this one watches
        // the record. The thread writes to r, which must not be read here before the join.
        std::thread send([&] {
            r = RunCommand(
                Host::ConnectorProgram(),
                {"-t", kTarget, "file", "send", host.Root() + "/a.apk", "/sdcard/Download/a.apk"},
                60000, &cancel);
        });
        const bool hangs = QTest::qWaitFor([&] { return events().contains("hang:stuck"); },
                                           TestSupport::kComesWithinMs);
        // Cancel and join come before the check of hangs. A failed QVERIFY leaves the method at
        // once, and destroying a thread that was not joined would end the whole test program.
        cancel = true;
        send.join();
        QVERIFY(hangs);
        QCOMPARE(r.exitCode, -1);
        // Neither call has an "end" line: the crash and the hang are the last thing each one
        // records.
        QCOMPARE(events(), (QStringList{"start:", "crash:boom", "start:", "hang:stuck"}));
    }

    void malformedRulesAreAnError()
    {
        Host host;
        QVERIFY(Booted(host));
        // Written as a raw file, because SetRules can only produce well-formed rules.
        QVERIFY(Host::Write(host.StateDir() + "/connector-rules.json", "{ not json"));
        const CommandResult r = Kup({"list", "targets"});
        // A listing needs no rule, yet it fails as well: broken rules stop the call instead of
        // being taken as no rules. Exit code 3 keeps this apart from a refused command line, which
        // gives 2.
        QCOMPARE(r.exitCode, 3);
        QVERIFY(r.err.contains("connector-rules.json"));
    }

    void recordHasEveryCall()
    {
        Host host;
        QVERIFY(Booted(host));
        Kup({"list", "targets"});
        Shell("service check settings");
        const QList<QJsonObject> record = host.Record();
        // Two calls with a start and an end line each make 4, in the order the calls were made: 0
        // and 1 belong to the listing, 2 and 3 to the shell call.
        QCOMPARE(record.size(), 4);
        QCOMPARE(record.at(0).value("event").toString(), QString("start"));
        QCOMPARE(record.at(1).value("event").toString(), QString("end"));
        QCOMPARE(record.at(3).value("argv").toArray(),
                 (QJsonArray{"-t", kTarget, "shell", "service check settings"}));
        for (const QJsonObject& line : record) {
            QVERIFY(line.value("pid").toInt() > 0);
        }
        // The pid ties an end to its start, and the end line repeats the start's time, so how long
        // a call took can be read from that one line.
        QCOMPARE(record.at(1).value("pid"), record.at(0).value("pid"));
        QCOMPARE(record.at(1).value("exitCode").toInt(), 0);
        QVERIFY(record.at(1).value("end").toDouble() >= record.at(1).value("start").toDouble());
        QCOMPARE(record.at(1).value("start"), record.at(0).value("time"));
    }

    // Calls at the same time lose none of each other's changes.
    void parallelCallsKeepEveryChange()
    {
        Host host;
        QVERIFY(Booted(host));
        constexpr int kCalls = 8;
        QList<QThread*> threads;
        // -2 is a value that no run here returns, so a slot a thread never filled cannot be taken
        // for success or for the -1 of a failed run. Each thread writes only its own slot.
        QVector<int> codes(kCalls, -2);
        for (int i = 0; i < kCalls; ++i) {
            const QString package = host.Root() + QStringLiteral("/p%1.apk").arg(i);
            QVERIFY(Host::Write(package, "pkg"));
            // The number and the path are copied into the thread, since both loop variables are
            // gone by the time it runs. The results are shared by reference and outlive the
            // threads.
            threads << QThread::create([&codes, i, package] {
                codes[i] = Kup({"-t", kTarget, "app", "install", package}).exitCode;
            });
        }
        // The threads start together only after all packages are written, so that the calls
        // overlap as much as possible.
        for (QThread* thread : threads) {
            thread->start();
        }
        for (QThread* thread : threads) {
            // The wait is longer than the 20000 ms limit of a single call, so a stuck connector is
            // ended by its own limit first and shows as -1 in the codes.
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        QCOMPARE(codes, QVector<int>(kCalls, 0));
        // If two calls read the state, each added its package and both saved, one entry would be
        // lost and fewer than 8 would remain. The record is held to the same rule: 8 calls make 16
        // lines.
        QCOMPARE(host.State().value("installedPackages").toArray().size(), kCalls);
        QCOMPARE(host.Record().size(), 2 * kCalls);
    }
};

QTEST_MAIN(TestKupConnector)
#include "tst_kupconnector.moc"
