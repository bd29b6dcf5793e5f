/*
 * Turns a bug report into a zip file without holding up the caller. ArchiveBugReport copies the
 * report, fixes the file path and draws a ticket on the calling thread; a new thread then waits
 * until that ticket is served, runs WriteArchive, passes the turn on and emits the outcome. The
 * tickets are shared by the whole process, so two archivers also take turns. A ticket once drawn
 * must be ended or abandoned, or the requests after it wait for good.
 */
#include "app/BugReportArchiver.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <set>

#include "app/LogArchive.h"
#include "app/Minizip.h"

namespace {
constexpr char kArchiveNamePattern[] = "%1/bugreport-%2.zip";
constexpr char kArchiveTimeFormat[] = "yyyy-MM-dd'T'hhmmss";
constexpr char kDetailsEntry[] = "details.json";
constexpr char kScreenshotEntry[] = "screenshot.png";
constexpr char kScreenshotFormat[] = "PNG";

const QString kKeyHostOs = QStringLiteral("hostOS");
const QString kKeyName = QStringLiteral("name");
const QString kKeyVersion = QStringLiteral("version");
const QString kKeyEmulatorVersion = QStringLiteral("emulatorVersion");
const QString kKeyHardwareProfileName = QStringLiteral("hardwareProfileName");
const QString kKeyGuestOsVersion = QStringLiteral("guestOSVersion");
const QString kKeyReproductionSteps = QStringLiteral("reproductionSteps");

// Archives are written one at a time, in the order of the requests, so that two
// requests of the same second (one file name) replace one another instead of
// writing the same file together. The lock guards the three values below.
QMutex g_turnLock;
QWaitCondition g_turnChanged;
quint64 g_nextTicket = 0;
quint64 g_servingTicket = 0;
std::set<quint64> g_abandonedTickets;  // requests whose thread never ran

quint64 TakeTicket()
{
    QMutexLocker locker(&g_turnLock);
    return g_nextTicket++;
}

void WaitForTurn(quint64 ticket)
{
    QMutexLocker locker(&g_turnLock);
    // wakeAll rouses all the waiting threads, so a thread tests for its own ticket again and goes
    // back to sleep if another is served.
    while (g_servingTicket != ticket) {
        g_turnChanged.wait(&g_turnLock);
    }
}

// Called with the lock held.
void AdvanceTurn()
{
    ++g_servingTicket;
    // Skips tickets that nobody will end: with 3 served and 4 and 5 abandoned, the count goes to
    // 4, then 5, and stops at 6.
    while (g_abandonedTickets.erase(g_servingTicket) > 0) {
        ++g_servingTicket;
    }
    g_turnChanged.wakeAll();
}

void EndTurn()
{
    QMutexLocker locker(&g_turnLock);
    AdvanceTurn();
}

void AbandonTicket(quint64 ticket)
{
    QMutexLocker locker(&g_turnLock);
    // If its turn has already come, the ticket is passed now, since no EndTurn will follow for it;
    // a later one is noted and skipped when the count gets there.
    if (g_servingTicket == ticket) {
        AdvanceTurn();
    } else {
        g_abandonedTickets.insert(ticket);
    }
}
}  // namespace

BugReportArchiver::BugReportArchiver(LogDumper dumper)
    : QObject(nullptr), logDumper(std::move(dumper))
{}

BugReportArchiver::~BugReportArchiver()
{
    // The threads use this object and emit its signals, so they must end before its members go.
    // Entries whose thread was deleted read as null.
    for (const QPointer<QThread>& thread : qAsConst(threads)) {
        if (thread) {
            thread->wait();
        }
    }
}

// Set when a request is accepted, so the file may not be written yet; empty before the first
// request, and unchanged by a call without a report.
QString BugReportArchiver::GetArchivePath() const
{
    return archivePath;
}

void BugReportArchiver::WriteDetails(const BugReport& report, QJsonObject& hostOs,
                                     QJsonObject& details)
{
    hostOs.insert(kKeyName, report.hostOsName);
    hostOs.insert(kKeyVersion, report.hostOsVersion);
    // The object is inserted by value: name and version must be in it before this line, or the
    // details would lack them.
    details.insert(kKeyHostOs, hostOs);
    details.insert(kKeyEmulatorVersion, report.emulatorVersion);
    details.insert(kKeyHardwareProfileName, report.hardwareProfileName);
    details.insert(kKeyGuestOsVersion, report.guestOsVersion);
    details.insert(kKeyReproductionSteps, report.reproductionSteps);
}

