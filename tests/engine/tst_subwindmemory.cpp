// The window record as the engine finds it in shared memory: the exact bytes,
// no segment without a key, one segment per key whatever the writes, a
// segment still held by a reader overwritten in place, one of another user
// refused untouched, the name removed only by the publisher that made it,
// writes from several threads never mixed, the config-filled record, and the
// stand-in engine reading what was published.
#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QTest>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/UiConfig.h"
#include "engine/SubWindMemory.h"
#include "platform/SharedSegment.h"
#include "tests/support/FeatureDevice.h"
#include "tests/support/Host.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WindowRecord.h"

using TestSupport::Decode;
using TestSupport::InProcessEngine;
using TestSupport::LogCapture;
using TestSupport::ReadSegment;

Q_DECLARE_METATYPE(SubWindInfo)

namespace {
SubWindInfo Record(qint32 windowId, qint32 width, qint32 height, float rotation)
{
    SubWindInfo info;
    info.windowId = windowId;
    info.x = 2;
    info.y = 3;
    info.width = width;
    info.height = height;
    info.width2 = width;
    info.height2 = height;
    info.scale = 1.0f;
    info.rotation = rotation;
    info.flag = true;
    return info;
}

QString UniqueKey()
{
    static std::atomic_int serial{0};
    return QStringLiteral("TolmarEmulator_SubWindTest%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(serial++);
}
// Hands the block of that name to the unprivileged "nobody" user, open for
// anyone to write, as if that user had made it first; false when this
// process may not give a file away.
bool GiveToAnotherUser(const QString& key)
{
    constexpr uid_t kNobody = 65534;
    const int fd = shm_open(("/" + key).toUtf8().constData(), O_RDWR, 0);
    if (fd < 0) {
        return false;
    }
    const bool given = fchmod(fd, 0666) == 0 && fchown(fd, kNobody, kNobody) == 0;
    close(fd);
    return given;
}
}  // namespace

class TestSubWindMemory : public QObject {
    Q_OBJECT

private slots:
    void bytesOnTheWire_data()
    {
        QTest::addColumn<SubWindInfo>("info");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("worked example") << Record(1234, 1080, 2340, 90.0f)
                                        << QByteArray(
                                               "000004d2"
                                               "00000002"
                                               "00000003"
                                               "00000438"
                                               "00000924"
                                               "00000438"
                                               "00000924"
                                               "3ff0000000000000"
                                               "4056800000000000"
                                               "01");
        QTest::newRow("rotation 270, screen off") << Record(0, 2340, 1080, 270.0f)
                                                  << QByteArray(
                                                         "00000000"
                                                         "00000002"
                                                         "00000003"
                                                         "00000924"
                                                         "00000438"
                                                         "00000924"
                                                         "00000438"
                                                         "3ff0000000000000"
                                                         "4070e00000000000"
                                                         "01");
        SubWindInfo high = Record(qint32(0x80000001u), 1, 4096, 0.0f);
        high.flag = false;
        high.x = -1;
        QTest::newRow("bit 31 of the handle, negative x, flag off") << high
                                                                    << QByteArray(
                                                                           "80000001"
                                                                           "ffffffff"
                                                                           "00000003"
                                                                           "00000001"
                                                                           "00001000"
                                                                           "00000001"
                                                                           "00001000"
                                                                           "3ff0000000000000"
                                                                           "0000000000000000"
                                                                           "00");
    }
    void bytesOnTheWire()
    {
        QFETCH(SubWindInfo, info);
        QFETCH(QByteArray, hex);
        const QByteArray expected = QByteArray::fromHex(hex);
        QCOMPARE(expected.size(), SubWindMemory::kRecordBytes);
        QCOMPARE(SubWindMemory::Serialize(info).toHex(), hex);

        const QString key = UniqueKey();
        SubWindMemory publisher;
        publisher.SetKey(key);
        LogCapture log;
        publisher.WriteRecord(info);
        QCOMPARE(ReadSegment(key).toHex(), hex);
        QVERIFY2(log.Texts().isEmpty(), qPrintable(log.Texts().join('\n')));
    }

    void noKeyNoSegment()
    {
        // A front end killed with no device name may have left the bare
        // prefix's segment: it must be what it was, written or not.
        const QString bare = QLatin1String(SubWindMemory::kKeyPrefix);
        const QByteArray before = ReadSegment(bare);
        SubWindMemory publisher;
        LogCapture log;
        publisher.WriteRecord(Record(1, 10, 10, 0));
        QCOMPARE(log.Count("ShareMemory Key is Null"), 1);
        // The prefix alone names no segment either.
        QCOMPARE(ReadSegment(bare), before);
    }

