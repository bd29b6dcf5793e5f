// The launch options "-ovm", "-path" and "-debug", read once on the GUI thread
// after the sub-command dispatch has found no sub-command; another start's,
// from any thread.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct LaunchOptions {
    QString ovmName;
    QString path;
    QString debug;
    bool valid = true;
};

// This process's options: a valid command line sets the device name and home.
LaunchOptions ParseLaunchOptions(int argc, char** argv);
// The options of a command line (the program first) started in workingDir,
// checked as that start checked its own: a relative "-path" is a folder in
// workingDir. Sets nothing.
LaunchOptions ReadLaunchOptions(const QStringList& arguments, const QString& workingDir);
bool ApplyLaunchOption(LaunchOptions& options, const QString& option, const QString& value,
                       const QString& workingDir);

// The device folder of another start, from its command line (the program
// first), its current folder and the environment it was started with, as its
// own GetDeviceDir gives it, resolved through links when it is there; *name
// gets the device. Empty when the command line starts no device (a
// sub-command, bad options).
QString DeviceDirOfStart(const QStringList& arguments, const QString& workingDir,
                         const QProcessEnvironment& env, QString* name);
