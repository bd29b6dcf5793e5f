// Owner of one zip archive being written: entries are added one after another,
// deflated at the default level, and the archive is finished when it is closed
// or destroyed. Used by one thread from creation to destruction.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class Minizip : public QObject {
    Q_OBJECT

public:
    // Files are copied in chunks of this size, never whole.
    static constexpr int kChunkBytes = 8096;

    // A new archive at path, replacing a file of that name; empty when it
    // cannot be created.
    static std::unique_ptr<Minizip> Create(const QString& path);

    ~Minizip() override;

    // The file's content as one entry dated with its metadata-change time.
    // *missing, when given, tells whether it failed because the file does not
    // exist (any more); nothing was written then.
    bool AddFile(const QString& filePath, const QString& entryName, bool* missing = nullptr);
    // The bytes as one entry dated now.
    bool AddData(const QByteArray& data, const QString& entryName);
    // Starts an entry; an invalid time means now.
    bool OpenNewFile(const QString& entryName, const QDateTime& time);
    // Finishes the archive; true only when it was open and is now complete.
    bool Close();

private:
    explicit Minizip(void* handle);

    void* handle = nullptr;  // minizip's zipFile
};