void BugReportArchiver::ArchiveBugReport(const BugReport* report)
{
    qInfo() << "BugReportArchiver Start";
    if (!report) {
        qWarning() << "BugReportArchiver: no report given";
        QMetaObject::invokeMethod(this, &BugReportArchiver::ArchiveBugreportFailed,
                                  Qt::QueuedConnection);
        return;
    }
    // The panel keeps changing its record (a new screenshot may arrive), so the
    // task works on a copy; the path is fixed here, where GetArchivePath reads it.
    const BugReport copy = *report;
    const QString stamp = QDateTime::currentDateTime().toString(QLatin1String(kArchiveTimeFormat));
    const QString path = QString::fromLatin1(kArchiveNamePattern).arg(QDir::homePath(), stamp);
    archivePath = path;
    // Drawn here and not in the new thread, because threads may begin to run in another order than
    // their requests.
    const quint64 ticket = TakeTicket();

    QThread* thread = QThread::create([this, copy, path, ticket] {
        WaitForTurn(ticket);
        const bool written = WriteArchive(copy, path);
        // The turn ends before the signal goes out, so a slot that runs on this thread does not
        // hold up the next archive.
        EndTurn();
        if (written) {
            emit ArchiveBugreportSuccess();
        } else {
            emit ArchiveBugreportFailed();
        }
    });
    // A child, so that a thread whose deletion never came goes with the archiver.
    thread->setParent(this);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Drops the entries of threads already deleted, so that they do not pile up.
    threads.removeAll(QPointer<QThread>());
    threads.append(thread);
    thread->start(QThread::InheritPriority);
    // A short task may be over by now, so only a thread neither running nor finished counts as not
    // started. Its task will not run, and so cannot end its turn.
    if (!thread->isRunning() && !thread->isFinished()) {
        qWarning() << "BugReportArchiver: the archiving thread did not start";
        AbandonTicket(ticket);
        QMetaObject::invokeMethod(this, &BugReportArchiver::ArchiveBugreportFailed,
                                  Qt::QueuedConnection);
    }
}

bool BugReportArchiver::WriteArchive(const BugReport& report, const QString& path) const
{
    std::unique_ptr<Minizip> zip = Minizip::Create(path);
    if (!zip) {
        qWarning() << "BugReportArchiver: cannot create" << path;
        return false;
    }
    // A failed part does not stop the later ones from being tried; the flag decides at the end
    // whether the file stays.
    bool complete = true;
    if (report.includeLogs) {
        logDumper();
        int failures = 0;
        AddLogFilesToZip(zip, QString(), &failures);
        complete = complete && failures == 0;
    }

    QJsonObject hostOs;
    QJsonObject details;
    WriteDetails(report, hostOs, details);
    if (!zip->AddData(QJsonDocument(details).toJson(QJsonDocument::Indented),
                      QLatin1String(kDetailsEntry))) {
        qWarning() << "BugReportArchiver: cannot write" << kDetailsEntry;
        complete = false;
    }

    if (report.includeScreenshot && !report.screenshot.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const bool encoded = report.screenshot.save(&buffer, kScreenshotFormat);
        buffer.close();
        if (!encoded) {
            qWarning() << "BugReportArchiver: cannot encode the screenshot";
            complete = false;
        }
        if (!zip->AddData(png, QLatin1String(kScreenshotEntry))) {
            qWarning() << "BugReportArchiver: cannot write" << kScreenshotEntry;
            complete = false;
        }
    }

    if (!zip->Close()) {
        qWarning() << "BugReportArchiver: cannot finish" << path;
        complete = false;
    }
    // The zip object goes before the file is removed, as some systems refuse to delete a file that
    // is still open.
    zip.reset();
    if (!complete && QFile::exists(path) && !QFile::remove(path)) {
        qWarning() << "BugReportArchiver: cannot remove the incomplete" << path;
    }
    return complete;
}
