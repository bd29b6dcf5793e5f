/*
 * Keeps one process-wide atomic flag, so a store and a read on different threads never race.
 */
#include "engine/BootSnapshotFlag.h"

BootSnapshotFlag* BootSnapshotFlag::GetInstance()
{
    static BootSnapshotFlag instance;
    return &instance;
}

void BootSnapshotFlag::Set(bool fromSnapshot)
{
    value = fromSnapshot;
}

bool BootSnapshotFlag::Get() const
{
    return value;
}
