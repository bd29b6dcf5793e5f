// The window record: which native window the engine draws the guest screen
// into, where inside it and at which rotation, published in a named shared
// memory segment that the engine reads on its own. Process-wide; WriteRecord
// is safe on any thread (the GUI thread and the guest-status watcher's threads
// both publish), every write is serialised.
#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>

class SharedSegment;

struct SubWindInfo {
    qint32 windowId = 0;
    qint32 x = 0;
    qint32 y = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint32 width2 = 0;
    qint32 height2 = 0;
    float scale = 0;
    float rotation = 0;
    bool flag = false;
};

class SubWindMemory : public QObject {
    Q_OBJECT

public:
    static constexpr char kKeyPrefix[] = "TolmarEmulator_";
    // Seven 32-bit integers, two floats widened to doubles and one byte.
    static constexpr int kRecordBytes = 45;

    static SubWindMemory* GetInstance();

    // The process-wide instance comes from GetInstance; tests make their own.
    explicit SubWindMemory(QObject* parent = nullptr);
    ~SubWindMemory() override;

    // Set once, before the first record, with kKeyPrefix plus the device name.
    // The segment is removed when the publisher goes, if this publisher made
    // it; one that was there before is left to whoever made it.
    void SetKey(const QString& key);
    QString Key() const;

    // Publishes the record; failures are logged, nothing is reported back.
    void WriteRecord(const SubWindInfo& info);

    // Completes a record whose caller set the four size fields: stores the
    // width and height in the UI settings, then takes the window id and the
    // rotation from there; x and y 0, scale 1.0, flag true.
    void FillRecordFromConfig(SubWindInfo& info);

    // The record as the engine reads it: QDataStream in its default settings.
    static QByteArray Serialize(const SubWindInfo& info);

private:
    // Closes the segment; removes its name when this publisher made it.
    void ReleaseSegment();

    // Guards segment, key and madeName: the open and the copy of one write must never
    // overlap another.
    mutable QMutex mutex;
    std::unique_ptr<SharedSegment> segment;
    QString key;
    bool madeName = false;  // this publisher created the segment's name
};
