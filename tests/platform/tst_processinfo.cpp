// The runs of this program that a stop may find and send its signal: only a
// run of this same program by this same user is one, a run of a build that
// has replaced the file since included, read with the command line, folder
// and environment it was started with; whatever else may hold a lock of ours
// by chance (another program, a copy of this one elsewhere, this program run
// by another user, this very process) is none and is sent nothing, and
// neither is a later process that got the pid of the one read.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProcessInfo.h"
#include "tests/support/DescriptorsUsedUp.h"
#include "tests/support/TestSupport.h"

namespace {
// When set, this program waits until its standard input ends or a signal
// ends it.
constexpr char kWaitEnv[] = "TST_PROCESSINFO_WAIT";
// A pid: this program writes what it reads of that process, "a run of this
// program" or why it is none.
constexpr char kReadEnv[] = "TST_PROCESSINFO_READ";
constexpr char kIsARun[] = "a run of this program";

int WaitForInputEnd()
{
    char end = 0;
    while (::read(STDIN_FILENO, &end, 1) > 0) {}
    return 0;
}

int WriteWhatIsRead(qint64 pid)
{
    Platform::ProgramRun run;
    QString why;
    const QByteArray line =
        (Platform::ReadOtherRunOfThisProgram(pid, &run, &why) ? QString::fromLatin1(kIsARun) : why)
            .toLocal8Bit();
    return std::fwrite(line.constData(), 1, size_t(line.size()), stdout) == size_t(line.size()) ? 0
                                                                                                : 1;
}

// program (this test's own, or a copy of it) run waiting, with the stop
// signals at their default.
std::unique_ptr<QProcess> StartWaiting(
    const QString& program, const QStringList& arguments = QStringList(),
    const QString& folder = QString(),
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    auto process = std::make_unique<QProcess>();
    env.insert(QLatin1String(kWaitEnv), QStringLiteral("1"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(folder);
    const TestSupport::StopSignalsAtDefault signalsAtDefault;
    process->start(program, arguments);
    return process;
}

// Until the process has ended; whether SIGTERM ended it.
bool EndsBySigterm(QProcess& process)
{
    return process.waitForFinished(TestSupport::kComesWithinMs) &&
           process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGTERM;
}

bool IsListed(qint64 pid)
{
    QList<Platform::ProgramRun> runs;
    QString why;
    if (!Platform::OtherRunsOfThisProgram(&runs, &why)) {
        return false;
    }
    for (const Platform::ProgramRun& run : runs) {
        if (run.pid == pid) {
            return true;
        }
    }
    return false;
}

// A copy of this process that waits until it is signalled, or ends at the
// release; as nobody when asNobody. Only calls that are safe between fork and
// exec: the test process has threads.
class WaitingCopy {
public:
    explicit WaitingCopy(bool asNobody)
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (asNobody && (!nobody || ::geteuid() != 0)) {
            return;
        }
        const uid_t uid = nobody ? nobody->pw_uid : 0;
        const gid_t gid = nobody ? nobody->pw_gid : 0;
        int ready[2] = {-1, -1};
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release_, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // The test's own handler would report a crash: the signal ends it.
            ::signal(SIGTERM, SIG_DFL);
            ::close(release_[1]);
            ::close(ready[0]);
            const bool changed =
                !asNobody || (::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                              ::setresuid(uid, uid, uid) == 0);
            const char state = changed ? '1' : '0';
            if (::write(ready[1], &state, 1) != 1 || !changed) {
                ::_exit(1);
            }
            char end = 0;
            while (::read(release_[0], &end, 1) > 0) {}
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        release_[0] = -1;
        char state = 0;
        ready_ = pid_ > 0 && ::read(ready[0], &state, 1) == 1 && state == '1';
        ::close(ready[0]);
    }
    ~WaitingCopy()
    {
        if (release_[1] >= 0) {
            ::close(release_[1]);
        }
        if (pid_ > 0 && !reaped_) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    WaitingCopy(const WaitingCopy&) = delete;
    WaitingCopy& operator=(const WaitingCopy&) = delete;

    bool IsReady() const { return ready_; }
    qint64 Pid() const { return pid_; }
    // Until it has ended; the signal that ended it, 0 for none.
    int WaitForEnd()
    {
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_) {
            return -1;
        }
        reaped_ = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool ready_ = false;
    bool reaped_ = false;
};
}  // namespace

class TestProcessInfo : public QObject {
    Q_OBJECT

private slots:
    void onlyRunsOfThisProgramOfThisUserAreRuns_data()
    {
        QTest::addColumn<QString>("process");
        QTest::addColumn<bool>("isRun");
        QTest::newRow("another run of this program") << "copy" << true;
        QTest::newRow("this program, run by another user") << "copy as nobody" << false;
        QTest::newRow("another program of this user") << "other program" << false;
        QTest::newRow("a copy of this program elsewhere") << "copy elsewhere" << false;
        QTest::newRow("this process") << "self" << false;
    }

    // Each is read, listed and sent the stop, or none of that.
    void onlyRunsOfThisProgramOfThisUserAreRuns()
    {
        QFETCH(QString, process);
        QFETCH(bool, isRun);
        const bool asNobody = process == "copy as nobody";
        if (asNobody && ::geteuid() != 0) {
            QSKIP("only root can run a process as another user");
        }
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        std::unique_ptr<WaitingCopy> copy;
        std::unique_ptr<QProcess> started;
        qint64 pid = QCoreApplication::applicationPid();
        QString why = QStringLiteral("not another process");
        if (process == "copy" || asNobody) {
            copy = std::make_unique<WaitingCopy>(asNobody);
            QVERIFY(copy->IsReady());
            pid = copy->Pid();
            why = asNobody ? QStringLiteral("it runs as user %1").arg(::getpwnam("nobody")->pw_uid)
                           : QString();
        } else if (process != "self") {
            QString program =
                QFileInfo(QStandardPaths::findExecutable("sleep")).canonicalFilePath();
            if (process == "copy elsewhere") {
                program = QDir(dir.path()).canonicalPath() + "/copy";
                QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
            }
            started = StartWaiting(program, {"600"});
            QVERIFY(started->waitForStarted(TestSupport::kComesWithinMs));
            pid = started->processId();
            why = QStringLiteral("it runs another program, %1").arg(program);
        }

        Platform::ProgramRun run;
        QString whyNot;
        QCOMPARE(Platform::ReadOtherRunOfThisProgram(pid, &run, &whyNot), isRun);
        QCOMPARE(whyNot, why);
        QCOMPARE(IsListed(pid), isRun);
        if (!isRun) {
            run.pid = pid;
        }
        QString sendWhy;
        QCOMPARE(Platform::StopOtherRunOfThisProgram(run, &sendWhy), isRun);
        if (isRun) {
            QCOMPARE(copy->WaitForEnd(), int(SIGTERM));
            return;
        }
        QVERIFY(TestSupport::IsProcessAlive(pid));
        if (started) {
            started->kill();
            QVERIFY(started->waitForFinished(TestSupport::kComesWithinMs));
        }
    }

    // The command line with its empty words, the folder and the environment
    // are the run's own, not this process's.
    void readsTheRunAsItWasStarted()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = QDir(dir.path()).canonicalPath() + "/started here";
        QVERIFY(QDir().mkpath(folder));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("OrvaneOS_OVM_HOME", "its own home");
        env.insert("TST_PROCESSINFO_VALUE", "a=b c");
        env.insert(kWaitEnv, "1");
        const QStringList arguments = {"-ovm", "Dev 1", "", "-path", "rel/home", ""};
        const std::unique_ptr<QProcess> started =
            StartWaiting(QCoreApplication::applicationFilePath(), arguments, folder, env);
        QVERIFY(started->waitForStarted(TestSupport::kComesWithinMs));

        Platform::ProgramRun run;
        QString why;
        QVERIFY2(Platform::ReadOtherRunOfThisProgram(started->processId(), &run, &why),
                 qPrintable(why));
        QCOMPARE(run.pid, started->processId());
        QCOMPARE(run.arguments, QStringList{QCoreApplication::applicationFilePath()} + arguments);
        QCOMPARE(run.workingDir, folder);
        QCOMPARE(run.environment.toStringList(), env.toStringList());
        bool listed = false;
        QList<Platform::ProgramRun> runs;
        QVERIFY2(Platform::OtherRunsOfThisProgram(&runs, &why), qPrintable(why));
        for (const Platform::ProgramRun& found : runs) {
            if (found.pid == run.pid) {
                listed = true;
                QCOMPARE(found.startTime, run.startTime);
                QCOMPARE(found.arguments, run.arguments);
            }
        }
        QVERIFY(listed);
        started->kill();
        QVERIFY(started->waitForFinished(TestSupport::kComesWithinMs));
    }

    // A process that got the pid after the run was read started later: the
    // stop, meant for the run, is not sent to it.
    // Out of descriptors, the processes cannot be looked at: that is no list,
    // not a list without runs.
    void runsThatCannotBeLookedAtAreNoAnswer()
    {
        QList<Platform::ProgramRun> runs;
        QString why;
        bool listed = true;
        {
            TestSupport::DescriptorsUsedUp usedUp;
            QVERIFY(usedUp.IsActive());
            listed = Platform::OtherRunsOfThisProgram(&runs, &why);
        }
        QVERIFY(!listed);
        QVERIFY2(why.startsWith("/proc"), qPrintable(why));
        QVERIFY2(Platform::OtherRunsOfThisProgram(&runs, &why), qPrintable(why));
    }

    void stopReachesOnlyTheProcessThatWasRead()
    {
        const std::unique_ptr<QProcess> started =
            StartWaiting(QCoreApplication::applicationFilePath());
        QVERIFY(started->waitForStarted(TestSupport::kComesWithinMs));
        Platform::ProgramRun run;
        QString why;
        QVERIFY2(Platform::ReadOtherRunOfThisProgram(started->processId(), &run, &why),
                 qPrintable(why));
        Platform::ProgramRun earlier = run;
        --earlier.startTime;
        QVERIFY(!Platform::StopOtherRunOfThisProgram(earlier, &why));
        QCOMPARE(why, QStringLiteral("it has ended; its pid is another process's now"));
        QVERIFY(TestSupport::IsProcessAlive(run.pid));
        QVERIFY2(Platform::StopOtherRunOfThisProgram(run, &why), qPrintable(why));
        QVERIFY(EndsBySigterm(*started));
    }

    void aRebuiltProgramStillCounts_data()
    {
        QTest::addColumn<QString>("waiting");  // what the waiting run was started from
        QTest::addColumn<bool>("isRun");
        QTest::newRow("this program, rebuilt since") << "prog" << true;
        QTest::newRow("another program, removed since") << "other" << false;
        QTest::newRow("a program named as a removed one") << "prog (deleted)" << false;
    }

    // A build replaces the program's file while its runs go on: the file
    // they run is gone and its path is the program's again. The reader runs
    // from the file at that path now.
    void aRebuiltProgramStillCounts()
    {
        QFETCH(QString, waiting);
        QFETCH(bool, isRun);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString self = QCoreApplication::applicationFilePath();
        const QString root = QDir(dir.path()).canonicalPath();
        const QString program = root + "/prog";
        const QString waitingProgram = root + "/" + waiting;
        QVERIFY(QFile::copy(self, program));
        if (waitingProgram != program) {
            QVERIFY(QFile::copy(self, waitingProgram));
        }
        const std::unique_ptr<QProcess> run = StartWaiting(waitingProgram);
        QVERIFY(run->waitForStarted(TestSupport::kComesWithinMs));
        QString runs = waitingProgram;
        if (waiting == "prog") {
            QVERIFY(QFile::remove(program));
            QVERIFY(QFile::copy(self, program));
            runs += " (deleted)";
        } else if (waiting == "other") {
            QVERIFY(QFile::remove(waitingProgram));
            runs += " (deleted)";
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kReadEnv, QString::number(run->processId()));
        const TestSupport::RunResult read =
            TestSupport::RunProgram(program, {}, env, TestSupport::kComesWithinMs);
        QVERIFY(read.finished);
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(QString::fromLocal8Bit(read.out),
                 isRun ? QString::fromLatin1(kIsARun)
                       : QStringLiteral("it runs another program, %1").arg(runs));
        QVERIFY(TestSupport::IsProcessAlive(run->processId()));
        run->kill();
        QVERIFY(run->waitForFinished(TestSupport::kComesWithinMs));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kWaitEnv)) {
        return WaitForInputEnd();
    }
    if (qEnvironmentVariableIsSet(kReadEnv)) {
        return WriteWhatIsRead(qEnvironmentVariable(kReadEnv).toLongLong());
    }
    QCoreApplication app(argc, argv);
    TestProcessInfo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_processinfo.moc"
