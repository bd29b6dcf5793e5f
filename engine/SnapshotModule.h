// Asks the engine to describe, take, load, edit and delete its named snapshots
// and to set the snapshot-on-exit parameters, while the snapshot capability is
// on. Operations are called on the GUI thread and return at once; the engine
// call runs on the global thread pool and its answer comes back only as a
// signal, emitted on that pool thread.
#pragma once

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <functional>
#include <string>

#include "engine/EmulatorClientRecords.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

class SnapshotModule : public QObject {
    Q_OBJECT

public:
    // Engine calls go through client, which outlives the module and its tasks.
    SnapshotModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                   QObject* parent = nullptr);
    // Waits for the engine calls still running: they emit on this object.
    ~SnapshotModule() override;

    // None of these writes into the caller's record.
    void GetSnapshotDescription(SnapshotParamClient& snapshot);
    void GetInfoAfterSelectChanged(SnapshotParamClient& snapshot);
    void DelSnapshot(const SnapshotParamClient& snapshot);
    void GetSnapshotParam(SnapshotParamClient& snapshot);
    void GetSnapshotFolderSize(SnapshotParamClient& snapshot);
    void GetSnapshotImagePath(SnapshotParamClient& snapshot);
    void EditSnapshot(const SnapshotParamClient& snapshot);
    void SetSaveSnapshotOnExit(const SaveSnapshotOnExitClient& param);
    void SetSnapshotAsParent(const SnapshotParamClient& snapshot);
    void TakeSnapshot(SnapshotParamClient& snapshot);
    void LoadSnapshot(SnapshotParamClient& snapshot);

signals:
    // Each one is emitted on the pool thread of its operation's engine call,
    // only when the call succeeded; connect queued (automatic does it for a
    // receiver on the GUI thread).

    // GetSnapshotImagePath.
    void GetImagePath(std::string);
    // GetSnapshotFolderSize.
    void GetFolderSizeSuccess(qulonglong);
    // GetSnapshotParam: creation time, logical name, validity, file name,
    // display widget, parent flag.
    void GetSnapshotParamSuccess(qlonglong, std::string, bool, std::string, int, bool);
    // DelSnapshot.
    void SnapshotDelSuccess();
    // GetInfoAfterSelectChanged: description and folder size.
    void GetInfoAfterSelectSuccess(std::string, qulonglong);
    // GetSnapshotDescription.
    void GetDescripForEditSuccess(std::string);
    // EditSnapshot: the file name.
    void EditSnapshotComplete(std::string);
    // SetSnapshotAsParent: the file name.
    void SetSnapshotAsParentComplete(std::string);
    // TakeSnapshot: the engine's result and the file name.
    void SaveCompleted(int, std::string);
    // LoadSnapshot: the engine's result and the file name.
    void LoadCompleted(int, std::string);
    // SetSaveSnapshotOnExit: the command and the metrics flag sent.
    void SaveSnapshotOnExitParamComplete(int, int);

private:
    // Checks the capability, then runs work on a copy of the record in a pool task.
    template <typename Record>
    void Start(const Record& record, std::function<void(Record&)> work);
    void TaskFinished();

    EmulatorClient* const client;
    VirtualDeviceCapabilities* const capabilities;

    QMutex tasksMutex;  // guards runningTasks
    QWaitCondition tasksDone;
    int runningTasks = 0;
};
