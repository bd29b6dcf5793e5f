#include "engine/SnapshotModule.h"

#include <QDebug>
#include <QtConcurrent>

#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

SnapshotModule::SnapshotModule(VirtualDeviceCapabilities* capabilities, QObject* parent)
    : QObject(parent), capabilities(capabilities)
{
    // The signals reach receivers on other threads as queued calls.
    qRegisterMetaType<std::string>("std::string");
}

SnapshotModule::~SnapshotModule()
{
    QMutexLocker lock(&tasksMutex);
    while (runningTasks > 0) {
        tasksDone.wait(&tasksMutex);
    }
}

template <typename Record>
void SnapshotModule::Start(const Record& record, std::function<void(Record&)> work)
{
    if (!capabilities || !capabilities->IsSnapshotCapable()) {
        qInfo("please wait for connect");
        return;
    }
    {
        QMutexLocker lock(&tasksMutex);
        ++runningTasks;
    }
    QtConcurrent::run([this, copy = record, work = std::move(work)]() mutable {
        work(copy);
        TaskFinished();
    });
}

void SnapshotModule::TaskFinished()
{
    QMutexLocker lock(&tasksMutex);
    --runningTasks;
    tasksDone.wakeAll();
}

void SnapshotModule::GetSnapshotDescription(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->GetSnapshotDescription(copy) == 0) {
            emit GetDescripForEditSuccess(copy.description);
        }
    });
}

void SnapshotModule::GetInfoAfterSelectChanged(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->GetSnapshotParam(copy) == 0) {
            emit GetInfoAfterSelectSuccess(copy.description, copy.folderSize);
        }
    });
}

void SnapshotModule::DelSnapshot(const SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->DelSnapshot(copy) == 0) {
            emit SnapshotDelSuccess();
        }
    });
}

void SnapshotModule::GetSnapshotParam(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->GetSnapshotParam(copy) == 0) {
            emit GetSnapshotParamSuccess(copy.creationTime, copy.logicalName, copy.snapshotIsValid,
                                         copy.fileName, copy.displayWidget, copy.snapshotIsParent);
        }
    });
}

void SnapshotModule::GetSnapshotFolderSize(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->GetSnapshotFolderSize(copy) == 0) {
            emit GetFolderSizeSuccess(copy.folderSize);
        }
    });
}

void SnapshotModule::GetSnapshotImagePath(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->GetSnapshotImagePath(copy) == 0) {
            emit GetImagePath(copy.imagePath);
        }
    });
}

void SnapshotModule::EditSnapshot(const SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->EditSnapshot(copy) == 0) {
            emit EditSnapshotComplete(copy.fileName);
        }
    });
}

void SnapshotModule::SetSaveSnapshotOnExit(const SaveSnapshotOnExitClient& param)
{
    Start<SaveSnapshotOnExitClient>(param, [this](SaveSnapshotOnExitClient& copy) {
        if (EmulatorClient::GetInstance()->SetSaveSnapshotOnExit(copy) == 0) {
            emit SaveSnapshotOnExitParamComplete(copy.saveCmd, copy.metricsReport);
        }
    });
}

void SnapshotModule::SetSnapshotAsParent(const SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->SetSnapshotAsParent(copy) == 0) {
            emit SetSnapshotAsParentComplete(copy.fileName);
        }
    });
}

void SnapshotModule::TakeSnapshot(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->TakeSnapshot(copy) == 0) {
            emit SaveCompleted(copy.retValue, copy.fileName);
        }
    });
}

void SnapshotModule::LoadSnapshot(SnapshotParamClient& snapshot)
{
    Start<SnapshotParamClient>(snapshot, [this](SnapshotParamClient& copy) {
        if (EmulatorClient::GetInstance()->LoadSnapshot(copy) == 0) {
            emit LoadCompleted(copy.retValue, copy.fileName);
        }
    });
}
