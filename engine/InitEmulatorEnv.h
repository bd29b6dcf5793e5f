// Prepares the engine's process object before it starts: working folder,
// environment (the engine and library folders ahead of PATH, the device home)
// and the log file of its output. Class-level operations only; GUI thread.
#pragma once

#include <QObject>
#include <QString>

class QProcess;

class InitEmulatorEnv : public QObject {
    Q_OBJECT

public:
    static constexpr char kLibFolder[] = "/lib64";
    static constexpr char kSwiftshaderFolder[] = "/gles_swiftshader";
    static constexpr char kQtLibFolder[] = "/qt/lib";

    InitEmulatorEnv() = delete;

    // Working folder := the application folder; the front end's own PATH is
    // led by the engine's folder from now on, and the process gets a copy of
    // the front end's environment, without the variables the front end set
    // for itself alone (Platform::VariablesSetForItself). False, changing
    // nothing, without an application folder.
    static bool SetQemuEnv(QProcess* process);
    // The process's environment := the front end's (as above), its PATH led
    // by the three library folders, OrvaneOS_OVM_HOME := the device home.
    // False, changing nothing, without an application folder.
    static bool SetLibEnv(QProcess* process);
    // Standard output and standard error go, merged, to the file at path,
    // which is emptied when the process starts.
    static void SetLogFile(QProcess* process, const QString& path);
    // Why the file at path cannot take the engine's output ("cannot write the
    // engine's log <path>: <reason>"); empty when it can. Qt's own text for a
    // log it cannot open names neither the file nor the reason. The file is
    // opened as the start opens it: a missing one is made, and one that is
    // there is emptied, as the start empties it right after.
    static QString LogFileProblem(const QString& path);

    // The folder holding the engine's executable.
    static QString EngineDir(const QString& appDir);
    // entries ahead of rest, joined by the host's PATH separator; an empty rest
    // adds no trailing separator (an empty entry would mean the working folder).
    static QString PrependPath(const QStringList& entries, const QString& rest);
};
