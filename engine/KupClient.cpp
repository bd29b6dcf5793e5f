/*
 * Runs the connector tool as a child process to find one emulator target, run shell commands on
 * it, install packages and push dropped files. OnGrpcInit names the target and starts a search on
 * a worker; the result is kept in deviceFound, which the later commands consult. A drop is
 * checked, copied into a batch, carried out with one thread per item and watched by a closer
 * thread that closes the shared dialog. One mutex guards the tool path, target and device flag, a
 * second the drop counters, a third the thread bookkeeping. Stop raises stopping and then waits
 * for all workers.
 */
#include "engine/KupClient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

#include "app/ConfigManager.h"
#include "app/FoundationConfig.h"
#include "app/SignalStation.h"
#include "app/StopOrder.h"
#include "platform/Platform.h"
#include "platform/ToolSearch.h"
#include "uikit/ErrorCode.h"
#include "uikit/MessageStation.h"

namespace {
constexpr char kFailedOutput[] = "failed";
constexpr char kEmptyInstallFile[] = "Failure [ EMPTY FILE ";
constexpr char kEmptySendFile[] = "Failure [ EMPTY FILE ]";
constexpr char kNoKupForInstall[] = "Failure [ Can't Find Kup ";
constexpr char kNoKup[] = "Failure [ Can't Find Kup ]";
constexpr char kNoDevice[] = "Failure [ Can't Find Device, May Be Kup Is Not Normal Running ";
constexpr char kFileTypeApp[] = "APP";
constexpr char kFileTypeFile[] = "File";
// The digits are taken greedily, so a listed emulator-5554 is captured whole and does not pass for
// emulator-555.
constexpr char kTargetPattern[] = "(emulator-\\d+)";

// The result of a command that was not run. Its exit code and its "failed" output both make
// HandleResult count it as a failure, and err holds the text shown to the user.
CommandResult Refused(const char* err)
{
    CommandResult result;
    result.exitCode = -1;
    result.out = QString::fromLatin1(kFailedOutput);
    result.err = QString::fromLatin1(err);
    return result;
}

// Case-sensitive on purpose: "x.APK" is pushed like any other file.
bool IsAppPackage(const QString& path)
{
    return path.endsWith(QLatin1String(".apk")) || path.endsWith(QLatin1String(".bnd"));
}
}  // namespace

KupClient* KupClient::GetInstance()
{
    static KupClient instance;
    return &instance;
}

KupClient::KupClient(QObject* parent) : QObject(parent)
{
    // The slot and the drop handling belong on the GUI thread even when the
    // first use comes from a worker.
    QCoreApplication* app = QCoreApplication::instance();
    // Qt does not move an object that has a parent, and a move has to be made from the object's
    // current thread, which in the constructor is the calling one.
    if (!parent && app && thread() != app->thread()) {
        moveToThread(app->thread());
    }
    connect(SignalStation::GetInstance(), &SignalStation::OnGrpcInit, this, &KupClient::OnGrpcInit);
    // Once set, the flag makes OnGrpcInit ignore a late announcement and keeps VerifyKupStatus
    // from reporting a device that is gone for good reason.
    connect(SignalStation::GetInstance(), &SignalStation::EngineEnded, this,
            [this] { engineEnded = true; });
    MessageStation* station = MessageStation::GetInstance();
    // The lambda passes on just the two arguments this signal has. With the station as context it
    // runs on the station's thread, though workers emit the signal.
    connect(this, &KupClient::KupProcessError, station,
            [station](const QString& type, const QString& message) {
                station->DisplayMessage(type, message);
            });
    connect(this, &KupClient::KupExtraError, station, &MessageStation::DisplayMessage);
    StopOrder::Add(this, QStringLiteral("connector"));
}

KupClient::~KupClient()
{
    StopOrder::Forget(this);
    Stop();
}

