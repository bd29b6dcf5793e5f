// The open-and-map steps that the frame mapping and the window-record segment
// share: a POSIX shared-memory block named by a plain word, mapped whole.
// For this folder's wrappers; free functions, safe on any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

namespace PosixShm {

// The mode a new block is created with: our own user's only.
constexpr mode_t kCreateMode = 0600;

// The name as shm_open takes it: "/" and the word.
QByteArray Name(const QString& name);
// "what: " and the text of the current errno.
QString Reason(const char* what);

// Whose block may be mapped.
enum class Owner { Anyone, ThisUser };

// The size of the block open on fd; false (with *error) when it cannot be
// read, or the block is another user's when owner is ThisUser. Keeps fd open.
bool Inspect(int fd, Owner owner, qint64* size, QString* error);

// One open block mapped whole.
struct View {
    int fd = -1;
    void* data = nullptr;
    qint64 size = 0;
};

// Maps all of the block open on fd, at the size it has now. Takes fd: on
// success it is kept in *view, on failure it is closed and *error says why.
// An empty block, or one of another user when owner is ThisUser, fails.
bool MapWhole(int fd, bool writable, Owner owner, View* view, QString* error);
// Unmaps and closes what *view holds and clears it; false (with *error) when
// the unmap failed, the view is dropped anyway.
bool Release(View* view, QString* error);
// Removes the name; a process that still has the block open keeps its mapping.
bool Remove(const QString& name);

}  // namespace PosixShm
