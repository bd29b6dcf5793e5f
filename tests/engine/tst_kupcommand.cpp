// The connector's command runner and the search for the tool: exit codes and
// texts, the "output msg:" line, programs that do not start, crash or run past
// their limit, a closed standard input, and the lookup order in the SDK and on
// the search path.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "engine/KupClient.h"
#include "engine/KupCommand.h"
#include "tests/support/Host.h"
#include "tests/support/LogCapture.h"

using TestSupport::Host;
using TestSupport::LogCapture;

namespace {
bool MakeTool(const QString& path)
{
    if (!Host::Write(path, "#!/bin/sh\nexit 0\n")) {
        return false;
    }
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// PATH for the duration of a test.
class SearchPath {
public:
    explicit SearchPath(const QString& path) : saved_(qgetenv("PATH"))
    {
        qputenv("PATH", path.toUtf8());
    }
    ~SearchPath() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};
}  // namespace

class TestKupCommand : public QObject {
    Q_OBJECT

private slots:
    void runnerResults_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("logged");  // the "output msg:" line, or empty for none

        const QString sh = "sh";
        // A limit that only ends a child that hangs: none of these comes near it.
        constexpr int kLimitMs = TestSupport::kComesWithinMs;
        QTest::newRow("success") << sh << QStringList{"-c", "printf 'hello\\n'"} << kLimitMs << 0
                                 << "hello\n"
                                 << ""
                                 << "";
        QTest::newRow("exit 1 with text")
            << sh << QStringList{"-c", "printf ' oops \\n'; exit 1"} << kLimitMs << 1 << " oops \n"
            << ""
            << "output msg: oops";
        QTest::newRow("exit 1 with blanks only")
            << sh << QStringList{"-c", "printf '   \\n'; exit 1"} << kLimitMs << 1 << "   \n"
            << ""
            << "";
        QTest::newRow("error text only")
            << sh << QStringList{"-c", "echo bad >&2; exit 3"} << kLimitMs << 3 << ""
            << "bad\n"
            << "";
        QTest::newRow("utf-8") << sh << QStringList{"-c", "printf '\\303\\244'"} << kLimitMs << 0
                               << QString::fromUtf8("\xc3\xa4") << ""
                               << "";
        QTest::newRow("no limit (0)")
            << sh << QStringList{"-c", "sleep 0.2; echo done"} << 0 << 0 << "done\n"
            << ""
            << "";
        QTest::newRow("no limit (-1)")
            << sh << QStringList{"-c", "sleep 0.2; echo done"} << -1 << 0 << "done\n"
            << ""
            << "";
        QTest::newRow("missing program")
            << "/nonexistent/kup" << QStringList{"list", "targets"} << kLimitMs << -1 << ""
            << ""
            << "";
        QTest::newRow("crash") << sh << QStringList{"-c", "echo before; kill -ABRT $$"} << kLimitMs
                               << -1 << "before\n"
                               << ""
                               << "";
        // Nothing is written to the child: an interactive command sees its
        // input end at once instead of waiting out its limit.
        QTest::newRow("input closed") << "cat" << QStringList{} << kLimitMs << 0 << ""
                                      << ""
                                      << "";
    }

