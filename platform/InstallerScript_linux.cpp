/*
 * Runs a script through sh, so the file needs no execute permission, and fills InstallerRun step
 * by step: an early return leaves the later fields at their defaults. Output is collected once the
 * process has ended, also for a script stopped at the limit.
 */
#include "platform/InstallerScript.h"

#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
constexpr char kShell[] = "sh";
constexpr char kScriptEnding[] = ".sh";
constexpr int kEndWaitMs = 5000;

// The script leads a process group of its own, so that ending it also ends
// whatever it started.
class ScriptProcess : public QProcess {
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};
}  // namespace

QString InstallerScriptPath(const QString& scriptBase)
{
    return scriptBase + QLatin1String(kScriptEnding);
}

InstallerRun RunInstallerScript(const QString& scriptBase, const QStringList& arguments,
                                int startMs, int finishMs)
{
    InstallerRun run;
    const QString script = InstallerScriptPath(scriptBase);
    if (!QFileInfo(script).isFile()) {
        return run;
    }
    ScriptProcess process;
    process.start(QString::fromLatin1(kShell), QStringList{script} + arguments);
    if (!process.waitForStarted(startMs)) {
        process.kill();
        process.waitForFinished(kEndWaitMs);
        return run;
    }
    run.started = true;
    // A script that asks for input meets end of file instead of waiting until the limit.
    process.closeWriteChannel();
    run.finished = process.waitForFinished(finishMs);
    if (!run.finished) {
        const qint64 pid = process.processId();
        // The negative pid addresses the script's whole group; pid 0 must not get here, as kill(0)
        // signals the caller's own group.
        if (pid > 0) {
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        }
        process.kill();
        process.waitForFinished(kEndWaitMs);
    } else {
        // A script ended by a signal counts as finished, with exit code -1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
