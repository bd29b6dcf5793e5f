// What the system tells of another process: its user and its program, and of
// another run of this program its command line, folder and environment. Any
// thread.
#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace Platform {

// The effective uid of process pid as its status tells it, whoever the
// process became (the owner of its /proc folder is root for a process that
// changed its user without an exec). False when it cannot be read: the
// process is gone, or hidden from this user.
bool EffectiveUidOf(qint64 pid, uint* uid);

// Another run of this program by this user, as it was started.
struct ProgramRun {
    qint64 pid = 0;
    // When it started: with the pid, it tells the process from a later one
    // that gets the same pid.
    quint64 startTime = 0;
    QStringList arguments;            // its command line, the program first
    QString workingDir;               // its current folder
    QProcessEnvironment environment;  // the environment it was started with
};

// Reads process pid into *run when it is another run of this program by this
// user: its effective uid is this process's, and its executable is this
// process's own file (the same device and inode) or was, until a build
// replaced the file at its path. Any other process, which may hold a file of
// ours by chance, and one that cannot be read: false, with the reason in *why.
bool ReadOtherRunOfThisProgram(qint64 pid, ProgramRun* run, QString* why);

// Every other run of this program by this user that can be read, into *runs.
// False, with the reason in *why, when the processes cannot be looked at
// (out of descriptors): a list that may miss some is no answer.
bool OtherRunsOfThisProgram(QList<ProgramRun>* runs, QString* why);

// Sends SIGTERM, the stop of a terminal or a service manager, to run while it
// is that very process and still another run of this program by this user. A
// later process that got its pid is sent nothing: false, with the reason in
// *why.
bool StopOtherRunOfThisProgram(const ProgramRun& run, QString* why);

}  // namespace Platform
