// A regular file that this user cannot open for reading: one without read
// permission, or, for a user who reads whatever the permissions (root), a link
// to a write-only attribute of the kernel, which nobody can read.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace TestSupport {

// Makes such a file at path; false when there is none to be had here.
inline bool MakeUnreadableFile(const QString& path)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("<gpx/>") < 0) {
            return false;
        }
    }
    QFile::setPermissions(path, QFileDevice::WriteOwner);
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        return true;
    }
    probe.close();
    QFile::remove(path);
    const QString writeOnly = QStringLiteral("/sys/bus/pci/rescan");
    QFile attribute(writeOnly);
    return QFileInfo(writeOnly).isFile() && !attribute.open(QIODevice::ReadOnly) &&
           QFile::link(writeOnly, path);
}

}  // namespace TestSupport
