/*
 * Each operation hands its record and a lambda to Start, which copies the record into a task on
 * the global thread pool. The lambda makes one engine call on that copy and, when the call returns
 * 0, emits the operation's signal with values from it; otherwise no signal follows. Tasks may run
 * side by side, so answers can arrive in another order than the requests. A count of unfinished
 * tasks, shared under tasksMutex, lets the destructor wait for them.
 */
#include "engine/SnapshotModule.h"

#include <QDebug>
#include <QtConcurrent>

#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

SnapshotModule::SnapshotModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                               QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities)
{
    // The signals reach receivers on other threads as queued calls.
    qRegisterMetaType<std::string>("std::string");
}

SnapshotModule::~SnapshotModule()
{
    QMutexLocker lock(&tasksMutex);
    // wait() releases the mutex while it sleeps, so TaskFinished can get in. The count is tested
    // again after each wake-up, because one finished task does not mean that all have finished.
    while (runningTasks > 0) {
        tasksDone.wait(&tasksMutex);
    }
}

// Callers name Record explicitly, since it cannot be deduced from a lambda passed as a
// std::function.
template <typename Record>
void SnapshotModule::Start(const Record& record, std::function<void(Record&)> work)
{
    if (!capabilities || !capabilities->IsSnapshotCapable()) {
        qInfo("please wait for connect");
        return;
    }
    {
        QMutexLocker lock(&tasksMutex);
        // Counted before the task is queued: a task still waiting for a pool thread would
        // otherwise be missed by the destructor.
        ++runningTasks;
    }
    // The lambda is mutable because work takes the copied record by non-const reference, for the
    // engine call to fill in.
    QtConcurrent::run([this, copy = record, work = std::move(work)]() mutable {
        work(copy);
        TaskFinished();
    });
}

void SnapshotModule::TaskFinished()
{
    QMutexLocker lock(&tasksMutex);
    --runningTasks;
    // Woken with the mutex held, so the destructor cannot return and destroy tasksDone during this
    // call.
    tasksDone.wakeAll();
}

void SnapshotModule::GetSnapshotDescription(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->GetSnapshotDescription(copy) == 0) {
            emit GetDescripForEditSuccess(copy.description);
        }
    });
}

void SnapshotModule::GetInfoAfterSelectChanged(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        // The same engine call as in GetSnapshotParam, but answered with a different signal, so
        // the two requests reach separate receivers.
        if (client->GetSnapshotParam(copy) == 0) {
            emit GetInfoAfterSelectSuccess(copy.description, copy.folderSize);
        }
    });
}

void SnapshotModule::DelSnapshot(const SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->DelSnapshot(copy) == 0) {
            emit SnapshotDelSuccess();
        }
    });
}

void SnapshotModule::GetSnapshotParam(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->GetSnapshotParam(copy) == 0) {
            emit GetSnapshotParamSuccess(copy.creationTime, copy.logicalName, copy.snapshotIsValid,
                                         copy.fileName, copy.displayWidget, copy.snapshotIsParent);
        }
    });
}

void SnapshotModule::GetSnapshotFolderSize(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->GetSnapshotFolderSize(copy) == 0) {
            emit GetFolderSizeSuccess(copy.folderSize);
        }
    });
}

void SnapshotModule::GetSnapshotImagePath(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->GetSnapshotImagePath(copy) == 0) {
            emit GetImagePath(copy.imagePath);
        }
    });
}

void SnapshotModule::EditSnapshot(const SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->EditSnapshot(copy) == 0) {
            emit EditSnapshotComplete(copy.fileName);
        }
    });
}

void SnapshotModule::SetSaveSnapshotOnExit(const SaveSnapshotOnExitClient& param)
{
    // The one operation with another record type, which is why Start is a template.
    Start<SaveSnapshotOnExitClient>(param, [this](SaveSnapshotOnExitClient& copy) {
        if (client->SetSaveSnapshotOnExit(copy) == 0) {
            emit SaveSnapshotOnExitParamComplete(copy.saveCmd, copy.metricsReport);
        }
    });
}

void SnapshotModule::SetSnapshotAsParent(const SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->SetSnapshotAsParent(copy) == 0) {
            emit SetSnapshotAsParentComplete(copy.fileName);
        }
    });
}

void SnapshotModule::TakeSnapshot(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->TakeSnapshot(copy) == 0) {
            // A return of 0 only decides that the signal is sent. The engine's own result travels
            // unchecked in retValue, so a receiver has to look at it before taking the snapshot as
            // saved.
            emit SaveCompleted(copy.retValue, copy.fileName);
        }
    });
}

void SnapshotModule::LoadSnapshot(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (client->LoadSnapshot(copy) == 0) {
            emit LoadCompleted(copy.retValue, copy.fileName);
        }
    });
}
