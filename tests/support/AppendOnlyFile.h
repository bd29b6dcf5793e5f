// A file that may only grow: the file system's append-only flag (chattr +a),
// which refuses whoever opens it to write without appending, root included.
// Setting the flag takes CAP_LINUX_IMMUTABLE and a file system that keeps it.
#pragma once

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace TestSupport {

class AppendOnlyFile {
public:
    // Makes the file at path, holding content, and sets the flag on it.
    AppendOnlyFile(const QString& path, const QByteArray& content) : path_(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            reason_ = QStringLiteral("cannot write ") + path + ": " + file.errorString();
            return;
        }
        file.close();
        set_ = SetFlag(true);
    }
    // A file that keeps the flag cannot be removed, nor the folder that holds it.
    ~AppendOnlyFile()
    {
        if (set_) {
            SetFlag(false);
        }
    }
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    bool IsSet() const { return set_; }
    // Why the flag could not be set.
    QString Reason() const { return reason_; }

private:
    bool SetFlag(bool on)
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        bool done = fd >= 0;
        int flags = 0;
        if (done) {
            done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        }
        if (done) {
            flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        if (!done) {
            reason_ = QStringLiteral("the append-only flag cannot be changed on ") + path_ + ": " +
                      QString::fromLocal8Bit(std::strerror(error)) +
                      " (it takes CAP_LINUX_IMMUTABLE and a file system that keeps the flag)";
        }
        return done;
    }

    QString path_;
    QString reason_;
    bool set_ = false;
};

}  // namespace TestSupport
