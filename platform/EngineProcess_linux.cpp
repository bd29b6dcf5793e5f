#include "platform/EngineProcess.h"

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
}  // namespace Platform
