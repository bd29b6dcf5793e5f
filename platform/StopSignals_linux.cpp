#include "platform/StopSignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr int kSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// The self-pipe: the handler writes the signal's number, the event loop reads it.
int g_pipe[2] = {-1, -1};
bool g_watched[kSignalCount] = {};

void OnStopSignal(int number)
{
    // Only async-signal-safe calls here, nothing of Qt.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (::write(g_pipe[1], &byte, 1) < 0) {
        // A full pipe already holds a stop that will be seen.
    }
    errno = savedErrno;
}

// Once the watch has ended the run is ending: a stop has nothing left to stop,
// and death by the signal would replace the exit code the run is about to
// give. Not SIG_IGN: a program started later would inherit that, while exec
// puts a handler back to the default.
void AbsorbStopSignal(int) {}

// SA_RESTART: a call that the signal interrupts goes on instead of failing
// with EINTR.
bool Handle(int number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(number, &action, nullptr) == 0;
}

bool IsIgnored(int number)
{
    struct sigaction current {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}
}  // namespace

namespace Platform {

StopSignalWatcher::StopSignalWatcher(std::function<void()> onStop, QObject* parent)
    : QObject(parent), onStop(std::move(onStop))
{
    if (g_pipe[0] >= 0) {
        qWarning() << "the stop signals are watched already";
        return;
    }
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "cannot watch the stop signals:" << std::strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignalWatcher::OnSignalled);

    for (int i = 0; i < kSignalCount; ++i) {
        g_watched[i] = !IsIgnored(kStopSignals[i]) && Handle(kStopSignals[i], &OnStopSignal);
    }
}

StopSignalWatcher::~StopSignalWatcher()
{
    if (!notifier) {
        return;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_watched[i]) {
            Handle(kStopSignals[i], &AbsorbStopSignal);
            g_watched[i] = false;
        }
    }
    delete notifier;
    notifier = nullptr;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void StopSignalWatcher::OnSignalled()
{
    unsigned char numbers[16];
    bool any = false;
    ssize_t count = 0;
    while ((count = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            qInfo() << "received signal" << int(numbers[i]) << "- stopping the emulator";
        }
        any = true;
    }
    if (any && onStop) {
        onStop();
    }
}

}  // namespace Platform
