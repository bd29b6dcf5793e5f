// A named block of shared memory holding one frame of the guest display, which
// the engine fills and the zoom window reads ("MKTolmarEmulator-" plus the
// device name). Opened by name and mapped whole; the reader may create it
// (mode 0600) when the engine has not. Only a block owned by this user is
// taken. The name stays until it is removed, like the window record's
// segment. Not thread-safe: one owner thread at a time.
#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/PosixShm.h"

class FrameMapping {
public:
    enum class Access { Read, ReadWrite };

    explicit FrameMapping(const QString& name);
    // Unmaps.
    ~FrameMapping();

    FrameMapping(const FrameMapping&) = delete;
    FrameMapping& operator=(const FrameMapping&) = delete;

    // Opens the block by name and maps all of it. When there is none and
    // createSize is above 0, creates it with that many bytes (zeroed) first.
    bool Open(Access access, qint64 createSize = 0);
    // False when the view could not be unmapped; the mapping is dropped anyway.
    bool Unmap();

    bool IsMapped() const { return view.data != nullptr; }
    uchar* Data() const { return static_cast<uchar*>(view.data); }
    // Bytes mapped.
    qint64 Size() const { return view.size; }
    // Bytes the block holds now (another process may have resized it); -1
    // when nothing is open or it cannot be read.
    qint64 CurrentSize() const;
    // This side made the block on the last Open.
    bool Created() const { return created; }
    // The name still stands for the block mapped here: false once it has been
    // removed, or made anew by another process, or nothing is mapped.
    bool IsCurrent() const;
    QString Name() const { return name; }
    QString ErrorString() const { return error; }

    static bool Remove(const QString& name);

private:
    QString name;
    PosixShm::View view;
    bool created = false;
    QString error;
};
