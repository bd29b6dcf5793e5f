// Reads back a zip archive in the tests: the entries in archive order, with
// their content and stored date, and the verdict of "unzip -t".
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <minizip/unzip.h>

namespace TestSupport {

struct ZipEntry {
    QString name;
    QByteArray content;
    QDateTime time;  // local, as stored
    int method = 0;
};

// ok is false when the archive cannot be opened or an entry cannot be read.
inline QList<ZipEntry> ReadZip(const QString& path, bool* ok = nullptr)
{
    QList<ZipEntry> entries;
    bool good = false;
    unzFile file = unzOpen(path.toUtf8().constData());
    if (file) {
        good = true;
        for (int r = unzGoToFirstFile(file); r == UNZ_OK; r = unzGoToNextFile(file)) {
            unz_file_info info;
            char name[512];
            if (unzGetCurrentFileInfo(file, &info, name, sizeof(name), nullptr, 0, nullptr, 0) !=
                    UNZ_OK ||
                unzOpenCurrentFile(file) != UNZ_OK) {
                good = false;
                break;
            }
            ZipEntry entry;
            entry.name = QString::fromUtf8(name);
            entry.method = int(info.compression_method);
            const tm_unz& d = info.tmu_date;
            entry.time = QDateTime(QDate(int(d.tm_year), int(d.tm_mon) + 1, int(d.tm_mday)),
                                   QTime(int(d.tm_hour), int(d.tm_min), int(d.tm_sec)));
            char buffer[16384];
            int n = 0;
            while ((n = unzReadCurrentFile(file, buffer, sizeof(buffer))) > 0) {
                entry.content.append(buffer, n);
            }
            if (n < 0 || unzCloseCurrentFile(file) != UNZ_OK) {  // CRC checked on close
                good = false;
            }
            entries << entry;
        }
        unzClose(file);
    } else {
        // minizip cannot open an archive without entries: only the 22-byte end record.
        QFile raw(path);
        good = raw.open(QIODevice::ReadOnly) && raw.size() == 22 &&
               raw.read(4) == QByteArray("PK\x05\x06", 4);
    }
    if (ok) {
        *ok = good;
    }
    return entries;
}

inline QStringList EntryNames(const QList<ZipEntry>& entries)
{
    QStringList names;
    for (const ZipEntry& entry : entries) {
        names << entry.name;
    }
    return names;
}

// True when "unzip -t" finds the archive clean.
inline bool UnzipTestClean(const QString& path, QString* output = nullptr)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    const bool finished = unzip.waitForFinished(30000);
    const QString text =
        QString::fromLocal8Bit(unzip.readAllStandardOutput() + unzip.readAllStandardError());
    if (output) {
        *output = text;
    }
    return finished && unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0 &&
           text.contains(QLatin1String("No errors detected"));
}

}  // namespace TestSupport
