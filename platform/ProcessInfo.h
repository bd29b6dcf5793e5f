// What the system tells of another process: its user and its program. Any thread.
#pragma once

#include <QString>

namespace Platform {

// The effective uid of process pid as its status tells it, whoever the
// process became (the owner of its /proc folder is root for a process that
// changed its user without an exec). False when it cannot be read: the
// process is gone, or hidden from this user.
bool EffectiveUidOf(qint64 pid, uint* uid);

// Sends SIGTERM, the stop of a terminal or a service manager, to process pid
// when it is another run of this program by this user: its executable is this
// process's own file (the same device and inode) and its effective uid this
// process's. Any other process, which may hold a file of ours by chance, is
// sent nothing: false, with the reason in *why.
bool StopOtherRunOfThisProgram(qint64 pid, QString* why);

}  // namespace Platform
