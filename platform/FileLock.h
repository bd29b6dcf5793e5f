// An exclusive lock on a file or a folder, held while the object holds it and
// taken by no other open of it, in this process or another. The kernel drops
// it with the process however the process ends, so a kill leaves no stale lock
// behind. Not thread-safe: one owner thread at a time.
#pragma once

#include <QString>

class FileLock {
public:
    // How the file is opened. OwnLockFile: created (mode 0600) when missing and
    // refused when it is another user's or not a plain file; nothing is written
    // to it. ExistingFile: a file that must be there, opened for reading and
    // writing, whoever owns it. ReadableFile: a plain file that must be there,
    // not a link, opened for reading only, whoever owns it (a lock needs no
    // write access). Folder: a folder that must be there, not a link, opened
    // for reading only, whoever owns it: every path that reaches it, from any
    // environment and as any user, meets the same lock.
    enum class Open { OwnLockFile, ExistingFile, ReadableFile, Folder };
    enum class Result { Locked, HeldElsewhere, Failed };

    // The process that holds a lock, as the kernel's table of locks names it.
    struct Holder {
        qint64 pid = 0;  // 0: none found, the lock went meanwhile
        // Another user than this process's effective one. Also true when the
        // process is hidden from this user (a /proc mounted with hidepid).
        bool otherUser = false;
        bool uidKnown = false;
        uint uid = 0;
        QString userName;  // empty when the uid is unknown or has no name
    };

    FileLock() = default;
    ~FileLock();

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock without waiting; a lock already held is released first.
    // On HeldElsewhere and Failed nothing is held and ErrorString says why.
    Result TryLock(const QString& path, Open open);
    void Unlock();
    bool IsLocked() const { return fd >= 0; }
    QString ErrorString() const { return error; }

    // Who holds the lock that the last TryLock found HeldElsewhere; a Holder
    // with pid 0 after any other result.
    Holder FindHolder() const;
    // Who holds a lock on the file or folder at path (not followed when a
    // link), found in the kernel's table by its device and inode: nothing is
    // opened or locked, so a TryLock meanwhile never fails for it. A Holder
    // with pid 0 when none holds one or nothing is there.
    static Holder FindHolderOf(const QString& path);

private:
    static Holder FlockHolder(quint64 device, quint64 inode);

    int fd = -1;
    QString error;
    // The file the last TryLock found held elsewhere.
    bool foundHeld = false;
    quint64 heldDevice = 0;
    quint64 heldInode = 0;
};
