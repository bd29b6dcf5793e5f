// The device log: every Qt message of every thread becomes one time-stamped line
// in "Emulator.log" of the device folder; a worker renames it to "Emulator.log.0"
// once it passes 10485760 bytes. Safe to call from any thread.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class LambdaRepeatWorker;

class LogUtil {
public:
    static constexpr qint64 kMaxLogBytes = 10485760;
    static constexpr int kRotateIntervalMs = 2000;

    LogUtil();
    ~LogUtil();

    // Null once the instance has been destroyed at exit.
    static LogUtil* GetInstance();

    static void MessageHandler(QtMsgType type, const QMessageLogContext& context,
                               const QString& message);
    static QString FormatLine(QtMsgType type, const QString& message);

    // "Emulator.log" of the current device folder.
    static QString LogPath();

    // kind 1 appends to "system.log", any other kind to "Emulator.log".
    static void WriteLog(const QString& line, int kind);
    static void WriteSystemLog(const QString& line);

    // Replaces "system.log" with the given lines in one step under the log lock.
    static bool ReplaceSystemLog(const QStringList& lines);

    static void RotateLog();

    // Starts the rotation worker; called once at start-up, on the GUI thread.
    void InitLogRotateThread();
    // Quits and joins the rotation worker; called before the application goes.
    void Stop();

private:
    std::unique_ptr<LambdaRepeatWorker> worker;
};

void InstallMessageHandler();
