// Runs a driver installer script shipped beside the application and reports
// how the run went. Blocks the calling thread; safe on any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct InstallerRun {
    bool started = false;   // false also when the script does not exist
    bool finished = false;  // false when it had to be ended at the finish limit
    int exitCode = -1;      // valid only when finished
    QByteArray out;
    QByteArray err;
};

// The script's full path: the given path and the platform's script ending.
QString InstallerScriptPath(const QString& scriptBase);

// Starts the script (waiting up to startMs), closes its input and waits up to
// finishMs for it to end. A script still running then is ended and reported
// as not finished.
InstallerRun RunInstallerScript(const QString& scriptBase, const QStringList& arguments,
                                int startMs, int finishMs);
