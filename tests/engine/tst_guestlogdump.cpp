// The guest log dump: "system.log" is rewritten, one line per guest log entry,
// only from a guest log that could be fetched; a failed fetch keeps the last
// one. The line format is pinned against an engine whose entries the test
// chooses; the stand-in engine gives the real road.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QTest>

#include <grpcpp/grpcpp.h>

#include <memory>
#include <mutex>
#include <vector>

#include "app/DevicePaths.h"
#include "engine/EmulatorClient.h"
#include "engine/GuestLogDump.h"
#include "gen/emulator-controller.grpc.pb.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/TestSupport.h"

using TestSupport::ClosedPort;
using TestSupport::InProcessEngine;

namespace ctl = android::emulation::control;

namespace {
struct Entry {
    quint64 timestamp;
    quint32 pid;
    quint32 tid;
    int level;
    std::string tag;
    std::string msg;
};

// An engine that answers getLogcat with the entries it is given and nothing else.
class GuestLogService final : public ctl::EmulatorController::Service {
public:
    void SetEntries(const std::vector<Entry>& entries)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_ = entries;
    }

    grpc::Status getLogcat(grpc::ServerContext*, const ctl::LogMessage* request,
                           ctl::LogMessage* response) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        response->set_sort(request->sort());
        for (const Entry& e : entries_) {
            ctl::LogcatEntry* entry = response->add_entries();
            entry->set_timestamp(e.timestamp);
            entry->set_pid(e.pid);
            entry->set_tid(e.tid);
            entry->set_level(static_cast<ctl::LogcatEntry::LogLevel>(e.level));
            entry->set_tag(e.tag);
            entry->set_msg(e.msg);
        }
        response->set_next(static_cast<qint64>(entries_.size()));
        return grpc::Status::OK;
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

quint64 Utc(const QString& iso)
{
    return static_cast<quint64>(QDateTime::fromString(iso, Qt::ISODateWithMs).toMSecsSinceEpoch());
}

QString LocalText(quint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms))
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
}  // namespace

Q_DECLARE_METATYPE(Entry)

