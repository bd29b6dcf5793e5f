#include "platform/ProcessInfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// "Uid:" and the real, effective, saved and file-system uids, tab-separated.
constexpr char kProcStatusUidKey[] = "Uid:";
// In /proc/<pid>/stat, the start time is field 22; the fields after the
// command's closing parenthesis begin with field 3.
constexpr int kStatStartTimeIndex = 22 - 3;
// The link of an executable whose file has been removed since, as a build
// replaces it, reads its path with this after it.
constexpr char kDeletedSuffix[] = " (deleted)";
constexpr size_t kLinkBuffer = 4096;

QByteArray ProcEntry(qint64 pid, const char* entry)
{
    return QByteArray("/proc/") + QByteArray::number(pid) + entry;
}

QString ErrnoReason(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool ReadProcEntry(qint64 pid, const char* entry, QByteArray* content)
{
    QFile file(QString::fromLatin1(ProcEntry(pid, entry)));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    *content = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// The words of a list of NUL-ended strings (a command line, an environment).
QList<QByteArray> NulSeparatedWords(const QByteArray& content)
{
    QList<QByteArray> words = content.split('\0');
    if (!words.isEmpty() && words.last().isEmpty()) {
        words.removeLast();
    }
    return words;
}

bool ReadProcLink(const QByteArray& path, QByteArray* target)
{
    std::vector<char> buffer(kLinkBuffer);
    for (;;) {
        const ssize_t length = ::readlink(path.constData(), buffer.data(), buffer.size());
        if (length < 0) {
            return false;
        }
        if (size_t(length) < buffer.size()) {
            *target = QByteArray(buffer.data(), int(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool StartTimeOf(qint64 pid, quint64* started)
{
    QByteArray stat;
    if (!ReadProcEntry(pid, "/stat", &stat)) {
        return false;
    }
    // The command may hold spaces and parentheses of its own.
    const int commandEnd = stat.lastIndexOf(')');
    if (commandEnd < 0) {
        return false;
    }
    const QList<QByteArray> fields = stat.mid(commandEnd + 1).simplified().split(' ');
    bool ok = false;
    *started = fields.value(kStatStartTimeIndex).toULongLong(&ok);
    return ok;
}

// Whether process pid runs this program's file, or ran it from the same
// path until a build replaced it.
bool RunsThisProgram(qint64 pid, QString* why)
{
    // The link's target by name could be another file by now; the file
    // itself cannot.
    struct stat own {};
    struct stat other {};
    if (::stat("/proc/self/exe", &own) != 0) {
        *why = ErrnoReason("this program's executable");
        return false;
    }
    const QByteArray otherExe = ProcEntry(pid, "/exe");
    if (::stat(otherExe.constData(), &other) != 0) {
        *why = ErrnoReason("its executable");
        return false;
    }
    if (own.st_dev == other.st_dev && own.st_ino == other.st_ino) {
        return true;
    }
    QByteArray ownPath;
    QByteArray otherPath;
    const bool named =
        ReadProcLink("/proc/self/exe", &ownPath) && ReadProcLink(otherExe, &otherPath);
    // A removed file has no link left: a file that is still there under a
    // name that ends so is another program.
    if (named && other.st_nlink == 0 && otherPath == ownPath + kDeletedSuffix) {
        return true;
    }
    *why = named ? QStringLiteral("it runs another program, %1").arg(QFile::decodeName(otherPath))
                 : QStringLiteral("it runs another program");
    return false;
}
}  // namespace

namespace Platform {

bool EffectiveUidOf(qint64 pid, uint* uid)
{
    QByteArray status;
    if (pid <= 0 || !ReadProcEntry(pid, "/status", &status)) {
        return false;
    }
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith(kProcStatusUidKey)) {
            continue;
        }
        const QList<QByteArray> ids =
            line.mid(int(sizeof(kProcStatusUidKey)) - 1).simplified().split(' ');
        bool ok = false;
        const uint effective = ids.value(1).toUInt(&ok);
        if (ok) {
            *uid = effective;
        }
        return ok;
    }
    return false;
}

bool ReadOtherRunOfThisProgram(qint64 pid, ProgramRun* run, QString* why)
{
    if (pid <= 0 || pid == ::getpid()) {
        *why = QStringLiteral("not another process");
        return false;
    }
    uint uid = 0;
    if (!EffectiveUidOf(pid, &uid)) {
        *why = QStringLiteral("its user cannot be seen");
        return false;
    }
    if (uid != ::geteuid()) {
        *why = QStringLiteral("it runs as user %1").arg(uid);
        return false;
    }
    ProgramRun read;
    read.pid = pid;
    if (!StartTimeOf(pid, &read.startTime)) {
        *why = QStringLiteral("its state cannot be read");
        return false;
    }
    if (!RunsThisProgram(pid, why)) {
        return false;
    }
    QByteArray commandLine;
    QByteArray folder;
    QByteArray environment;
    if (!ReadProcEntry(pid, "/cmdline", &commandLine)) {
        *why = QStringLiteral("its command line cannot be read");
        return false;
    }
    if (!ReadProcLink(ProcEntry(pid, "/cwd"), &folder)) {
        *why = ErrnoReason("its current folder");
        return false;
    }
    if (!ReadProcEntry(pid, "/environ", &environment)) {
        *why = QStringLiteral("its environment cannot be read");
        return false;
    }
    for (const QByteArray& word : NulSeparatedWords(commandLine)) {
        read.arguments << QString::fromLocal8Bit(word);
    }
    read.workingDir = QFile::decodeName(folder);
    for (const QByteArray& entry : NulSeparatedWords(environment)) {
        const int equals = entry.indexOf('=');
        if (equals > 0) {
            read.environment.insert(QString::fromLocal8Bit(entry.left(equals)),
                                    QString::fromLocal8Bit(entry.mid(equals + 1)));
        }
    }
    // All of it from one process: one that took the pid over meanwhile
    // started later.
    quint64 after = 0;
    if (!StartTimeOf(pid, &after) || after != read.startTime) {
        *why = QStringLiteral("it ended while it was read");
        return false;
    }
    *run = read;
    return true;
}

bool OtherRunsOfThisProgram(QList<ProgramRun>* runs, QString* why)
{
    runs->clear();
    DIR* folder = ::opendir("/proc");
    if (!folder) {
        *why = ErrnoReason("/proc");
        return false;
    }
    std::vector<qint64> pids;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry) {
            break;
        }
        char* end = nullptr;
        const long long pid = std::strtoll(entry->d_name, &end, 10);
        if (pid > 0 && end && *end == '\0') {
            pids.push_back(pid);
        }
    }
    const bool listed = errno == 0;
    if (!listed) {
        *why = ErrnoReason("/proc");
    }
    ::closedir(folder);
    if (!listed) {
        return false;
    }
    for (const qint64 pid : pids) {
        ProgramRun run;
        QString notOurs;
        if (ReadOtherRunOfThisProgram(pid, &run, &notOurs)) {
            *runs << run;
        }
    }
    // Each process is read one open at a time: one that could not be read
    // for want of a descriptor counted as none of ours.
    const int probe = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        *why = ErrnoReason("/proc/self/stat");
        return false;
    }
    ::close(probe);
    return true;
}

bool StopOtherRunOfThisProgram(const ProgramRun& run, QString* why)
{
    // Held from before the check on, the process's own handle reaches it
    // and no later process of its pid.
    // Called by number: the C library's declarations of these two lack C
    // linkage in some versions.
    const int process = int(::syscall(SYS_pidfd_open, pid_t(run.pid), 0));
    if (process < 0) {
        *why = ErrnoReason("pidfd_open");
        return false;
    }
    ProgramRun now;
    bool same = ReadOtherRunOfThisProgram(run.pid, &now, why);
    if (same && now.startTime != run.startTime) {
        *why = QStringLiteral("it has ended; its pid is another process's now");
        same = false;
    }
    const bool sent = same && ::syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0) == 0;
    if (same && !sent) {
        *why = ErrnoReason("pidfd_send_signal");
    }
    ::close(process);
    return sent;
}

}  // namespace Platform
