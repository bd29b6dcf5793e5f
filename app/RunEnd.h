// How a run of the front end ends: the one way to end the application's event
// loop, from any thread, and the exit code the run ends with. An end asked
// before the event loop runs (a stop that closed a box of the start-up) is
// kept, and the loop is then not entered. State is process-wide; Quit may be
// called from any thread, the rest on the GUI thread.
#pragma once

#include <QString>

class QCoreApplication;

namespace RunEnd {

// The run did not do what was asked (the engine failed, could not start, or
// was ended without its snapshot): logged and told once on standard error,
// naming the device log. The run then ends with kCommandFailed, whoever ends it.
void Fail(const QString& what);

// Ends the event loop: queued to the GUI thread, which runs it once it has
// handled what came before. Also ends a box's loop that is open meanwhile.
void Quit();
// The end has been asked: a start-up still under way goes no further.
bool Asked();

// The exit code of the run as it stands: 0, or kCommandFailed once it failed.
int ExitCode();
// Runs app's event loop unless the end has been asked already, and returns
// the run's exit code.
int Exec(QCoreApplication& app);

}  // namespace RunEnd
