// One command of the device-connector tool run as a child process, its result
// record, and the search for the tool in a folder. Free functions, callable
// from any thread; each run blocks its caller until the child ends or its
// time limit passes.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

struct CommandResult {
    int exitCode = -1;  // -1: nothing ran, the child crashed or did not finish
    QString out;        // standard output, UTF-8
    QString err;        // standard error, UTF-8
};

// Runs program with arguments, no shell in between, with nothing on its
// standard input. limitMs of 0 or below waits without limit; a child still
// running at the limit is killed and yields -1 with the output read so far.
// A non-zero exit code with output logs "output msg: " and that output.
CommandResult RunCommand(const QString& program, const QStringList& arguments, int limitMs);

// The same; a child still running when *cancel turns true is killed as at the
// limit. Lets an owner end its commands when it goes away.
CommandResult RunCommand(const QString& program, const QStringList& arguments, int limitMs,
                         const std::atomic_bool* cancel);

// The first folder + "/" + fileName that exists (file or folder), in native
// separators, or an empty string.
QString FindFileInDirs(const QString& fileName, const QStringList& folders);

// The tool in folder's "toolchains", "tools" or the folder itself, in that
// order; a blank folder means the SDK folder. Empty when not found.
QString FindKupPath(const QString& folder);
