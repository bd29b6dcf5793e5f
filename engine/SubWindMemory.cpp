#include "engine/SubWindMemory.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>

#include <cstring>

#include "app/ConfigManager.h"
#include "app/UiConfig.h"
#include "platform/SharedSegment.h"

SubWindMemory* SubWindMemory::GetInstance()
{
    static SubWindMemory instance;
    return &instance;
}

SubWindMemory::SubWindMemory(QObject* parent) : QObject(parent) {}

SubWindMemory::~SubWindMemory()
{
    QMutexLocker locker(&mutex);
    ReleaseSegment();
}

void SubWindMemory::SetKey(const QString& newKey)
{
    QMutexLocker locker(&mutex);
    if (newKey != key) {
        ReleaseSegment();
    }
    key = newKey;
}

void SubWindMemory::ReleaseSegment()
{
    segment.reset();
    // A name this process found was there for someone else (the front end
    // that runs the device, whose engine reads it): it stays.
    if (madeName) {
        SharedSegment::Remove(key);
        madeName = false;
    }
}

QString SubWindMemory::Key() const
{
    QMutexLocker locker(&mutex);
    return key;
}

QByteArray SubWindMemory::Serialize(const SubWindInfo& info)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    // Default settings: big-endian, floats written as 8-byte doubles.
    QDataStream out(&buffer);
    out << info.windowId << info.x << info.y << info.width << info.height << info.width2
        << info.height2 << info.scale << info.rotation << info.flag;
    return bytes;
}

void SubWindMemory::WriteRecord(const SubWindInfo& info)
{
    QMutexLocker locker(&mutex);
    if (key.isEmpty()) {
        qWarning() << "ShareMemory Key is Null";
        return;
    }
    const QByteArray buffer = Serialize(info);
    // Created once and kept open; a segment of this user left by a crashed
    // run, or one a reader holds, is simply written over; another user's is
    // refused.
    if (!segment || segment->Size() < buffer.size()) {
        segment = std::make_unique<SharedSegment>(key);
        const bool created = segment->Create(buffer.size());
        madeName = madeName || segment->MadeName();
        if (!created) {
            qCritical() << "create share memory error" << segment->ErrorString();
            segment.reset();
            return;
        }
    }
    if (!segment->Lock()) {
        qCritical() << "lock share memory error" << segment->ErrorString();
        return;
    }
    std::memcpy(segment->Data(), buffer.constData(), static_cast<size_t>(buffer.size()));
    segment->Unlock();
}

void SubWindMemory::FillRecordFromConfig(SubWindInfo& info)
{
    UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    if (ui) {
        ui->SetScreenWidth(info.width);
        ui->SetScreenHeight(info.height);
    }
    info.windowId = ui ? ui->GetWindowId() : 0;
    info.x = 0;
    info.y = 0;
    info.scale = 1.0f;
    info.rotation = static_cast<float>(ui ? ui->GetRotation() : 0);
    info.flag = true;
}
