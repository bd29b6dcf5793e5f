// The process-wide client of the device-connector tool: finds the tool and the
// running device once the engine connection is up, installs dropped app
// packages and pushes other dropped files and folders on threads of their own,
// runs guest shell commands, and turns failures into error codes for the
// message chain. The object lives on the GUI thread (its slot and the drop
// handling run there); the device commands and ExecuteShell are safe on any
// thread and never hold the client's lock while the tool runs.
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

#include "engine/KupCommand.h"

class QThread;

class KupClient : public QObject {
    Q_OBJECT

public:
    static constexpr char kTargetPrefix[] = "emulator-";
    static constexpr char kGuestDownloadDir[] = "/sdcard/Download/";
    // A dropped item of more bytes is refused; exactly this many passes.
    static constexpr qint64 kMaxDropBytes = 3221225472;
    // The single device check, the server stop, and every listing of the
    // start-up key check.
    static constexpr int kCheckLimitMs = 3000;
    static constexpr int kKillLimitMs = 3000;
    static constexpr int kNoLimit = -1;
    static constexpr int kFindAttempts = 5;
    static constexpr int kRestartFindAttempts = 2;
    static constexpr int kListRetryMs = 100;
    static constexpr int kCloserPollMs = 100;

    static KupClient* GetInstance();

    // The process-wide instance comes from GetInstance; tests make their own.
    explicit KupClient(QObject* parent = nullptr);
    // Ends the client's running tool commands and waits for its threads.
    ~KupClient() override;

    // The program to start for tool commands: the tool's full path in the SDK
    // (or the remembered folder), else the plain tool name when it is on the
    // search path, else empty.
    QString GetKupPath();
    // Stops the tool's background server.
    void KillKup();

    // Discovery: up to 5 listings without limit.
    bool FindDevice();
    // Stops the server, then up to 2 listings, each with the given limit.
    void RestartAndFindDevice(int listLimitMs = kNoLimit);
    // One listing with a limit of 3000 ms.
    bool CheckDevice();
    // Sets the device flag: true when the listing names the target exactly.
    void ParseTargets(const QString& output);
    bool IsDeviceFound() const;

    CommandResult InstallApp(const QString& filePath);
    CommandResult SendFile(const QString& localPath, const QString& guestPath);
    // The command travels to the guest's shell unchanged, as one argument.
    CommandResult ExecuteShell(const QString& command, int limitMs);

    // The window's drop: checks it, opens the progress dialog, starts one
    // thread per item and a closer for the drop. GUI thread.
    void AppFileProcess(const QList<QUrl>& urls);
    // Counts the drop into the fields below; false (with its error) when the
    // drop is empty, holds an item over kMaxDropBytes or mixes packages and
    // other items. GUI thread.
    bool CheckDropFiles(const QList<QUrl>& urls);
    // Turns a failed command into KupExtraError or KupProcessError.
    void HandleResult(const CommandResult& result);

    // A value made one word of the guest's shell, whatever it holds: callers
    // that put outside text into a shell command quote it with this.
    static QString ShellQuote(const QString& value);

    // The device's target name; OnGrpcInit sets it from the engine's run file.
    QString Serial() const;
    void SetSerial(const QString& target);
    QString ToolPath() const;

    // What CheckDropFiles counted for the last drop it looked at.
    int PendingInstalls() const;
    int PendingPushes() const;
    bool HasApps() const;
    bool HasFiles() const;

    // Kills the client's running tool commands, refuses new ones and waits for
    // every thread the client started. Called before the application object
    // goes; safe to call again. GUI thread.
    void Stop();

signals:
    // Emitted on the GUI thread (drop checks, OnGrpcInit) and on the client's
    // own threads (a failed command, the device check); the connection to the
    // message chain is automatic, so it queues from those.
    void KupProcessError(QString type, QString message);
    // On a command thread; queued to the message chain.
    void KupExtraError(QString type, QString message, QString extra);
    // The drop was accepted; GUI thread.
    void OpenProcessDlg(QString message);
    // The last drop in flight has ended: on its closer thread, or on the GUI
    // thread when the closer could not start; connect queued (automatic).
    void DragProcessDlgClose();

private slots:
    void OnGrpcInit(bool result);

private:
    // The items of one accepted drop still running; guarded by counterMutex.
    struct DropBatch {
        int pendingInstalls = 0;
        int pendingPushes = 0;
    };

    void VerifyKupStatus();
    void PushFile(const QString& filePath, const std::shared_ptr<DropBatch>& batch);
    void PushDir(const QString& dirPath, const std::shared_ptr<DropBatch>& batch);
    void StartPush(const QString& localPath, const QString& guestPath,
                   const std::shared_ptr<DropBatch>& batch);
    // Runs one dropped item's command on a thread of its own, reports its
    // failure and counts it off the batch's pending field when it ends (or
    // at once when no thread may start).
    void StartItem(std::function<CommandResult()> command, int DropBatch::*pending,
                   const std::shared_ptr<DropBatch>& batch);
    void StartCloser(const std::shared_ptr<DropBatch>& batch);
    bool StartThread(std::function<void()> work);
    // Looks the tool up again and remembers it; empty when there is none.
    QString RefreshToolPath();
    // One target listing, parsed; whether the device is found.
    bool ListOnce(const QString& tool, int limitMs);
    // Up to attempts listings until the device is found, kListRetryMs of
    // pause after each that does not find it.
    bool ListUntilFound(const QString& tool, int attempts, int limitMs);
    CommandResult Run(const QString& program, const QStringList& arguments, int limitMs);
    // "-t <target>" and the command, once the tool and the device are known.
    CommandResult RunOnDevice(const QStringList& command, const char* noToolText);
    void PauseMs(int ms) const;

    // Guards pendingInstalls, pendingPushes, hasApps, hasFiles and batches.
    mutable QMutex counterMutex;
    int pendingInstalls = 0;
    int pendingPushes = 0;
    bool hasApps = false;
    bool hasFiles = false;
    QList<std::shared_ptr<DropBatch>> batches;

    // Guards serial, toolPath, deviceFound and rememberedToolFolder; never
    // held while a child process runs.
    mutable QMutex lock;
    QString serial;
    QString toolPath;
    bool deviceFound = false;
    QString rememberedToolFolder;

    // Guards liveThreads and threads.
    QMutex threadsMutex;
    QWaitCondition threadsDone;
    int liveThreads = 0;
    QList<QPointer<QThread>> threads;
    std::atomic_bool stopping{false};
    // The engine has ended: the device is gone with it, which is no fault of
    // the connector's to report.
    std::atomic_bool engineEnded{false};
};
