// Whether this run boots from the quick-boot snapshot: true until the window,
// when it is first shown, stores whether the device folder holds one. Set on
// the GUI thread; read there and by the guest-status watcher's thread.
#pragma once

#include <atomic>

class BootSnapshotFlag {
public:
    static BootSnapshotFlag* GetInstance();

    void Set(bool fromSnapshot);
    bool Get() const;

private:
    BootSnapshotFlag() = default;

    std::atomic_bool value{true};
};
