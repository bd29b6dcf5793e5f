// The stop that a front end sends another one found by its lock: only a run of
// this same program by this same user gets it; whatever else holds the lock by
// chance (another program, this program run by another user, this very
// process) is sent nothing.
#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ProcessInfo.h"
#include "tests/support/TestSupport.h"

namespace {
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
    void stopGoesOnlyToThisProgramOfThisUser_data()
    {
        QTest::addColumn<QString>("process");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("another run of this program") << "copy" << true;
        QTest::newRow("this program, run by another user") << "copy as nobody" << false;
        QTest::newRow("another program of this user") << "other program" << false;
        QTest::newRow("this process") << "self" << false;
    }

    void stopGoesOnlyToThisProgramOfThisUser()
    {
        QFETCH(QString, process);
        QFETCH(bool, stopped);
        QString why;
        if (process == "self") {
            QVERIFY(!Platform::StopOtherRunOfThisProgram(QCoreApplication::applicationPid(), &why));
            QVERIFY(!why.isEmpty());
            return;
        }
        if (process == "other program") {
            QProcess sleeper;
            sleeper.start("sleep", {"600"});
            QVERIFY(sleeper.waitForStarted(TestSupport::kComesWithinMs));
            QVERIFY(!Platform::StopOtherRunOfThisProgram(sleeper.processId(), &why));
            QCOMPARE(why, QStringLiteral("it runs another program"));
            QVERIFY(TestSupport::IsProcessAlive(sleeper.processId()));
            sleeper.kill();
            QVERIFY(sleeper.waitForFinished(TestSupport::kComesWithinMs));
            QCOMPARE(sleeper.exitStatus(), QProcess::CrashExit);
            return;
        }
        const bool asNobody = process == "copy as nobody";
        if (asNobody && ::geteuid() != 0) {
            QSKIP("only root can run a process as another user");
        }
        WaitingCopy copy(asNobody);
        QVERIFY(copy.IsReady());
        QCOMPARE(Platform::StopOtherRunOfThisProgram(copy.Pid(), &why), stopped);
        if (stopped) {
            QCOMPARE(copy.WaitForEnd(), int(SIGTERM));
            return;
        }
        QCOMPARE(why, QStringLiteral("it runs as user %1").arg(::getpwnam("nobody")->pw_uid));
        QVERIFY(TestSupport::IsProcessAlive(copy.Pid()));
    }
};

QTEST_GUILESS_MAIN(TestProcessInfo)
#include "tst_processinfo.moc"
