#include "engine/BootSnapshotFlag.h"

BootSnapshotFlag* BootSnapshotFlag::GetInstance()
{
    static BootSnapshotFlag instance;
    return &instance;
}

void BootSnapshotFlag::Set(bool fromSnapshot)
{
    value_ = fromSnapshot;
}

bool BootSnapshotFlag::Get() const
{
    return value_;
}
