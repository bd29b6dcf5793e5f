#include "engine/SubWindMemory.h"

#include <QBuffer>
#include <QDataStream>
#include <QDebug>

#include <cstring>

#include "app/ConfigManager.h"
#include "app/UiConfig.h"

SubWindMemory* SubWindMemory::GetInstance()
{
    static SubWindMemory instance;
    return &instance;
}

SubWindMemory::SubWindMemory(QObject* parent) : QObject(parent) {}

SubWindMemory::~SubWindMemory()
{
    QMutexLocker locker(&mutex);
    if (memory.isAttached()) {
        memory.detach();
    }
}

void SubWindMemory::SetKey(const QString& newKey)
{
    QMutexLocker locker(&mutex);
    key = newKey;
    memory.setKey(newKey);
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

namespace {
// Creates the segment, or attaches to one that already exists: a reader may
// still hold the previous one, or a crashed run may have left it behind. A
// leftover too small for the record is replaced when nobody holds it.
bool OpenSegment(QSharedMemory& memory, int size)
{
    if (memory.create(size, QSharedMemory::ReadWrite)) {
        return true;
    }
    if (memory.error() != QSharedMemory::AlreadyExists ||
        !memory.attach(QSharedMemory::ReadWrite)) {
        return false;
    }
    if (memory.size() >= size) {
        return true;
    }
    memory.detach();
    if (memory.create(size, QSharedMemory::ReadWrite)) {
        return true;
    }
    return memory.error() == QSharedMemory::AlreadyExists &&
           memory.attach(QSharedMemory::ReadWrite);
}
}  // namespace

void SubWindMemory::WriteRecord(const SubWindInfo& info)
{
    QMutexLocker locker(&mutex);
    if (key.isEmpty()) {
        qWarning() << "ShareMemory Key is Null";
        return;
    }
    if (memory.isAttached()) {
        memory.detach();
    }
    const QByteArray buffer = Serialize(info);
    if (!OpenSegment(memory, buffer.size())) {
        qCritical() << "create share memory error" << memory.errorString();
        return;
    }
    if (!memory.lock()) {
        qCritical() << "lock share memory error" << memory.errorString();
        return;
    }
    char* to = static_cast<char*>(memory.data());
    const int size = memory.size();
    if (buffer.size() <= size) {
        std::memcpy(to, buffer.constData(), static_cast<size_t>(buffer.size()));
    } else {
        std::memset(to, 0, static_cast<size_t>(size));
        qCritical() << "mShareMemory copy error";
    }
    memory.unlock();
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
