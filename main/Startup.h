// The front end's start-up sequence, event loop and teardown. Runs on the thread
// that owns the application object, which becomes the GUI thread.
#pragma once

class QApplication;

// Everything main does after creating the application: returns the exit code,
// a sub-command's own result, kStartRefusedExitCode for a device that already
// runs or a configuration that cannot be read, else 0 on every early exit.
int RunEmulator(QApplication& app, int argc, char** argv);

// The application-wide look: theme, fonts, translations, window icon.
void SetupApplication(QApplication& app);
