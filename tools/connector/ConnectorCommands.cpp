/*
 * Carries out the connector's commands against a JSON state that the caller passes in, and returns
 * the text and result code to report. Targets are not kept in a list of their own: they are found
 * from the per-process files in the running folder, checked against live processes, with extra
 * ones taken from the state. Installing only records a package, while pushing really copies files
 * below an engine's state folder. A push is split in two, so SendToGuest() does the copying
 * without touching the state and RecordPush() stores its result afterwards.
 */
#include "tools/connector/ConnectorCommands.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSettings>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/DevicePaths.h"
#include "tools/standin/GuestState.h"

namespace Connector {

namespace {
// ListTargets() builds names with this prefix and CallerEngineStateDir() compares against it, so
// both must use the same one.
constexpr char kTargetPrefix[] = "emulator-";
constexpr char kKeyRelativePath[] = "/.android/adbkey";
constexpr char kKeyContent[] = "stand-in connector key\n";
constexpr int kCopyChunk = 1 << 20;

bool ProcessLives(qint64 pid)
{
    // Zero and negative numbers make kill() address process groups, so they must not reach it.
    if (pid <= 0) {
        return false;
    }
    // Signal 0 sends nothing and only checks that the process exists. EPERM means it does, but
    // belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The parent of a process, from /proc; -1 when it cannot be read.
qint64 ParentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const QByteArray line = stat.readAll();
    // Everything up to the last bracket is cut off: "42 (a) b) S 7 ..." leaves "S 7 ...", where
    // field 1 is the parent, 7. A line that is too short gives an empty field and so -1.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    bool ok = false;
    const qint64 parent = fields.value(1).toLongLong(&ok);
    return ok ? parent : -1;
}

// The process number 0 is only a filler here; just the folder of the path is used.
QString RunningDir()
{
    return QFileInfo(GetRunningPidFile(0)).absolutePath();
}

// A missing file, a missing key or text that is no number gives 0, which the callers treat as
// having no serial.
int SerialOfRunFile(const QString& path)
{
    return QSettings(path, QSettings::IniFormat).value(QStringLiteral("port.serial")).toInt();
}

// pwrite() may take less than it was given, so the loop moves all three values on by what was
// written. A result of 0 counts as failure, or the loop could spin forever.
bool WriteAll(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// Reads and writes at the same offset in both files, so the ranges between calls stay untouched in
// the output.
bool CopyRange(int in, int out, qint64 from, qint64 to, QByteArray& buffer)
{
    qint64 at = from;
    while (at < to) {
        const qint64 want = qMin<qint64>(buffer.size(), to - at);
        const ssize_t n = ::pread(in, buffer.data(), static_cast<size_t>(want), at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // End of file before the range is done means the source shrank meanwhile. That is
            // accepted, and SparseCopy() still sets the full length.
            return n == 0;
        }
        if (!WriteAll(out, buffer.constData(), n, at)) {
            return false;
        }
        at += n;
    }
    return true;
}

// Copies the data regions only and keeps the holes, so a large sparse file
// costs what it holds.
bool SparseCopy(const QString& from, const QString& to, qint64* bytes, QString* error)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info;
    if (::fstat(in, &info) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(in);
        return false;
    }
    // Truncating matters beyond clearing old content: ranges that are skipped later are holes only
    // if the file starts empty.
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(in);
        return false;
    }
    QByteArray buffer(kCopyChunk, '\0');
    // Taken once, so growth during the copy is ignored. It is also the byte count reported at the
    // end, holes included.
    const qint64 size = info.st_size;
    bool ok = true;
    qint64 at = 0;
    while (ok && at < size) {
        // With 10 MiB holding data only from 4 to 5 MiB, the first round finds data at 4 and a
        // hole at 5 and copies 1 MiB. The next search from 5 fails with ENXIO and ends the loop.
        // Moving the file position does no harm, because pread() takes its own offset.
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                break;  // only a hole is left
            }
            ok = CopyRange(in, out, at, size, buffer);  // no hole support: copy it all
            break;
        }
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) {
            hole = size;
        }
        ok = CopyRange(in, out, data, hole, buffer);
        at = hole;
    }
    // Skipped holes at the end have written nothing, so the length has to be set explicitly. This
    // also cuts off anything copied beyond the size first measured.
    if (ok && ::ftruncate(out, size) != 0) {
        ok = false;
    }
    // The text is taken before the files are closed, since close() may change errno.
    if (!ok) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(out);
    ::close(in);
    *bytes = size;
    return ok;
}

// An absolute guest path without "." or ".." steps.
bool IsPlainGuestPath(const QString& guest)
{
    if (!guest.startsWith(QLatin1Char('/'))) {
        return false;
    }
    // Whole steps are compared, so "/a/..b" passes and "/a/../b" does not. SendToGuest() relies on
    // this, as cleanPath() would otherwise resolve the ".." and leave the guest folder.
    for (const QString& part : guest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}
}  // namespace

