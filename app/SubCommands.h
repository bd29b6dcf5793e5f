// The sub-commands that make this process a client of the running instance of a
// device ("stop", "logzip", "exit") instead of a front end. GUI thread, before
// the event loop runs.
#pragma once

#include <QString>
#include <QStringList>

// Result of DispatchCommand.
enum DispatchResult {
    kCommandDone = 0,
    kCommandCheckFailed = 1,
    kCommandFailed = 2,
    kNoCommand = 3
};

constexpr int kMaxDeviceNameLength = 60;
constexpr int kMaxArchivePathLength = 200;
// How long "logzip" waits for the running instance to write and name its logs.
constexpr int kLogzipReplyTimeoutMs = 5000;

// arguments: the whole command line, the program path first. kNoCommand when
// entry 1 names no sub-command (case-sensitive); otherwise the command's check
// (kCommandCheckFailed when it refuses) and then its result. Whatever is not
// done is told in one line on standard error.
int DispatchCommand(const QStringList& arguments);

// "stop NAME": NAME short enough and a single folder name.
bool CheckStopCommand(const QStringList& arguments);
// "logzip --name|-n NAME ARCHIVE": the archive's folder exists and is readable.
bool CheckLogzipCommand(const QStringList& arguments);
// "exit" and nothing else.
bool CheckExitCommand(const QStringList& arguments);

// 0 on success, 2 on failure. The stop goes through the device's channel;
// while no channel of it answers (a box holds its start up), the device's own
// front end, a run of this program by this user whose command line starts the
// device, is sent SIGTERM instead: the one in the home this process sees,
// else the only one. Whatever else holds the device's lock is sent nothing.
int ExecuteStopCommand(const QStringList& arguments);
int ExecuteLogzipCommand(const QStringList& arguments);
int ExecuteExitCommand(const QStringList& arguments);

// One line on standard error, "emulator <command>: <what>" ("emulator: <what>"
// without a command): the caller learns what failed even where the device
// log is not there to read.
void PrintFailure(const QString& command, const QString& what);
