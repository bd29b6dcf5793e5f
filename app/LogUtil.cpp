#include "app/LogUtil.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

#include "app/DevicePaths.h"
#include "app/LambdaRepeatWorker.h"
#include "app/StopOrder.h"

namespace {
// Guards every append to either log file, the system-log replacement and the
// rotation's remove and rename. Nothing is logged while it is held.
QMutex g_logMutex;

// Set while this thread is inside the handler: resolving the log path can log
// again, and such a nested line is dropped rather than recursing.
thread_local bool t_inHandler = false;

constexpr char kLogName[] = "/Emulator.log";
constexpr char kSystemLogName[] = "/system.log";

Q_GLOBAL_STATIC(LogUtil, g_logUtil)

const char* LevelTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return " [Debug] ";
    case QtWarningMsg:
        return " [Warning] ";
    case QtCriticalMsg:
        return " [Critical] ";
    case QtFatalMsg:
        return " [Fatal] ";
    case QtInfoMsg:
        return " [Info] ";
    }
    return " [Trace] ";
}

// "yyyy-MM-dd hh:mm:ss.zzz" from the numbers. Qt's own date formatting builds
// its calendar on first use without a lock: threads that log their first lines
// at the same moment got an empty time stamp, or a call into a calendar still
// being built ("pure virtual method called").
QString TimeStamp(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(),
                  date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec());
    return QString::fromLatin1(text);
}
}  // namespace

LogUtil::LogUtil() = default;

LogUtil::~LogUtil()
{
    StopOrder::Forget(this);
    Stop();
}

LogUtil* LogUtil::GetInstance()
{
    return g_logUtil.isDestroyed() ? nullptr : g_logUtil();
}

QString LogUtil::FormatLine(QtMsgType type, const QString& message)
{
    return TimeStamp(QDateTime::currentDateTime()) + QLatin1String(LevelTag(type)) + message;
}

void LogUtil::MessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (t_inHandler) {
        return;
    }
    t_inHandler = true;
    WriteLog(FormatLine(type, message), 0);
    t_inHandler = false;
}

void LogUtil::WriteLog(const QString& line, int kind)
{
    const QString path = kind == 1 ? GetDeviceDir() + kSystemLogName : LogPath();
    // The local 8-bit code page, as a text stream's default codec writes it.
    const QByteArray bytes = (line + QLatin1Char('\n')).toLocal8Bit();
    QMutexLocker lock(&g_logMutex);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return;
    }
    // A line goes in whole or not at all: what a full disk took of it is cut
    // off again, or the next line would be glued to the torn one.
    const qint64 end = file.size();
    if (file.write(bytes) != bytes.size()) {
        file.resize(end);
    }
}

void LogUtil::WriteSystemLog(const QString& line)
{
    WriteLog(line, 1);
}

bool LogUtil::ReplaceSystemLog(const QStringList& lines)
{
    const QString path = GetDeviceDir() + kSystemLogName;
    QMutexLocker lock(&g_logMutex);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QTextStream out(&file);
    for (const QString& line : lines) {
        out << line << '\n';
    }
    // commit() renames even when the bytes it flushes last do not reach the
    // disk (a full disk): every write and the flush are checked first, and on
    // an error the new file is discarded and the old one stays.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString LogUtil::LogPath()
{
    return GetDeviceDir() + kLogName;
}

void LogUtil::RotateLog()
{
    const QString path = LogPath();
    const QFileInfo info(path);
    if (!info.exists()) {
        return;
    }
    const qint64 size = info.size();
    QMutexLocker lock(&g_logMutex);
    if (size > kMaxLogBytes) {
        const QString backup = path + QStringLiteral(".0");
        if (QFile::exists(backup)) {
            QFile::remove(backup);
        }
        QFile::rename(path, backup);
    }
}

void LogUtil::InitLogRotateThread()
{
    if (worker) {
        return;
    }
    worker = std::make_unique<LambdaRepeatWorker>(&LogUtil::RotateLog, kRotateIntervalMs);
    worker->start(QThread::InheritPriority);
    StopOrder::Add(this, QStringLiteral("log rotation"));
}

void LogUtil::Stop()
{
    if (worker && worker->isRunning()) {
        worker->quit();
        worker->wait();
    }
    worker.reset();
}

void InstallMessageHandler()
{
    qInstallMessageHandler(&LogUtil::MessageHandler);
}