QString KupClient::GetKupPath()
{
    QString folder;
    {
        // Held only to copy the folder; the searches below touch the disk and would otherwise keep
        // other threads waiting for the path or device flag.
        QMutexLocker locker(&lock);
        folder = rememberedToolFolder;
    }
    const QString path = FindKupPath(folder);
    if (!path.isEmpty()) {
        return path;
    }
    const QString toolName = Platform::ConnectorToolName();
    const QString found = Platform::FindOnSearchPath(toolName);
    if (found.isEmpty()) {
        return QString();
    }
    // The folder above the one that holds the tool: its "toolchains" or "tools"
    // folder is searched first next time.
    const QString holder = QFileInfo(found).absolutePath();
    // For a tool found in /opt/sdk/toolchains the holder is that folder and the remembered one is
    // /opt/sdk.
    const QString parent = QFileInfo(holder).absolutePath();
    {
        QMutexLocker locker(&lock);
        rememberedToolFolder = parent;
    }
    // The bare name is enough here, because the tool was found on the search path; FindKupPath's
    // result above is returned as it is.
    return toolName;
}

// Uses the path already known and searches only when there is none. The outcome of the kill
// command is not examined.
void KupClient::KillKup()
{
    QString tool = ToolPath();
    if (tool.isEmpty()) {
        tool = GetKupPath();
        QMutexLocker locker(&lock);
        // Checked again under the lock, since another thread may have stored a path while this one
        // was searching; that path is kept.
        if (toolPath.isEmpty()) {
            toolPath = tool;
        }
    }
    if (tool.isEmpty()) {
        return;
    }
    Run(tool, {QStringLiteral("kill")}, kKillLimitMs);
}

QString KupClient::RefreshToolPath()
{
    const QString tool = GetKupPath();
    QMutexLocker locker(&lock);
    // An empty result is stored too: once the tool can no longer be found, later commands are
    // refused instead of starting an old path.
    toolPath = tool;
    return tool;
}

// Searches for the tool afresh and lists the targets up to kFindAttempts times without a time
// limit, so it belongs on a worker thread.
bool KupClient::FindDevice()
{
    const QString tool = RefreshToolPath();
    return !tool.isEmpty() && ListUntilFound(tool, kFindAttempts, kNoLimit);
}

void KupClient::RestartAndFindDevice(int listLimitMs)
{
    KillKup();
    // Reads what KillKup used or has just found, so the tool is not searched for a second time.
    const QString tool = ToolPath();
    if (tool.isEmpty()) {
        return;
    }
    ListUntilFound(tool, kRestartFindAttempts, listLimitMs);
}

bool KupClient::CheckDevice()
{
    const QString tool = RefreshToolPath();
    // A single listing with a time limit, made for RunOnDevice, where a command is waiting for the
    // answer.
    return !tool.isEmpty() && ListOnce(tool, kCheckLimitMs);
}

bool KupClient::ListOnce(const QString& tool, int limitMs)
{
    // A listing that failed or was cut short by stopping has no matching target in its output, so
    // it leaves the device marked as not found.
    ParseTargets(Run(tool, {QStringLiteral("list"), QStringLiteral("targets")}, limitMs).out);
    return IsDeviceFound();
}

bool KupClient::ListUntilFound(const QString& tool, int attempts, int limitMs)
{
    for (int i = 0; i < attempts && !stopping; ++i) {
        if (ListOnce(tool, limitMs)) {
            return true;
        }
        PauseMs(kListRetryMs);
    }
    // Read once more after the last pause, as a listing on another thread may have found the
    // device meanwhile.
    return IsDeviceFound();
}

void KupClient::ParseTargets(const QString& output)
{
    static const QRegularExpression pattern(QString::fromLatin1(kTargetPattern));
    QStringList targets;
    QRegularExpressionMatchIterator it = pattern.globalMatch(output);
    while (it.hasNext()) {
        targets << it.next().captured(1);
    }
    bool found = false;
    {
        QMutexLocker locker(&lock);
        // Whole names are compared, so other emulators running on the host do not count as this
        // client's device.
        found = !targets.isEmpty() && targets.contains(serial);
    }
    // Logged before it is published: whoever sees the device found also
    // finds the line in the log.
    if (found) {
        qInfo() << "kup find device";
    } else {
        qWarning() << "kup can't find device";
    }
    QMutexLocker locker(&lock);
    deviceFound = found;
}

