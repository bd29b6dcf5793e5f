// Writes a bug report ("details.json", optionally the device's log files and a
// screenshot) into "bugreport-<time>.zip" of the home folder, each request on a
// thread of its own. Lives on the GUI thread: call it there; its signals arrive
// there.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "app/BugReport.h"

class QThread;

class BugReportArchiver : public QObject {
    Q_OBJECT

public:
    // Rewrites "system.log" from the guest before the logs are collected; the
    // logs are archived as they are when it returns false. Runs on the
    // request's thread.
    using LogDumper = std::function<bool()>;

    explicit BugReportArchiver(LogDumper dumper);
    // Waits for the archives still being written.
    ~BugReportArchiver() override;

    // Copies the report and writes its archive on a new thread; returns at once.
    // Exactly one of the two signals follows.
    void ArchiveBugReport(const BugReport* report);
    // The archive of the most recent request.
    QString GetArchivePath() const;

    static void WriteDetails(const BugReport& report, QJsonObject& hostOs, QJsonObject& details);

signals:
    // The archive is complete and closed at GetArchivePath(). Emitted on the
    // request's own thread; a GUI receiver's automatic connection queues.
    void ArchiveBugreportSuccess();
    // No complete archive was written; an incomplete one has been removed.
    // Emitted on the request's thread, or queued on the GUI thread when no
    // report was given.
    void ArchiveBugreportFailed();

private:
    bool WriteArchive(const BugReport& report, const QString& path) const;

    const LogDumper logDumper;
    QString archivePath;
    QList<QPointer<QThread>> threads;
};
