/*
 * Keeps the guest's state as JSON on disk, where several processes read and change it. Read takes
 * a shared flock and Update an exclusive one, and both then parse through ReadUnlocked, which lays
 * the stored keys over the defaults. The lock sits on a file of its own because each update
 * replaces the state file by rename, and a lock on the replaced file would not guard the new one.
 * The object holds just the folder and caches nothing, so each query reads the disk again. The
 * static functions work out that folder and hand it on through a note file.
 */
#include "tools/standin/GuestState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTemporaryFile>

// The lock must hold across processes that are not Qt's to coordinate (the
// connector runs once per command): a plain flock on a lock file next to the
// state. This is a stand-in tool, not the product, so it may say so directly.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Standin {

namespace {
// Holds flock on the lock file for its lifetime.
class FileLock {
public:
    // Waits until the lock is granted. On failure fd stays or becomes -1, so a caller must ask
    // IsLocked before it touches the state.
    FileLock(const QString& path, bool exclusive)
    {
        // An flock belongs to the open file description, which child processes inherit; O_CLOEXEC
        // keeps a program started meanwhile from holding on to it.
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = QStringLiteral("cannot open lock file %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        int result;
        // A signal can interrupt the wait before the lock is granted, so EINTR means try again,
        // not failure.
        do {
            result = ::flock(fd, exclusive ? LOCK_EX : LOCK_SH);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            // The reason is read from errno before close, which may overwrite it.
            error = QStringLiteral("cannot lock %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            fd = -1;
        }
    }
    ~FileLock()
    {
        if (fd >= 0) {
            ::flock(fd, LOCK_UN);
            ::close(fd);
        }
    }
    // A copy would unlock and close the same descriptor a second time.
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsLocked() const { return fd >= 0; }
    QString Error() const { return error; }

private:
    int fd = -1;
    QString error;
};

void SetError(QString* error, const QString& text)
{
    if (error) {
        *error = text;
    }
}
}  // namespace

QString GuestState::StateDirFromEnvironment()
{
    const QString fromEnv =
        QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(kStateDirEnv));
    // Cleaning is textual: "/tmp/a/../b/" becomes "/tmp/b", and a relative path stays relative.
    return fromEnv.isEmpty() ? QString() : QDir::cleanPath(fromEnv);
}

QString GuestState::EngineStateDir(const QString& deviceDir)
{
    const QString fromEnv = StateDirFromEnvironment();
    return fromEnv.isEmpty() ? deviceDir + QLatin1Char('/') + QLatin1String(kDefaultSubDir)
                             : fromEnv;
}

QString GuestState::FallbackStateDir()
{
    return QDir::tempPath() + QLatin1Char('/') + QLatin1String(kDefaultSubDir);
}

QString GuestState::NotePath(const QString& runFilePath)
{
    const QFileInfo run(runFilePath);
    // Only the last suffix is dropped: "/run/pid_7.ini" gives "/run/pid_7.standin", and "a.b.ini"
    // would give "a.b.standin".
    return run.path() + QLatin1Char('/') + run.completeBaseName() + QLatin1String(kNoteSuffix);
}

bool GuestState::WriteNote(const QString& runFilePath, const QString& stateDir)
{
    // The result is not checked here, because without the folder the open below fails and the
    // function returns false.
    QDir().mkpath(QFileInfo(runFilePath).absolutePath());
    QSaveFile file(NotePath(runFilePath));
    // The new note replaces the old one only at commit. If open or write fails, commit is skipped
    // and the old note stays.
    return file.open(QIODevice::WriteOnly) && file.write(stateDir.toUtf8()) >= 0 && file.commit();
}

QString GuestState::ReadNote(const QString& notePath)
{
    QFile file(notePath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

GuestState::GuestState(const QString& stateDir) : dir(stateDir) {}

QString GuestState::FilePath() const
{
    return dir + QLatin1Char('/') + QLatin1String(kFileName);
}

QString GuestState::LockPath() const
{
    return dir + QLatin1Char('/') + QLatin1String(kLockFileName);
}

QJsonObject GuestState::Defaults()
{
    return QJsonObject{{QLatin1String(kScreenOn), false}, {QLatin1String(kBootCompleted), false}};
}

bool GuestState::ReadUnlocked(QJsonObject* state, QString* error) const
{
    *state = Defaults();
    QFile file(FilePath());
    // Checked here as well as in Read, since Update comes straight to this point and the first
    // update finds no file.
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("cannot read %1: %2").arg(FilePath(), file.errorString()));
        return false;
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // Valid JSON is not enough: "[1]" parses but is refused, as the state must be an object.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        SetError(
            error,
            QStringLiteral("%1 is not a JSON object: %2").arg(FilePath(), parse.errorString()));
        return false;
    }
    const QJsonObject stored = doc.object();
    // A file with just "screenOn": true yields that value and bootCompleted false. Unknown keys
    // are copied too, so Update writes them back.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        state->insert(it.key(), it.value());
    }
    return true;
}