bool KupClient::IsDeviceFound() const
{
    QMutexLocker locker(&lock);
    return deviceFound;
}

CommandResult KupClient::InstallApp(const QString& filePath)
{
    if (filePath.isEmpty()) {
        return Refused(kEmptyInstallFile);
    }
    // Blocks the calling thread until the tool has ended, since RunOnDevice sets no time limit;
    // drops therefore call it from a worker.
    return RunOnDevice({QStringLiteral("app"), QStringLiteral("install"), filePath},
                       kNoKupForInstall);
}

CommandResult KupClient::SendFile(const QString& localPath, const QString& guestPath)
{
    if (localPath.isEmpty() || guestPath.isEmpty()) {
        return Refused(kEmptySendFile);
    }
    return RunOnDevice({QStringLiteral("file"), QStringLiteral("send"), localPath, guestPath},
                       kNoKup);
}

CommandResult KupClient::RunOnDevice(const QStringList& command, const char* noToolText)
{
    // No search is made here: until FindDevice, CheckDevice or KillKup has stored a path, the
    // command is refused.
    if (ToolPath().isEmpty()) {
        return Refused(noToolText);
    }
    // A device found earlier is taken at its word and costs no listing. Otherwise one limited
    // listing gets a chance to find it before the command is refused.
    if (!IsDeviceFound() && !CheckDevice()) {
        return Refused(kNoDevice);
    }
    QString tool;
    QString target;
    {
        // Read again, and together, because CheckDevice may have replaced the path since the first
        // test; that is also why an empty path is tested once more.
        QMutexLocker locker(&lock);
        tool = toolPath;
        target = serial;
    }
    if (tool.isEmpty()) {
        return Refused(noToolText);
    }
    return Run(tool, QStringList{QStringLiteral("-t"), target} + command, kNoLimit);
}

// Unlike RunOnDevice it never looks for the device itself, so a call made too early returns at
// once without starting a process. That suits the screen watch, which simply asks again at its
// next run.
CommandResult KupClient::ExecuteShell(const QString& command, int limitMs)
{
    QString tool;
    QString target;
    bool found = false;
    {
        QMutexLocker locker(&lock);
        tool = toolPath;
        target = serial;
        found = deviceFound;
    }
    if (tool.isEmpty()) {
        return Refused(kNoKup);
    }
    if (!found) {
        return Refused(kNoDevice);
    }
    // The command travels as a single argument, its spaces and pipes included; a caller that puts
    // a value into it can quote the value with ShellQuote.
    return Run(tool, {QStringLiteral("-t"), target, QStringLiteral("shell"), command}, limitMs);
}

// Counts the drop's packages and other files into the members and decides whether it is accepted.
// An empty drop, an item above kMaxDropBytes, or packages mixed with other files are refused with
// a message.
bool KupClient::CheckDropFiles(const QList<QUrl>& urls)
{
    {
        QMutexLocker locker(&counterMutex);
        pendingInstalls = 0;
        pendingPushes = 0;
        hasApps = false;
        hasFiles = false;
    }
    if (urls.isEmpty()) {
        emit KupProcessError(QString::fromLatin1(ERROR), QString::fromLatin1(DRAG_FILE_EMPTY));
        return false;
    }
    for (const QUrl& url : urls) {
        // A URL that is not a local file gives an empty path. It counts as a push here, and
        // SendFile refuses it later.
        const QString path = url.toLocalFile();
        {
            QMutexLocker locker(&counterMutex);
            if (IsAppPackage(path)) {
                hasApps = true;
                ++pendingInstalls;
            } else {
                hasFiles = true;
                ++pendingPushes;
            }
        }
        if (QFileInfo(path).size() > kMaxDropBytes) {
            qWarning() << "drag file is larger than 3GB";
            emit KupProcessError(QString::fromLatin1(ERROR),
                                 QString::fromLatin1(DRAG_FILE_TOO_LARGE));
            return false;
        }
    }
    bool mixed = false;
    {
        QMutexLocker locker(&counterMutex);
        // Known only after the whole list has been read. The error is emitted after the lock is
        // released, so a slot that asks for the counters cannot block on it.
        mixed = hasApps && hasFiles;
        if (mixed) {
            pendingInstalls = 0;
            pendingPushes = 0;
        }
    }
    if (mixed) {
        emit KupProcessError(QString::fromLatin1(ERROR), QString::fromLatin1(SELECT_FILES_ERR));
        return false;
    }
    return true;
}

