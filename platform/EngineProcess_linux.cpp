#include "platform/EngineProcess.h"

#include <QByteArray>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
class EngineProcess : public QProcess {
protected:
    // In the child, between fork and exec: only async-signal-safe calls.
    void setupChildProcess() override
    {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The front end died before the watch was in place: nobody would end us.
        if (::getppid() != frontEnd) {
            ::_exit(0);
        }
    }

private:
    const pid_t frontEnd = ::getpid();
};
}  // namespace

namespace Platform {
std::unique_ptr<QProcess> CreateEngineProcess()
{
    return std::make_unique<EngineProcess>();
}

bool EngineHasEnded(qint64 pid)
{
    if (pid <= 0) {
        return true;
    }
    // "pid (name) S ...": the state follows the last parenthesis, as the
    // name may hold one.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return !stat.exists();
    }
    const QByteArray line = stat.readAll();
    const int nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0 || nameEnd + 2 >= line.size()) {
        return false;
    }
    const char state = line.at(nameEnd + 2);
    return state == 'Z' || state == 'X';
}
}  // namespace Platform
