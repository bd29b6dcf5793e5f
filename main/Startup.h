// The front end's start-up sequence, event loop and teardown. Runs on the thread
// that owns the application object, which becomes the GUI thread.
#pragma once

class QApplication;

// Everything main does after creating the application: returns the exit code,
// a sub-command's own result, kCommandCheckFailed for options that cannot be
// read, kStartRefusedExitCode for a start or run that could not do what was
// asked (the device runs already or cannot be guarded, a configuration that
// cannot be read, a failed host check, no port, a failed engine), else 0.
int RunEmulator(QApplication& app, int argc, char** argv);

// The application-wide look: theme, fonts, translations, window icon.
void SetupApplication(QApplication& app);