void KupClient::AppFileProcess(const QList<QUrl>& urls)
{
    if (!CheckDropFiles(urls)) {
        return;
    }
    // Each accepted drop counts its own items, so a later drop neither resets
    // an earlier one nor is closed by it.
    auto batch = std::make_shared<DropBatch>();
    bool apps = false;
    bool files = false;
    {
        QMutexLocker locker(&counterMutex);
        batch->pendingInstalls = pendingInstalls;
        batch->pendingPushes = pendingPushes;
        apps = hasApps;
        files = hasFiles;
        // The counts are complete and the batch is registered before any thread starts. An earlier
        // drop's closer then sees that another drop is in flight and leaves the dialog open.
        batches.append(batch);
    }
    if (apps) {
        emit OpenProcessDlg(QString::fromLatin1(kFileTypeApp));
    }
    if (files) {
        emit OpenProcessDlg(QString::fromLatin1(kFileTypeFile));
    }
    // CheckDropFiles refuses mixed drops, so at most one of the two loops runs. Each item gets its
    // own thread, and the items run side by side.
    if (apps) {
        for (const QUrl& url : urls) {
            const QString path = url.toLocalFile();
            StartItem([this, path] { return InstallApp(path); }, &DropBatch::pendingInstalls,
                      batch);
        }
    }
    if (files) {
        for (const QUrl& url : urls) {
            const QString path = url.toLocalFile();
            if (QFileInfo(path).isDir()) {
                PushDir(path, batch);
            } else {
                PushFile(path, batch);
            }
        }
    }
    // Started last, when every item has either a thread or has already been counted off.
    StartCloser(batch);
}

void KupClient::PushFile(const QString& filePath, const std::shared_ptr<DropBatch>& batch)
{
    StartPush(filePath, QString::fromLatin1(kGuestDownloadDir) + QFileInfo(filePath).fileName(),
              batch);
}

void KupClient::PushDir(const QString& dirPath, const std::shared_ptr<DropBatch>& batch)
{
    // A trailing slash would leave the name empty, so the path is cleaned first: /home/docs/
    // becomes /home/docs, and the name is docs.
    StartPush(dirPath,
              QString::fromLatin1(kGuestDownloadDir) + QDir(QDir::cleanPath(dirPath)).dirName(),
              batch);
}

void KupClient::StartPush(const QString& localPath, const QString& guestPath,
                          const std::shared_ptr<DropBatch>& batch)
{
    StartItem([this, localPath, guestPath] { return SendFile(localPath, guestPath); },
              &DropBatch::pendingPushes, batch);
}

// Runs one command on its own thread and counts it off in the batch through the given counter
// member. The batch is shared, so it lives until the last item and the closer have let go of it.
void KupClient::StartItem(std::function<CommandResult()> command, int DropBatch::*pending,
                          const std::shared_ptr<DropBatch>& batch)
{
    // Has to run once for each item, started or not; an item never counted off would keep the
    // closer polling until Stop.
    const auto done = [this, batch, pending] {
        QMutexLocker locker(&counterMutex);
        int& left = (*batch).*pending;
        left = std::max(0, left - 1);
    };
    const bool started = StartThread([this, command = std::move(command), done] {
        const CommandResult result = command();
        // A command ended because the client goes is nobody's failure.
        if (!stopping) {
            // Reported before the item is counted off, so its error signal is emitted ahead of the
            // one that closes the dialog for this batch.
            HandleResult(result);
        }
        done();
    });
    if (!started) {
        done();
    }
}