bool GuestState::Read(QJsonObject* state, QString* error) const
{
    // Without a state file the folder may be missing too, and opening a lock file in it would
    // fail. Returning early also keeps a mere read from creating files.
    if (!QFile::exists(FilePath())) {
        *state = Defaults();
        return true;
    }
    FileLock lock(LockPath(), false);
    if (!lock.IsLocked()) {
        *state = Defaults();
        SetError(error, lock.Error());
        return false;
    }
    return ReadUnlocked(state, error);
}

QJsonObject GuestState::Read() const
{
    // The result and reason are dropped, so a failed read looks the same as a guest that has not
    // booted.
    QJsonObject state;
    Read(&state);
    return state;
}

bool GuestState::Update(const std::function<void(QJsonObject&)>& change, QString* error)
{
    if (!QDir().mkpath(dir)) {
        SetError(error, QStringLiteral("cannot create %1").arg(dir));
        return false;
    }
    // Taken before the read and held past the rename. If two processes could both read the old
    // state, the later write would lose the earlier change.
    FileLock lock(LockPath(), true);
    if (!lock.IsLocked()) {
        SetError(error, lock.Error());
        return false;
    }
    QJsonObject state;
    if (!ReadUnlocked(&state, error)) {
        return false;
    }
    // Runs with the lock held, so it must not call Update on the same folder: a second descriptor
    // conflicts with the first even within one process and would wait forever.
    change(state);
    // Written beside the state and renamed over it, so that readers find the
    // old file or the new one, whole. Not synced to disk as QSaveFile would:
    // the guest need not outlive the machine, and on a busy disk a sync waits
    // for everyone's writes, longer than the call that changed the state may.
    QTemporaryFile file(FilePath() + QStringLiteral(".XXXXXX"));
    const QByteArray content = QJsonDocument(state).toJson(QJsonDocument::Indented);
    // The steps run in order and stop at the first failure. The flush must precede the rename, or
    // readers could open a file whose end is still in Qt's buffer. On failure the temporary file
    // is removed by its destructor.
    if (!file.open() || file.write(content) != content.size() || !file.flush() ||
        ::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(FilePath()).constData()) != 0) {
        // A failed rename is unknown to the QFile object, so its reason comes from errno.
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QString::fromLocal8Bit(std::strerror(errno));
        SetError(error, QStringLiteral("cannot write %1: %2").arg(FilePath(), reason));
        return false;
    }
    file.setAutoRemove(false);  // it is the state now
    return true;
}

bool GuestState::SetValue(const QString& key, const QJsonValue& value, QString* error)
{
    // Capturing by reference is fine because Update calls the function before it returns.
    return Update([&](QJsonObject& state) { state.insert(key, value); }, error);
}

bool GuestState::ScreenOn() const
{
    // A value that is not a JSON boolean, such as the text "true", also counts as false.
    return Read().value(QLatin1String(kScreenOn)).toBool();
}

bool GuestState::BootCompleted() const
{
    return Read().value(QLatin1String(kBootCompleted)).toBool();
}

}  // namespace Standin
