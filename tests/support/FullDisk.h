// A real full disk: a small tmpfs mounted on a temporary folder for as long as
// the object lives, filled up on request. Mounting needs root (CAP_SYS_ADMIN);
// where it is refused, IsMounted() is false and the test skips.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

namespace TestSupport {

class FullDisk {
public:
    explicit FullDisk(int kilobytes = 256)
    {
        if (!dir_.isValid()) {
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        mounted_ = mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                         options.constData()) == 0;
    }
    ~FullDisk()
    {
        if (mounted_) {
            // Detached, so that a file a failed test left open does not keep it.
            umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
        }
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool IsMounted() const { return mounted_; }
    QString Path() const { return dir_.path(); }

    // Takes every byte still free; true when the disk refused the last one.
    bool Fill()
    {
        QFile filler(dir_.path() + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            return false;
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {}
        // Block by block until a whole one no longer fits, then byte by byte.
        while (filler.write("f", 1) == 1) {}
        return true;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace TestSupport