// Polls until both counters of the batch have reached zero, then takes the batch off the list.
// When stopping ends the loop early, the batch is still removed, and so it is when no thread could
// be started.
void KupClient::StartCloser(const std::shared_ptr<DropBatch>& batch)
{
    const auto finish = [this, batch] {
        bool last = false;
        {
            QMutexLocker locker(&counterMutex);
            batches.removeAll(batch);
            last = batches.isEmpty();
        }
        // The dialog is shared by every drop: it closes when the last drop
        // in flight has ended.
        if (last) {
            // Emitted outside the lock, so that a slot running directly can call the counter
            // getters.
            emit DragProcessDlgClose();
        }
    };
    const bool started = StartThread([this, batch, finish] {
        while (!stopping) {
            {
                QMutexLocker locker(&counterMutex);
                if (batch->pendingInstalls <= 0 && batch->pendingPushes <= 0) {
                    break;
                }
            }
            PauseMs(kCloserPollMs);
        }
        finish();
    });
    if (!started) {
        finish();
    }
}

// Output words count as failure even with exit code 0, and they are matched case-sensitively. The
// message comes from err if it holds "Failure", else from out if it holds "error", else it is the
// general path error.
void KupClient::HandleResult(const CommandResult& result)
{
    const bool failed = result.exitCode != 0 || result.out.contains(QLatin1String("failed")) ||
                        result.out.contains(QLatin1String("error")) ||
                        result.out.contains(QLatin1String("Failure"));
    if (!failed) {
        return;
    }
    const int failure = result.err.indexOf(QLatin1String("Failure"));
    if (failure >= 0) {
        // The text is cut at the last colon if that lies behind "Failure", and a bracket is added.
        // "Error: Failure [CODE: detail" has them at 7 and 20, so 13 characters remain and the
        // user sees "Failure [CODE ]". With no later colon the whole rest is kept.
        const int colon = result.err.lastIndexOf(QLatin1Char(':'));
        const QString text =
            colon > failure ? result.err.mid(failure, colon - failure) : result.err.mid(failure);
        emit KupExtraError(QString::fromLatin1(ERROR), QString::fromLatin1(KUP_EXECUTE_FAIL),
                           text + QLatin1String(" ]"));
        return;
    }
    const int error = result.out.indexOf(QLatin1String("error"));
    if (error >= 0) {
        emit KupExtraError(QString::fromLatin1(ERROR), QString::fromLatin1(KUP_EXECUTE_FAIL),
                           result.out.mid(error));
        return;
    }
    emit KupProcessError(QString::fromLatin1(ERROR), QString::fromLatin1(FILE_PATH_ERR));
}

