// The process object the engine is started with. The engine leads a process
// group of its own, so a terminal's Ctrl+C reaches only the front end (which
// then stops the engine with its snapshot), and the kernel sends it SIGTERM
// when the front end dies, however it dies, so it is never left running.
// Start it from the GUI thread: the kernel watches the thread that started it.
#pragma once

#include <QProcess>

#include <memory>

namespace Platform {
std::unique_ptr<QProcess> CreateEngineProcess();

// The child pid has ended, whether or not it has been reaped yet: what its
// sockets' going means is its end, not its service's close. Any thread.
bool EngineHasEnded(qint64 pid);
}  // namespace Platform