class TestGuestLogDump : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(home_.isValid());
        SetOvmHome(home_.path());
        g_ovmName = QStringLiteral("Dev1");
        QVERIFY(QDir().mkpath(GetDeviceDir()));

        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
        builder.RegisterService(&service_);
        server_ = builder.BuildAndStart();
        QVERIFY(server_ && port_ > 0);
    }

    void init()
    {
        client_.SetChannel(EmulatorClient::CreateChannel(port_));
        QFile::remove(LogPath());
    }

    void cleanupTestCase()
    {
        client_.SetChannel(nullptr);
        server_->Shutdown();
    }

    void lineFormat_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("month");
        // Mid-month at noon UTC: the same month in every time zone.
        QTest::newRow("january") << Entry{Utc("2024-01-15T12:00:00.123Z"),
                                          1234,
                                          1250,
                                          4,
                                          "ActivityManager",
                                          "boot completed"}
                                 << "-pid:1234-tid:1250-level:4-boot completed"
                                 << "01";
        QTest::newRow("december") << Entry{Utc("2023-12-15T12:30:45.999Z"), 7, 8, 6, "x", "oops"}
                                  << "-pid:7-tid:8-level:6-oops"
                                  << "12";
        QTest::newRow("percent sequences")
            << Entry{Utc("2024-06-15T12:00:00Z"), 1, 2, 3, "t", "50% of %1 and %2, %L1 %%"}
            << "-pid:1-tid:2-level:3-50% of %1 and %2, %L1 %%"
            << "06";
        QTest::newRow("empty tag, no process")
            << Entry{Utc("2024-06-15T12:00:00Z"), 0, 0, 1, "", "kernel line"}
            << "-pid:0-tid:0-level:1-kernel line"
            << "06";
        QTest::newRow("utf-8 and large ids")
            << Entry{Utc("2024-06-15T12:00:00Z"), 4294967295u, 4294967294u, 8, "t", "Grüße 日本"}
            << QString::fromUtf8("-pid:4294967295-tid:4294967294-level:8-Grüße 日本") << "06";
    }

    void lineFormat()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, tail);
        QFETCH(QString, month);
        service_.SetEntries({entry});
        QVERIFY(DumpSystemLog(&client_));
        const QString date = LocalText(entry.timestamp);
        QCOMPARE(date.mid(5, 2), month);
        QCOMPARE(Lines(), QStringList{date + tail});
    }

    // The empty entry the client starts with, and any other entry with no
    // process and no message, is no line; milliseconds never show.
    void skippedEntriesAndMilliseconds()
    {
        const quint64 second = Utc("2024-03-05T12:08:09.000Z");
        service_.SetEntries({{second, 10, 11, 4, "a", "first"},
                             {0, 0, 0, 1, "", ""},
                             {second + 999, 10, 12, 4, "", "second"}});
        QVERIFY(DumpSystemLog(&client_));
        const QString date = LocalText(second);
        QCOMPARE(Lines(), QStringList({date + "-pid:10-tid:11-level:4-first",
                                       date + "-pid:10-tid:12-level:4-second"}));
    }

    // Every dump replaces the file whole.
    void replacesTheLastDump()
    {
        WriteLog("an older dump\nwith two lines\n");
        service_.SetEntries({{Utc("2024-03-05T12:00:00Z"), 1, 1, 4, "", "new"}});
        QVERIFY(DumpSystemLog(&client_));
        QCOMPARE(Lines().size(), 1);
        QVERIFY(Lines().first().endsWith("-new"));
        service_.SetEntries({});
        QVERIFY(DumpSystemLog(&client_));
        QVERIFY(QFile::exists(LogPath()));
        QCOMPARE(Lines(), QStringList());
    }

    void engineGoneKeepsTheLastLog_data()
    {
        QTest::addColumn<bool>("hasChannel");
        QTest::newRow("no channel yet") << false;
        QTest::newRow("engine gone") << true;
    }

    void engineGoneKeepsTheLastLog()
    {
        QFETCH(bool, hasChannel);
        // A port nobody listens on: the server of this test is a fresh one's.
        client_.SetChannel(hasChannel ? EmulatorClient::CreateChannel(ClosedPort()) : nullptr);
        const QByteArray last = "2024-03-05 07:08:09-pid:1-tid:1-level:4-last words\n";
        WriteLog(last);
        QVERIFY(!DumpSystemLog(&client_));
        QCOMPARE(Read(), last);

        QFile::remove(LogPath());
        QVERIFY(!DumpSystemLog(&client_));
        QVERIFY(!QFile::exists(LogPath()));
    }

    // A disk that is full for the new guest log: the dump fails and the last
    // guest log stays whole, with no half-written file beside it. Once there
    // is room again the next dump goes through.
    void fullDiskKeepsTheLastLog_data()
    {
        QTest::addColumn<int>("entries");
        // Small enough to stay in the file's buffer until the final flush.
        QTest::newRow("fails at the last flush") << 40;
        QTest::newRow("fails while writing") << 3000;
    }

    void fullDiskKeepsTheLastLog()
    {
        QFETCH(int, entries);
        std::vector<Entry> guestLog;
        const quint64 base = Utc("2024-03-05T12:00:00Z");
        for (int i = 1; i <= entries; ++i) {
            guestLog.push_back({base + i * 1000u, 7, 8, 4, "t", "line " + std::to_string(i)});
        }
        service_.SetEntries(guestLog);
        const QByteArray last = "2024-03-05 07:08:09-pid:1-tid:1-level:4-last words\n";
        WriteLog(last);
        {
            TestSupport::FileSizeLimit full(1024);
            QVERIFY(full.IsActive());
            QVERIFY(!DumpSystemLog(&client_));
        }
        QCOMPARE(Read(), last);
        QCOMPARE(QDir(GetDeviceDir()).entryList({"system.log*"}, QDir::Files | QDir::Hidden),
                 QStringList{"system.log"});

        QVERIFY(DumpSystemLog(&client_));
        QCOMPARE(Lines().size(), entries);
    }

    // Dumps on several threads at once each write whole files: the result is
    // one complete guest log, never lines of two dumps mixed or doubled.
    void concurrentDumpsDoNotInterleave()
    {
        std::vector<Entry> entries;
        QStringList expected;
        const quint64 base = Utc("2024-03-05T12:00:00Z");
        for (quint32 i = 1; i <= 3000; ++i) {
            entries.push_back({base + i * 1000, i, i, 4, "t", "line " + std::to_string(i)});
            expected << LocalText(base + i * 1000) +
                            QStringLiteral("-pid:%1-tid:%1-level:4-line %1").arg(i);
        }
        service_.SetEntries(entries);
        QList<QFuture<bool>> dumps;
        for (int i = 0; i < 4; ++i) {
            dumps << QtConcurrent::run([this] { return DumpSystemLog(&client_); });
        }
        for (QFuture<bool>& dump : dumps) {
            QVERIFY(dump.result());
        }
        QCOMPARE(Lines(), expected);
    }

    // The stand-in engine's own guest log.
    void standinGuestLog()
    {
        InProcessEngine engine;
        QVERIFY(engine.IsStarted());
        QVERIFY(engine.WaitBooted());
        client_.SetChannel(EmulatorClient::CreateChannel(engine.Engine().Port()));
        QVERIFY(DumpSystemLog(&client_));
        const QStringList lines = Lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).contains(QRegularExpression(
                     "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}-pid:1000-tid:1000-level:4-"
                     "OrvaneOS booting$")),
                 qPrintable(lines.at(0)));
        QVERIFY(lines.at(1).endsWith("-pid:1000-tid:1001-level:4-boot completed"));
        QCOMPARE(engine.Record().Calls("getLogcat").size(), 1);
        QCOMPARE(engine.LastRequest("getLogcat").value("sort").toInt(), 1);
    }

private:
    static QString LogPath() { return GetDeviceDir() + "/system.log"; }

    static QByteArray Read()
    {
        QFile file(LogPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList Lines() { return QString::fromUtf8(Read()).split('\n', Qt::SkipEmptyParts); }

    static void WriteLog(const QByteArray& content)
    {
        QFile file(LogPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir home_;
    GuestLogService service_;
    std::unique_ptr<grpc::Server> server_;
    int port_ = 0;
    EmulatorClient client_;
};

QTEST_GUILESS_MAIN(TestGuestLogDump)
#include "tst_guestlogdump.moc"
