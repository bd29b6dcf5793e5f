// The starts that end before the device window: a device whose front end
// already runs, that another user holds or that cannot be guarded, a
// configuration that cannot be read, a failed host check, no port for the
// engine. Each is told on standard error, so that a script or a terminal
// sees it, and in the device log. GUI thread, during start-up.
#pragma once

#include "app/SubCommands.h"

class QApplication;
class QString;

// A start or run that could not do what was asked ends as a sub-command that
// failed, a command line that cannot be read as one whose arguments were
// refused (kCommandCheckFailed); 0 only when the run did what was asked.
constexpr int kStartRefusedExitCode = kCommandFailed;

// Claims the current device for this front end for the rest of the process,
// before any file of the device is touched. False when another front end of
// this user runs it (the user has been told with a line on standard error and
// a box naming the device), when a process of another user holds it (a line
// naming that user and the file it holds, no box: that window is not this
// user's to use) or when the device cannot be guarded at all (a line naming
// the lock file): nothing of the device was touched.
bool ClaimDevice(QApplication& app, const QString& deviceName);

// The file the configuration could not be read from, named in the log and on
// standard error. No box: the language and the look are in the settings
// file, which may be the one that cannot be read.
void ReportUnreadableConfig(const QString& path);

// A failed start-up check, whose box the user has seen: its line on standard
// error, and the exit code (kCommandCheckFailed for the command line).
int ReportFailedCheck(int check, const QString& what);

// No port for the engine in range ("8554-8653"): searched, or the search
// could not even begin. A box and a line.
void ReportNoPort(const QString& range, bool searched);