    void runnerResults()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, limitMs);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, logged);

        LogCapture log;
        const CommandResult result = RunCommand(program, arguments, limitMs);
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.out, out);
        QCOMPARE(result.err, err);
        QCOMPARE(log.Count("output msg:"), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            QVERIFY2(log.Texts().contains("[Info] " + logged), qPrintable(log.Texts().join('\n')));
        }
    }

    // A child past its limit is ended at the limit, with what it wrote. The
    // child writes its pid, then sleeps far past any limit here. A limit that
    // passed before the child could write says nothing of the output: the
    // next try leaves it twice the time.
    void childPastItsLimitIsEnded()
    {
        CommandResult result;
        for (int limitMs = 300; limitMs <= TestSupport::kComesWithinMs; limitMs *= 2) {
            QElapsedTimer clock;
            clock.start();
            result = RunCommand("sh", {"-c", "echo $$; exec sleep 600"}, limitMs);
            const qint64 elapsed = clock.elapsed();
            QCOMPARE(result.exitCode, -1);
            QVERIFY2(elapsed >= limitMs, qPrintable(QString::number(elapsed)));
            if (!result.out.isEmpty()) {
                break;
            }
        }
        QVERIFY(result.out.endsWith('\n'));
        const qint64 pid = result.out.trimmed().toLongLong();
        QVERIFY2(pid > 0, qPrintable(result.out));
        // Ended and reaped by the time the run returns.
        QVERIFY(!QFileInfo::exists(QString("/proc/%1").arg(pid)));
    }

    void cancelEndsAChildWithoutLimit()
    {
        constexpr int kChildSeconds = 30;
        std::atomic_bool cancel{false};
        QTimer::singleShot(200, [&cancel] { cancel = true; });
        QElapsedTimer clock;
        clock.start();
        CommandResult result;
        QThread* runner = QThread::create(
            [&] { result = RunCommand("sleep", {QString::number(kChildSeconds)}, -1, &cancel); });
        runner->start();
        QVERIFY(TestSupport::WaitFor([&] { return runner->isFinished(); },
                                     TestSupport::kComesWithinMs));
        delete runner;
        QCOMPARE(result.exitCode, -1);
        // Ended by the cancel, before the child would have ended itself.
        QVERIFY(clock.elapsed() < kChildSeconds * 1000);
    }

    void lookupOrder_data()
    {
        QTest::addColumn<QStringList>("copies");  // subfolders of the folder that hold the tool
        QTest::addColumn<QString>("expected");
        QTest::newRow("toolchains wins over both")
            << QStringList{"toolchains", "tools", "."} << "toolchains";
        QTest::newRow("tools wins over the folder") << QStringList{"tools", "."} << "tools";
        QTest::newRow("the folder itself") << QStringList{"."} << ".";
        QTest::newRow("nowhere") << QStringList{} << "";
    }

    void lookupOrder()
    {
        QFETCH(QStringList, copies);
        QFETCH(QString, expected);
        Host host;
        QVERIFY(host.IsValid());
        const QString folder = host.Root() + "/sdk";
        QDir().mkpath(folder);
        for (const QString& sub : copies) {
            QVERIFY(MakeTool(QDir::cleanPath(folder + "/" + sub + "/kup")));
        }
        LogCapture log;
        const QString found = FindKupPath(folder);
        if (expected.isEmpty()) {
            QCOMPARE(found, QString());
            QCOMPARE(log.Count("kup not found in"), 1);
        } else {
            QCOMPARE(found,
                     QDir::toNativeSeparators(QDir::cleanPath(folder + "/" + expected + "/kup")));
            QCOMPARE(log.Count("kup not found in"), 0);
        }
    }

    void blankFolderSearchesTheSdk()
    {
        Host host;
        QVERIFY(host.MakeSdk());
        QCOMPARE(FindKupPath("   "), host.SdkDir() + "/toolchains/kup");
    }

    void noSdkSearchesNothing()
    {
        Host host;
        QVERIFY(host.IsValid());
        LogCapture log;
        QCOMPARE(FindKupPath(QString()), QString());
        QCOMPARE(log.Count("kup not found in"), 1);
    }

    void searchPathFallback_data()
    {
        QTest::addColumn<QString>("onPath");  // relative to the root; empty: not on the path
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");  // "@" + path relative to the root
        QTest::newRow("in a toolchains folder") << "other/toolchains"
                                                << "kup"
                                                << "@other/toolchains/kup";
        QTest::newRow("in a tools folder") << "other/tools"
                                           << "kup"
                                           << "@other/tools/kup";
        QTest::newRow("elsewhere") << "bin/deep"
                                   << "kup"
                                   << "kup";
        QTest::newRow("not found") << ""
                                   << ""
                                   << "";
    }

    void searchPathFallback()
    {
        QFETCH(QString, onPath);
        QFETCH(QString, first);
        QFETCH(QString, second);
        Host host;
        QVERIFY(host.MakeSdk(false));
        QString pathDir = host.Root() + "/empty";
        QDir().mkpath(pathDir);
        if (!onPath.isEmpty()) {
            pathDir = host.Root() + "/" + onPath;
            QVERIFY(MakeTool(pathDir + "/kup"));
        }
        SearchPath path(pathDir);
        KupClient client;
        QCOMPARE(client.GetKupPath(), first);
        if (second.startsWith('@')) {
            second = host.Root() + "/" + second.mid(1);
        }
        QCOMPARE(client.GetKupPath(), second);
    }

    void shellQuoteKeepsOneWord_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "com.marlek.android.launcher";
        QTest::newRow("separator") << "a; rm -rf /sdcard";
        QTest::newRow("quote") << "it's";
        QTest::newRow("expansion") << "$(reboot) `id` $HOME";
        QTest::newRow("empty") << "";
    }

    void shellQuoteKeepsOneWord()
    {
        QFETCH(QString, value);
        // The guest's shell is a POSIX shell: printing the quoted word gives it back unchanged.
        const CommandResult result =
            RunCommand("sh", {"-c", "printf '%s|' " + KupClient::ShellQuote(value)},
                       TestSupport::kComesWithinMs);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, value + "|");
    }
};

QTEST_MAIN(TestKupCommand)
#include "tst_kupcommand.moc"