    // A reader that keeps the segment open (the engine between its reads, or
    // one that never lets go) must not stop later records: they land in the
    // segment it holds.
    void successiveWritesReachAReaderThatHoldsTheSegment()
    {
        const QString key = UniqueKey();
        SubWindMemory publisher;
        publisher.SetKey(key);
        publisher.WriteRecord(Record(1, 100, 200, 0));

        SharedSegment reader(key);
        QVERIFY2(reader.Attach(true), qPrintable(reader.ErrorString()));
        LogCapture log;
        publisher.WriteRecord(Record(2, 300, 400, 180));
        publisher.WriteRecord(Record(3, 500, 600, 270));
        QVERIFY2(log.Texts().isEmpty(), qPrintable(log.Texts().join('\n')));

        QVERIFY(reader.Lock());
        const QByteArray held(static_cast<const char*>(reader.Data()), SubWindMemory::kRecordBytes);
        reader.Unlock();
        QCOMPARE(held, SubWindMemory::Serialize(Record(3, 500, 600, 270)));
        reader.Detach();
        QCOMPARE(ReadSegment(key), SubWindMemory::Serialize(Record(3, 500, 600, 270)));
    }

    // A segment someone else created first (a run that crashed and left it,
    // or one that still holds it) is taken over, not given up on.
    void segmentCreatedByAnotherIsOverwritten()
    {
        const QString key = UniqueKey();
        SharedSegment other(key);
        QVERIFY(other.Create(SubWindMemory::kRecordBytes));
        memset(other.Data(), 0x5a, SubWindMemory::kRecordBytes);

        SubWindMemory publisher;
        publisher.SetKey(key);
        LogCapture log;
        publisher.WriteRecord(Record(7, 1080, 2340, 90));
        QVERIFY2(log.Texts().isEmpty(), qPrintable(log.Texts().join('\n')));
        QCOMPARE(QByteArray(static_cast<const char*>(other.Data()), SubWindMemory::kRecordBytes),
                 SubWindMemory::Serialize(Record(7, 1080, 2340, 90)));
    }

    // A segment of that name made by another local user is not ours to
    // publish in: the write fails with its log line, and the block is
    // neither grown nor written.
    void segmentOfAnotherUserIsRefused()
    {
        const QString key = UniqueKey();
        {
            SharedSegment other(key);
            QVERIFY(other.Create(8));
            memset(other.Data(), 0x5a, 8);
        }
        if (!GiveToAnotherUser(key)) {
            SharedSegment::Remove(key);
            QSKIP("this process cannot give a block to another user");
        }

        SubWindMemory publisher;
        publisher.SetKey(key);
        LogCapture log;
        publisher.WriteRecord(Record(7, 1080, 2340, 90));
        publisher.WriteRecord(Record(8, 1080, 2340, 90));
        const QByteArray left = ReadSegment(key);
        SharedSegment::Remove(key);
        QCOMPARE(log.Count("create share memory error"), 2);
        QCOMPARE(log.Count("owned by another user"), 2);
        QCOMPARE(left, QByteArray(8, 0x5a));
    }

    // One left too small for the record is grown, never written past its end.
    void segmentTooSmallIsGrown()
    {
        const QString key = UniqueKey();
        SharedSegment other(key);
        QVERIFY(other.Create(8));
        memset(other.Data(), 0x5a, 8);

        SubWindMemory publisher;
        publisher.SetKey(key);
        LogCapture log;
        publisher.WriteRecord(Record(7, 1080, 2340, 90));
        QVERIFY2(log.Texts().isEmpty(), qPrintable(log.Texts().join('\n')));
        QCOMPARE(ReadSegment(key), SubWindMemory::Serialize(Record(7, 1080, 2340, 90)));
    }

    // The segment goes with the publisher that made it: no record of an ended
    // run is left. One it found (the running front end's, which its engine
    // reads) outlives it, and so does a name the publisher left for a new key.
    void segmentIsRemovedOnlyByItsMaker_data()
    {
        QTest::addColumn<bool>("foundThere");
        QTest::addColumn<bool>("keyChanged");
        QTest::newRow("made, publisher goes") << false << false;
        QTest::newRow("made, key changes") << false << true;
        QTest::newRow("found, publisher goes") << true << false;
        QTest::newRow("found, key changes") << true << true;
    }

    void segmentIsRemovedOnlyByItsMaker()
    {
        QFETCH(bool, foundThere);
        QFETCH(bool, keyChanged);
        const QString key = UniqueKey();
        std::unique_ptr<SubWindMemory> maker;
        if (foundThere) {
            maker = std::make_unique<SubWindMemory>();
            maker->SetKey(key);
            maker->WriteRecord(Record(1, 10, 20, 0));
        }
        {
            SubWindMemory publisher;
            publisher.SetKey(key);
            publisher.WriteRecord(Record(2, 30, 40, 90));
            QCOMPARE(ReadSegment(key), SubWindMemory::Serialize(Record(2, 30, 40, 90)));
            if (keyChanged) {
                publisher.SetKey(UniqueKey());
                QCOMPARE(ReadSegment(key).isEmpty(), !foundThere);
            }
        }
        QCOMPARE(ReadSegment(key).isEmpty(), !foundThere);
        maker.reset();
        QVERIFY(ReadSegment(key).isEmpty());
    }