QString KupClient::ShellQuote(const QString& value)
{
    QString quoted = value;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'. An empty value becomes a pair of
    // quotes.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString KupClient::Serial() const
{
    QMutexLocker locker(&lock);
    return serial;
}

void KupClient::SetSerial(const QString& target)
{
    // The device flag is not worked out anew here, so a change of target has to be followed by a
    // listing, as OnGrpcInit does with VerifyKupStatus.
    QMutexLocker locker(&lock);
    serial = target;
}

QString KupClient::ToolPath() const
{
    QMutexLocker locker(&lock);
    return toolPath;
}

// The count taken by the latest CheckDropFiles. It does not fall as items finish, since the
// workers count down in their DropBatch; the same holds for PendingPushes.
int KupClient::PendingInstalls() const
{
    QMutexLocker locker(&counterMutex);
    return pendingInstalls;
}

int KupClient::PendingPushes() const
{
    QMutexLocker locker(&counterMutex);
    return pendingPushes;
}

bool KupClient::HasApps() const
{
    QMutexLocker locker(&counterMutex);
    return hasApps;
}

bool KupClient::HasFiles() const
{
    QMutexLocker locker(&counterMutex);
    return hasFiles;
}

void KupClient::OnGrpcInit(bool result)
{
    Q_UNUSED(result);
    // An announcement that arrives after the engine's end finds no device.
    if (engineEnded) {
        qInfo() << "the engine has ended: the connector does not look for the device";
        return;
    }
    FoundationRuntimeConfig* runtime = ConfigManager::GetInstance()->GetFoundationRuntimeConfig();
    // A missing configuration counts as port 0 and is reported like any other port below 1.
    const int port = runtime ? runtime->GetSerialPort() : 0;
    if (port < 1) {
        emit KupProcessError(QString::fromLatin1(ERROR), QString::fromLatin1(KUP_RUN_ABNORMAL));
        qWarning() << "Get kup port failed:" << port << ".";
        return;
    }
    // The name has to have the form that kTargetPattern captures, or ParseTargets would not find
    // it in any listing.
    SetSerial(QString::fromLatin1(kTargetPrefix) + QString::number(port));
    VerifyKupStatus();
}

void KupClient::VerifyKupStatus()
{
    // On a worker, because listing, pausing and killing the tool can take long. One search is made
    // first, then one more after a restart of the tool, and only then is the user told.
    StartThread([this] {
        if (FindDevice()) {
            return;
        }
        RestartAndFindDevice();
        if (IsDeviceFound() || stopping || engineEnded) {
            return;
        }
        emit KupProcessError(QString::fromLatin1(ERROR), QString::fromLatin1(KUP_RUN_ABNORMAL));
    });
}

// Runs work on a new thread that Stop will wait for. False means that stopping has begun and work
// was dropped, so a caller with clean-up to do must do it itself, as StartItem and StartCloser do.
bool KupClient::StartThread(std::function<void()> work)
{
    {
        QMutexLocker locker(&threadsMutex);
        if (stopping) {
            return false;
        }
        // Counted under the same lock as the test of stopping: either Stop sees this thread in the
        // count, or the thread is refused.
        ++liveThreads;
    }
    QThread* thread = QThread::create([this, work = std::move(work)] {
        work();
        QMutexLocker locker(&threadsMutex);
        --liveThreads;
        threadsDone.wakeAll();
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    {
        QMutexLocker locker(&threadsMutex);
        // Finished threads delete themselves, which empties their QPointer; the empty entries are
        // cleared here so that the list does not grow.
        threads.removeAll(QPointer<QThread>());
        // Listed before the start, so by the time the thread counts itself off, Stop is sure to
        // find it in the list.
        threads.append(thread);
    }
    thread->start(QThread::InheritPriority);
    return true;
}

// Must not be called from one of the worker threads, as it would wait for its own end. A repeated
// call finds nothing left and returns.
void KupClient::Stop()
{
    QList<QPointer<QThread>> started;
    {
        QMutexLocker locker(&threadsMutex);
        stopping = true;
        while (liveThreads > 0) {
            // Gives up the mutex while waiting, which the workers need to count themselves off.
            threadsDone.wait(&threadsMutex);
        }
        started = threads;
        threads.clear();
    }
    // A worker counts itself off shortly before its thread has really ended, so the threads are
    // joined too. This happens outside the lock, and threads already deleted show as null.
    for (const QPointer<QThread>& thread : started) {
        if (thread) {
            thread->wait();
        }
    }
}

CommandResult KupClient::Run(const QString& program, const QStringList& arguments, int limitMs)
{
    if (stopping) {
        // An empty result, not a refusal: StartItem looks at stopping before it reports, so the
        // user sees no message for it.
        return CommandResult();
    }
    // The flag's address goes along so that a command already running can be ended when stopping
    // is raised.
    return RunCommand(program, arguments, limitMs, &stopping);
}

// Waits in slices instead of one long sleep, looking at stopping in between, so that Stop is not
// held up by a full retry pause.
void KupClient::PauseMs(int ms) const
{
    QElapsedTimer clock;
    clock.start();
    while (!stopping && clock.elapsed() < ms) {
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, ms - clock.elapsed())));
    }
}
