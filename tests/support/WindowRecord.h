// The window record as the engine reads it from shared memory.
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include "engine/SubWindMemory.h"
#include "platform/SharedSegment.h"

namespace TestSupport {

// The 45 bytes a reader finds in the segment of key; empty when there is none.
inline QByteArray ReadSegment(const QString& key)
{
    SharedSegment memory(key);
    if (!memory.Attach(true)) {
        return {};
    }
    QByteArray bytes;
    if (memory.Lock()) {
        bytes = QByteArray(static_cast<const char*>(memory.Data()), memory.Size());
        memory.Unlock();
    }
    return bytes.left(SubWindMemory::kRecordBytes);
}

// The record decoded as the engine decodes it.
inline SubWindInfo Decode(const QByteArray& bytes)
{
    QDataStream in(bytes);
    SubWindInfo info;
    double scale = 0;
    double rotation = 0;
    in >> info.windowId >> info.x >> info.y >> info.width >> info.height >> info.width2 >>
        info.height2 >> scale >> rotation >> info.flag;
    info.scale = static_cast<float>(scale);
    info.rotation = static_cast<float>(rotation);
    return info;
}

// The record in the segment of key, as the engine decodes it; all zero when
// there is none.
inline SubWindInfo ReadRecord(const QString& key)
{
    const QByteArray bytes = ReadSegment(key);
    return bytes.size() == SubWindMemory::kRecordBytes ? Decode(bytes) : SubWindInfo();
}

}  // namespace TestSupport
