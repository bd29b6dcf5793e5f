/*
 * Wraps minizip's write calls around one handle. Create opens the archive, AddFile and AddData
 * each open an entry through OpenNewFile, write it and close it again, and Close writes the
 * archive's directory. The handle is null once closed, and the adding methods then fail without
 * touching minizip.
 */
#include "app/Minizip.h"

#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>

std::unique_ptr<Minizip> Minizip::Create(const QString& path)
{
    const QByteArray name = path.toUtf8();
    zipFile handle = zipOpen(name.constData(), APPEND_STATUS_CREATE);
    if (!handle) {
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<Minizip>(new Minizip(handle));
}

Minizip::Minizip(void* handle) : handle(handle) {}

Minizip::~Minizip()
{
    Close();
}

bool Minizip::OpenNewFile(const QString& entryName, const QDateTime& time)
{
    if (!handle) {
        return false;
    }
    const QDateTime stamp = time.isValid() ? time.toLocalTime() : QDateTime::currentDateTime();
    const QDate date = stamp.date();
    const QTime clock = stamp.time();
    zip_fileinfo info = {};
    info.tmz_date.tm_sec = uInt(clock.second());
    info.tmz_date.tm_min = uInt(clock.minute());
    info.tmz_date.tm_hour = uInt(clock.hour());
    info.tmz_date.tm_mday = uInt(date.day());
    // minizip counts months from 0, QDate from 1: March is 3 there and 2 here.
    info.tmz_date.tm_mon = uInt(date.month() - 1);
    info.tmz_date.tm_year = uInt(date.year());
    // Zero makes minizip take the time from tmz_date; any other value would override it.
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = 0;
    const QByteArray name = entryName.toUtf8();
    return zipOpenNewFileInZip(handle, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                               Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
}

bool Minizip::AddFile(const QString& filePath, const QString& entryName, bool* missing)
{
    if (missing) {
        *missing = false;
    }
    QFile file(filePath);
    if (!handle) {
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Asked after the failed open: a file renamed away in between counts
        // as gone, not as unreadable.
        if (missing) {
            *missing = !file.exists();
        }
        return false;
    }
    // No entry is open when this fails, so there is none to close.
    if (!OpenNewFile(entryName, QFileInfo(file).metadataChangeTime())) {
        return false;
    }
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    // A file of 20000 bytes is read as 8096, 8096 and 3808, and the following read of 0 ends the
    // entry. An empty file gets there on its first read and becomes an empty entry.
    for (;;) {
        const qint64 count = file.read(chunk.data(), kChunkBytes);
        if (count == 0) {
            return zipCloseFileInZip(handle) == ZIP_OK;
        }
        // A read error would otherwise never reach the end of the file.
        if (count < 0 ||
            zipWriteInFileInZip(handle, chunk.constData(), unsigned(count)) != ZIP_OK) {
            // Closing the entry lets the archive take further ones. What was already written of
            // this file stays in it, although the result is false.
            zipCloseFileInZip(handle);
            return false;
        }
    }
}

bool Minizip::AddData(const QByteArray& data, const QString& entryName)
{
    if (!OpenNewFile(entryName, QDateTime())) {
        return false;
    }
    if (zipWriteInFileInZip(handle, data.constData(), unsigned(data.size())) != ZIP_OK) {
        zipCloseFileInZip(handle);
        return false;
    }
    return zipCloseFileInZip(handle) == ZIP_OK;
}

bool Minizip::Close()
{
    if (!handle) {
        return false;
    }
    const int result = zipClose(handle, nullptr);
    // zipClose frees the handle whatever it returns. Clearing it makes a second Close, such as the
    // destructor's, return false without effect.
    handle = nullptr;
    return result == ZIP_OK;
}
