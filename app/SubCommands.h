// The sub-commands that make this process a client of the running instance of a
// device ("stop", "logzip", "exit") instead of a front end.
#pragma once

#include <QStringList>

// Result of DispatchCommand.
enum DispatchResult { kCommandDone = 0, kCommandCheckFailed = 1, kCommandFailed = 2, kNoCommand = 3 };

// arguments: the whole command line, the program path first.
int DispatchCommand(const QStringList& arguments);