// The flag is checked first, so a running server is neither counted again nor given a key, and the
// empty text tells the caller that nothing started.
QString StartServerIfStopped(QJsonObject& state, bool createKey)
{
    if (state.value(QLatin1String(StateKeys::kServerRunning)).toBool()) {
        return QString();
    }
    state.insert(QLatin1String(StateKeys::kServerRunning), true);
    state.insert(QLatin1String(StateKeys::kServerStarts),
                 state.value(QLatin1String(StateKeys::kServerStarts)).toInt(0) + 1);
    if (createKey) {
        const QString key = QDir::homePath() + QLatin1String(kKeyRelativePath);
        // An existing key is left as it is.
        if (!QFileInfo::exists(key)) {
            QDir().mkpath(QFileInfo(key).absolutePath());
            QFile file(key);
            if (file.open(QIODevice::WriteOnly)) {
                // Access is narrowed to the owner before the content is written, not after.
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                file.write(kKeyContent);
            }
        }
    }
    return QStringLiteral("* server not running; starting now\n* server started successfully\n");
}

// Each call is counted, even if the server was already stopped.
void StopServer(QJsonObject& state)
{
    state.insert(QLatin1String(StateKeys::kServerRunning), false);
    state.insert(QLatin1String(StateKeys::kKills),
                 state.value(QLatin1String(StateKeys::kKills)).toInt(0) + 1);
}

QString CallerEngineStateDir(const QString& target)
{
    // The suffix is escaped because it is meant literally, and the anchors keep longer file names
    // out.
    static const QRegularExpression note(
        QStringLiteral("^pid_([0-9]+)") +
        QRegularExpression::escape(QLatin1String(Standin::GuestState::kNoteSuffix)) +
        QStringLiteral("$"));
    const QDir running(RunningDir());
    // The engines looked for are siblings of this process, so their parent must equal our own.
    const qint64 caller = static_cast<qint64>(::getppid());
    QStringList dirs;
    QStringList ofTarget;
    for (const QString& name : running.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = note.match(name);
        // A name that does not match yields 0, which ProcessLives() rejects, so one test covers
        // foreign files and stale notes.
        const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        if (!ProcessLives(pid) || ParentOf(pid) != caller) {
            continue;
        }
        const QString dir = Standin::GuestState::ReadNote(running.filePath(name));
        if (dir.isEmpty()) {
            continue;
        }
        dirs << dir;
        const int serial = SerialOfRunFile(running.filePath(QStringLiteral("pid_%1.ini").arg(pid)));
        if (serial > 0 && target == QLatin1String(kTargetPrefix) + QString::number(serial)) {
            ofTarget << dir;
        }
    }
    // A single candidate is taken whatever its serial. With two siblings on 5554 and 5556, the
    // target "emulator-5556" picks the second; no match, or several, gives an empty text.
    if (dirs.size() == 1) {
        return dirs.first();
    }
    return ofTarget.size() == 1 ? ofTarget.first() : QString();
}

// Files come sorted by name, not by number, so pid_1000.ini is listed before pid_99.ini.
QStringList ListTargets(const QJsonObject& state)
{
    static const QRegularExpression runFile(QStringLiteral("^pid_([0-9]+)\\.ini$"));
    QStringList targets;
    const QDir running(RunningDir());
    for (const QString& name : running.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = runFile.match(name);
        if (!match.hasMatch() || !ProcessLives(match.captured(1).toLongLong())) {
            continue;
        }
        const int serial = SerialOfRunFile(running.filePath(name));
        if (serial > 0) {
            targets << QLatin1String(kTargetPrefix) + QString::number(serial);
        }
    }
    for (const QJsonValue& extra : state.value(QLatin1String(StateKeys::kTargets)).toArray()) {
        if (extra.isString() && !extra.toString().isEmpty()) {
            targets << extra.toString();
        }
    }
    // The first occurrence stays, so an extra target that repeats a running engine keeps the
    // engine's place.
    targets.removeDuplicates();
    return targets;
}

Answer TargetListing(const QStringList& targets)
{
    QString out = QStringLiteral("List of targets attached\n");
    for (const QString& target : targets) {
        out += target + QLatin1String("\tdevice\n");
    }
    return {out, QString(), 0};
}

// The error goes into the first text, as in SendToGuest(), while InstallPackage() puts its failure
// reason into the second.
Answer UnknownTarget(const QString& target)
{
    return {QStringLiteral("error: target '%1' not found\n").arg(target), QString(), 1};
}