    // The GUI thread and the watcher's thread both publish: whatever the
    // interleaving, every write succeeds and the segment holds one whole
    // record that was written.
    void writesFromSeveralThreadsNeverMix()
    {
        const QString key = UniqueKey();
        SubWindMemory publisher;
        publisher.SetKey(key);
        LogCapture log;
        constexpr int kThreads = 4;
        constexpr int kWrites = 50;
        QList<QFuture<void>> futures;
        for (int t = 0; t < kThreads; ++t) {
            futures << QtConcurrent::run([&publisher, t] {
                for (int i = 0; i < kWrites; ++i) {
                    publisher.WriteRecord(Record(t * 1000 + i, 100 + t, 200 + t, 90.0f * t));
                }
            });
        }
        for (QFuture<void>& future : futures) {
            future.waitForFinished();
        }
        QVERIFY2(log.Texts().isEmpty(), qPrintable(log.Texts().join('\n')));
        const SubWindInfo last = Decode(ReadSegment(key));
        const int t = last.windowId / 1000;
        QVERIFY(t >= 0 && t < kThreads);
        QCOMPARE(SubWindMemory::Serialize(last),
                 SubWindMemory::Serialize(Record(last.windowId, 100 + t, 200 + t, 90.0f * t)));
    }

    void fillRecordFromConfig()
    {
        QTemporaryDir home;
        g_ovmName = QStringLiteral("FillDev");
        SetOvmHome(home.path());
        QVERIFY(QDir().mkpath(GetDeviceDir()));
        QVERIFY(ConfigManager::GetInstance()->Load());
        UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
        QVERIFY(ui->SetWindowId(77));
        QVERIFY(ui->SetRotation(180));

        SubWindMemory publisher;
        SubWindInfo info;
        info.width = 720;
        info.height = 1280;
        info.width2 = 721;
        info.height2 = 1281;
        publisher.FillRecordFromConfig(info);
        QCOMPARE(ui->GetScreenWidth(), 720);
        QCOMPARE(ui->GetScreenHeight(), 1280);
        SubWindInfo expected = Record(77, 720, 1280, 180);
        expected.x = 0;
        expected.y = 0;
        expected.width2 = 721;
        expected.height2 = 1281;
        QCOMPARE(SubWindMemory::Serialize(info), SubWindMemory::Serialize(expected));

        // A size the settings refuse is kept in the record, not stored.
        SubWindInfo huge;
        huge.width = 5000;
        huge.height = 0;
        publisher.FillRecordFromConfig(huge);
        QCOMPARE(ui->GetScreenWidth(), 720);
        QCOMPARE(ui->GetScreenHeight(), 1280);
        QCOMPARE(huge.width, 5000);
    }

    // What the stand-in engine reads on EmulatorRefreshSubWind.
    void engineReadsThePublishedRecord()
    {
        InProcessEngine engine;
        QVERIFY(engine.IsStarted());
        QVERIFY(engine.WaitRunning());
        SubWindMemory publisher;
        publisher.SetKey(QLatin1String(SubWindMemory::kKeyPrefix) + engine.Settings().ovmName);
        publisher.WriteRecord(Record(1234, 1080, 2340, 270));
        QCOMPARE(engine.Client().EmulatorRefreshSubWind(), 0);
        const QJsonObject read = engine.Service().LastWindowRecord();
        QVERIFY2(read.value("found").toBool(), qPrintable(QJsonDocument(read).toJson()));
        QCOMPARE(read.value("windowId").toInt(), 1234);
        QCOMPARE(read.value("x").toInt(), 2);
        QCOMPARE(read.value("y").toInt(), 3);
        QCOMPARE(read.value("width").toInt(), 1080);
        QCOMPARE(read.value("height2").toInt(), 2340);
        QCOMPARE(read.value("scale").toDouble(), 1.0);
        QCOMPARE(read.value("rotation").toDouble(), 270.0);
        QCOMPARE(read.value("flag").toBool(), true);

        // The engine has let go; the next record replaces the first.
        publisher.WriteRecord(Record(0, 2340, 1080, 0));
        QCOMPARE(engine.Client().EmulatorRefreshSubWind(), 0);
        QCOMPARE(engine.Service().LastWindowRecord().value("windowId").toInt(), 0);
        QCOMPARE(engine.Service().LastWindowRecord().value("width").toInt(), 2340);
    }
};

QTEST_MAIN(TestSubWindMemory)
#include "tst_subwindmemory.moc"
