// A named shared memory segment that another process (the engine) opens by the
// same name, with a lock both sides take around every copy. The name is one
// word of the system's own ("TolmarEmulator_" plus the device name); the
// segment stays until it is removed, so a reader finds the last record even
// between writes. Not thread-safe: one owner thread at a time.
#pragma once

#include <QString>

#include "platform/PosixShm.h"

class SharedSegment {
public:
    explicit SharedSegment(const QString& name);
    ~SharedSegment();

    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    // Opens the segment for writing, creating it (mode 0600) when it does not
    // exist and growing it when it is smaller than size. A segment of another
    // user is refused untouched.
    bool Create(int size);
    // True when the last Create made the name rather than opening one that was
    // there: only the maker removes it, never a process that found it.
    bool MadeName() const { return madeName; }
    // Opens an existing segment; false when there is none.
    bool Attach(bool readOnly);
    void Detach();
    bool IsAttached() const { return view.data != nullptr; }

    // Exclusive between every process that has the segment open.
    bool Lock();
    void Unlock();

    void* Data() const { return view.data; }
    int Size() const { return static_cast<int>(view.size); }
    QString Name() const { return name; }
    QString ErrorString() const { return error; }

    // Removes the name; a process that still has it open keeps its mapping.
    static bool Remove(const QString& name);

private:
    QString name;
    PosixShm::View view;
    QString error;
    bool madeName = false;
};