// Only existence, suffix and size are checked; the content is never read. Each failure returns
// before the state is changed.
Answer InstallPackage(const QString& target, const QString& package, QJsonObject& state)
{
    const QString streamed = QStringLiteral("Performing Streamed Install\n");
    const QFileInfo info(package);
    if (!info.isFile()) {
        return {streamed, QStringLiteral("Failure [INSTALL_FAILED_INVALID_URI: no such file]\n"),
                1};
    }
    const QString suffix = info.suffix().toLower();
    if (suffix != QLatin1String("apk") && suffix != QLatin1String("bnd")) {
        return {streamed,
                QStringLiteral("Failure [INSTALL_FAILED_INVALID_APK: not a package file]\n"), 1};
    }
    if (info.size() == 0) {
        return {streamed, QStringLiteral("Failure [INSTALL_PARSE_FAILED_NOT_APK: empty package]\n"),
                1};
    }
    // Only the last suffix is removed, so "app.v2.apk" is recorded as "app.v2". This name
    // identifies the package.
    const QString name = info.completeBaseName();
    // The list is rebuilt without any entry of the same name, whatever its target, so installing
    // again replaces the record and moves it to the end.
    QJsonArray installed;
    for (const QJsonValue& entry : state.value(QLatin1String(StateKeys::kInstalled)).toArray()) {
        if (entry.toObject().value(QStringLiteral("name")).toString() != name) {
            installed.append(entry);
        }
    }
    installed.append(QJsonObject{{QStringLiteral("name"), name},
                                 {QStringLiteral("path"), info.absoluteFilePath()},
                                 {QStringLiteral("size"), info.size()},
                                 {QStringLiteral("target"), target},
                                 {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()}});
    state.insert(QLatin1String(StateKeys::kInstalled), installed);
    return {streamed + QStringLiteral("Success\n"), QString(), 0};
}

Answer SendToGuest(const QString& stateDir, const QString& local, const QString& guest,
                   QJsonObject* pushed)
{
    const QFileInfo source(local);
    if (!source.exists()) {
        return {QStringLiteral("error: cannot stat '%1': No such file or directory\n").arg(local),
                QString(), 1};
    }
    if (!IsPlainGuestPath(guest)) {
        return {QStringLiteral("error: invalid guest path '%1'\n").arg(guest), QString(), 1};
    }
    const QString root = stateDir + QLatin1Char('/') + QLatin1String(kGuestFilesDir);
    // cleanPath() drops a trailing slash, so the test below looks at guest itself. Sending a.txt
    // to "/data/" stores data/a.txt, while "/data/b.txt" stores it as b.txt unless that is already
    // a folder.
    QString dest = QDir::cleanPath(root + guest);
    // Into an existing guest folder, under the item's own name.
    if (QFileInfo(dest).isDir() || guest.endsWith(QLatin1Char('/'))) {
        dest = dest + QLatin1Char('/') + source.fileName();
    }
    int files = 0;
    qint64 bytes = 0;
    QString error;
    bool ok = true;
    if (source.isDir()) {
        ok = QDir().mkpath(dest);
        const QString base = source.absoluteFilePath();
        QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        // The first failure ends the walk.
        while (ok && it.hasNext()) {
            const QString path = it.next();
            const QFileInfo entry = it.fileInfo();
            // The path below the source folder, with its leading slash: for base "/x/pics",
            // "/x/pics/a/1.png" leaves "/a/1.png".
            const QString target = dest + path.mid(base.size());
            // This test has to come first, because isDir() and isFile() look at what a link points
            // to. Links are neither copied nor counted.
            if (entry.isSymLink()) {
                continue;
            }
            if (entry.isDir()) {
                ok = QDir().mkpath(target);
            } else if (entry.isFile()) {
                qint64 size = 0;
                // The parent is created here too, so the copy does not depend on the walk having
                // visited the folder first.
                ok = QDir().mkpath(QFileInfo(target).absolutePath()) &&
                     SparseCopy(path, target, &size, &error);
                bytes += size;
                ++files;
            }
        }
    } else {
        ok = QDir().mkpath(QFileInfo(dest).absolutePath()) &&
             SparseCopy(source.absoluteFilePath(), dest, &bytes, &error);
        files = 1;
    }
    // Files copied before the failure remain in place, and pushed is left unset.
    if (!ok) {
        return {QStringLiteral("error: failed to copy '%1' to '%2': %3\n").arg(local, guest, error),
                QString(), 1};
    }
    *pushed = QJsonObject{{QStringLiteral("local"), source.absoluteFilePath()},
                          {QStringLiteral("guest"), guest},
                          {QStringLiteral("stored"), dest.mid(root.size() + 1)},
                          {QStringLiteral("files"), files},
                          {QStringLiteral("bytes"), bytes},
                          {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()}};
    return {QStringLiteral("%1: %2 file(s) pushed, 0 skipped. (%3 bytes)\n")
                .arg(local)
                .arg(files)
                .arg(bytes),
            QString(), 0};
}

// Every push is kept, repeated ones too, unlike installs, which are replaced by name. A missing
// list starts out empty.
void RecordPush(const QJsonObject& pushed, QJsonObject& state)
{
    QJsonArray list = state.value(QLatin1String(StateKeys::kPushed)).toArray();
    list.append(pushed);
    state.insert(QLatin1String(StateKeys::kPushed), list);
}

}  // namespace Connector
