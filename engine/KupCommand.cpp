/*
 * Runs a child process while its caller waits, and finds the tool's executable in a folder. The
 * wait is cut into short slices so that a time limit and a cancel flag can both end it. Whatever
 * ends the wait, the output read so far goes into the result, while the exit code is filled in
 * only after a normal exit. The functions keep no state between calls; each run has its own
 * process object on the stack.
 */
#include "engine/KupCommand.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

#include "app/DevicePaths.h"
#include "platform/Platform.h"

namespace {
// How often a wait without limit looks at its cancel flag.
constexpr int kCancelPollMs = 100;
}  // namespace

CommandResult RunCommand(const QString& program, const QStringList& arguments, int limitMs)
{
    return RunCommand(program, arguments, limitMs, nullptr);
}

CommandResult RunCommand(const QString& program, const QStringList& arguments, int limitMs,
                         const std::atomic_bool* cancel)
{
    CommandResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadWrite);
    // A program that can't be started leaves the result as constructed: exit code -1 and both
    // texts empty.
    if (!process.waitForStarted(-1)) {
        return result;
    }
    // No caller writes to the child: an interactive command must see its input
    // end at once instead of waiting out its whole limit.
    process.closeWriteChannel();

    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    while (true) {
        // A child may have ended before this wait begins, and waitForFinished returns false for a
        // process that is no longer running. Without this test such a child would count as
        // unfinished.
        if (process.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        int slice = kCancelPollMs;
        if (limitMs > 0) {
            const qint64 left = limitMs - clock.elapsed();
            if (left <= 0) {
                break;
            }
            // The last slice shrinks to the time left. With a limit of 250 the waits are about
            // 100, 100 and 50 ms; then nothing is left and the loop ends. Cancel is looked at
            // after each slice, so it is noticed within about 100 ms.
            slice = static_cast<int>(std::min<qint64>(slice, left));
        }
        if (process.waitForFinished(slice)) {
            finished = true;
            break;
        }
        if (cancel && cancel->load()) {
            break;
        }
    }
    // Status, exit code and output are all taken before close(), which kills a child that is still
    // running and drops unread output. The finished flag is needed because exitStatus() says
    // NormalExit for a process that has not ended.
    const bool normalExit = finished && process.exitStatus() == QProcess::NormalExit;
    const int exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    process.close();

    if (!normalExit) {
        return result;
    }
    result.exitCode = exitCode;
    if (exitCode != 0) {
        const QString trimmed = result.out.trimmed();
        if (!trimmed.isEmpty()) {
            qInfo().noquote() << "output msg: " + trimmed;
        }
    }
    return result;
}

QString FindFileInDirs(const QString& fileName, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + fileName);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return QString();
}

QString FindKupPath(const QString& folder)
{
    QString base = folder.trimmed();
    if (base.isEmpty()) {
        base = GetSdkDir();
    }
    if (base.isEmpty()) {
        // Without an SDK there is no folder to search: never the file system's root.
        qWarning().noquote() << "kup not found in"
                             << "toolchains, tools: no SDK folder";
        return QString();
    }
    // The list serves both the search and the warning. A base of /sdk is tried as /sdk/toolchains,
    // /sdk/tools and /sdk.
    const QStringList folders{QDir::toNativeSeparators(base + QStringLiteral("/toolchains")),
                              QDir::toNativeSeparators(base + QStringLiteral("/tools")),
                              QDir::toNativeSeparators(base)};
    const QString path = FindFileInDirs(Platform::ConnectorToolName(), folders);
    if (path.isEmpty()) {
        qWarning().noquote() << "kup not found in" << folders.join(QStringLiteral(", "));
    }
    return path;
}
