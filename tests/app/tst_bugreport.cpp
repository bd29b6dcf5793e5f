// The bug-report archive: its entries in order, the text of "details.json",
// the screenshot, success only for a complete and closed archive, failure for
// an archive that cannot be created or misses an entry, and a request that
// works on its own copy of the record.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QJsonDocument>

#include <atomic>
#include <memory>
#include <thread>

#include "app/BugReport.h"
#include "app/BugReportArchiver.h"
#include "app/DevicePaths.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipReader.h"

using TestSupport::EntryNames;
using TestSupport::ReadZip;
using TestSupport::UnzipTestClean;
using TestSupport::WaitFor;
using TestSupport::ZipEntry;

namespace {
constexpr char kDeviceName[] = "Dev1";

// True only if the file opened and took every byte. An existing file is truncated, which
// logsAreDumpedFirst needs to replace its stale log.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Colours change with each step in x and y, so a shifted, mirrored or cropped picture does not
// compare equal. The channels stay in range: x = 39 gives red 234 and y = 29 gives green 232.
QImage TestImage()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgba(x * 6, y * 8, 100, 255));
        }
    }
    return image;
}

// The expected texts in detailsText_data repeat these values, so change both together. The include
// flags keep their defaults; logsAreDumpedFirst counts on logs being off.
BugReport SampleReport()
{
    BugReport report;
    report.hostOsName = "Linux";
    report.hostOsVersion = "6.1";
    report.emulatorVersion = "1.0.0";
    report.guestOsVersion = "4.0.1";
    report.hardwareProfileName = "phone";
    report.reproductionSteps = "tap";
    return report;
}

// Counts the signals as the GUI thread receives them; success also checks, on
// the archiving thread at the moment of the signal, that the archive is whole.
struct Outcome {
    // The counters are connected through context, which belongs to the test's thread, so signals
    // from the archiving thread are queued and counted only while an event loop runs there. The
    // direct connection captures this but is tied to the archiver, so an Outcome has to live as
    // long as an archive can still succeed.
    explicit Outcome(BugReportArchiver& archiver)
    {
        QObject::connect(&archiver, &BugReportArchiver::ArchiveBugreportSuccess, &context,
                         [this] { ++success; });
        QObject::connect(&archiver, &BugReportArchiver::ArchiveBugreportFailed, &context,
                         [this] { ++failed; });
        QObject::connect(
            &archiver, &BugReportArchiver::ArchiveBugreportSuccess, &archiver,
            [this, &archiver] {
                bool ok = false;
                ReadZip(archiver.GetArchivePath(), &ok);
                // The earlier value is part of the condition, so one incomplete archive keeps the
                // flag false for good.
                completeAtSignal =
                    completeAtSignal && ok && UnzipTestClean(archiver.GetArchivePath());
            },
            Qt::DirectConnection);
    }
    // Counts successes and failures together since the Outcome was made: after a second request
    // the caller waits for 2, not 1. An unexpected result also ends the wait and then shows up in
    // the caller's comparisons rather than as a timeout.
    bool WaitForAny(int count = 1)
    {
        return WaitFor([this, count] { return success + failed >= count; }, 20000);
    }
    // Receiver of the counting connections; they end when it is destroyed.
    QObject context;
    int success = 0;
    int failed = 0;
    // Atomic because the archiving thread writes it and the test's thread reads it.
    std::atomic<bool> completeAtSignal{true};
};

// A dump that cannot reach the guest: the device's logs are archived as they are.
bool LogsAsTheyAre()
{
    // The entries test asks for logs with this dumper and still expects success, so a dump that
    // returns false must not fail the archive.
    return false;
}
}  // namespace

class TestBugReport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entries_data();
    void entries();
    void detailsText_data();
    void detailsText();
    void screenshotIsThePicture();
    void logsAreDumpedFirst();
    void archiveName();

    void failures_data();
    void failures();
    void noReport();
    void recordIsCopied();
    void laterRequestOfTheSameSecondReplacesTheEarlier();
    void archiverWaitsForItsArchives();

private:
    // The folder that g_ovmHomeOverride and g_ovmName select together: qemu.log becomes
    // ovm/Dev1/qemu.log below the temporary folder.
    QString DevicePath(const QString& name) const
    {
        return dir_->filePath(QStringLiteral("ovm/") + kDeviceName + "/" + name);
    }
    QByteArray ArchiveEntry(const QString& archive, const QString& name) const;

    // Replaced by init() before each test row, which deletes the former folder with its logs and
    // archives.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Gives each row an empty home for the archives and an empty device folder for the logs.
// QDir::homePath() follows HOME on this platform, so the archives land in the temporary folder and
// not in the real home.
void TestBugReport::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir(dir_->path()).mkpath("home"));
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("ovm/") + kDeviceName));
    qputenv("HOME", dir_->filePath("home").toLocal8Bit());
    g_ovmHomeOverride = dir_->filePath("ovm");
    g_ovmName = kDeviceName;
}

// Only the globals are cleared; HOME keeps its value until the next init() sets it.
void TestBugReport::cleanup()
{
    g_ovmHomeOverride.clear();
    g_ovmName.clear();
}

// A missing entry and an empty one both give an empty array, so callers have to compare with
// content that is not empty.
QByteArray TestBugReport::ArchiveEntry(const QString& archive, const QString& name) const
{
    for (const ZipEntry& entry : ReadZip(archive)) {
        if (entry.name == name) {
            return entry.content;
        }
    }
    return QByteArray();
}

// A picture being asked for and a picture being there are separate columns, because an archive
// holds one only when both are true.
void TestBugReport::entries_data()
{
    QTest::addColumn<bool>("includeLogs");
    QTest::addColumn<bool>("includeScreenshot");
    QTest::addColumn<bool>("hasScreenshot");
    QTest::addColumn<QStringList>("logs");
    QTest::addColumn<QStringList>("expected");
    const QStringList twoLogs{"qemu.log", "Emulator.log"};
    QTest::newRow("details only") << false << false << true << twoLogs
                                  << QStringList({"details.json"});
    QTest::newRow("logs first, in list order")
        << true << false << true << twoLogs
        << QStringList({"Emulator.log", "qemu.log", "details.json"});
    // The logs are created in another order than the expected one, so the right order cannot come
    // from the order of creation.
    QTest::newRow("everything") << true << true << true
                                << QStringList(
                                       {"system.log", "Emulator.log.0", "qemu.log", "Emulator.log"})
                                << QStringList({"Emulator.log", "Emulator.log.0", "system.log",
                                                "qemu.log", "details.json", "screenshot.png"});
    // A missing picture leaves the entry out and does not count as a failure.
    QTest::newRow("screenshot asked for, none taken")
        << false << true << false << twoLogs << QStringList({"details.json"});
    QTest::newRow("logs asked for, none present")
        << true << true << true << QStringList() << QStringList({"details.json", "screenshot.png"});
}

void TestBugReport::entries()
{
    QFETCH(bool, includeLogs);
    QFETCH(bool, includeScreenshot);
    QFETCH(bool, hasScreenshot);
    QFETCH(QStringList, logs);
    QFETCH(QStringList, expected);
    for (const QString& name : logs) {
        // Each log contains its own name, so the check at the end notices contents that were
        // swapped between entries.
        QVERIFY(WriteFile(DevicePath(name), name.toUtf8()));
    }
    BugReport report = SampleReport();
    report.includeLogs = includeLogs;
    report.includeScreenshot = includeScreenshot;
    if (hasScreenshot) {
        report.screenshot = TestImage();
    }
    BugReportArchiver archiver(&LogsAsTheyAre);
    Outcome outcome(archiver);
    archiver.ArchiveBugReport(&report);
    QVERIFY(outcome.WaitForAny());
    QCOMPARE(outcome.success, 1);
    QCOMPARE(outcome.failed, 0);
    QVERIFY(outcome.completeAtSignal);
    bool ok = false;
    const QList<ZipEntry> entries = ReadZip(archiver.GetArchivePath(), &ok);
    QVERIFY(ok);
    QCOMPARE(EntryNames(entries), expected);
    for (const ZipEntry& entry : entries) {
        if (entry.name.endsWith(".log") || entry.name.endsWith(".log.0")) {
            QCOMPARE(entry.content, entry.name.toUtf8());
        }
    }
}

// The comparison is byte for byte: key order, the indent of four spaces and the final line break
// are all part of what is expected.
void TestBugReport::detailsText_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("emptyFields");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << "tap the screen" << false
                           << QByteArray(
                                  "{\n"
                                  "    \"emulatorVersion\": \"1.0.0\",\n"
                                  "    \"guestOSVersion\": \"4.0.1\",\n"
                                  "    \"hardwareProfileName\": \"phone\",\n"
                                  "    \"hostOS\": {\n"
                                  "        \"name\": \"Linux\",\n"
                                  "        \"version\": \"6.1\"\n"
                                  "    },\n"
                                  "    \"reproductionSteps\": \"tap the screen\"\n"
                                  "}\n");
    QTest::newRow("quotes, backslashes, line breaks")
        << "1. open \"C:\\tmp\"\n2.\ttap \u00e9" << false
        << QByteArray(
               "{\n"
               "    \"emulatorVersion\": \"1.0.0\",\n"
               "    \"guestOSVersion\": \"4.0.1\",\n"
               "    \"hardwareProfileName\": \"phone\",\n"
               "    \"hostOS\": {\n"
               "        \"name\": \"Linux\",\n"
               "        \"version\": \"6.1\"\n"
               "    },\n"
               "    \"reproductionSteps\": \"1. open \\\"C:\\\\tmp\\\"\\n2.\\ttap \xc3\xa9\"\n"
               "}\n");
    // A record with nothing filled in still writes every key, each with an empty string.
    QTest::newRow("empty fields") << "" << true
                                  << QByteArray(
                                         "{\n"
                                         "    \"emulatorVersion\": \"\",\n"
                                         "    \"guestOSVersion\": \"\",\n"
                                         "    \"hardwareProfileName\": \"\",\n"
                                         "    \"hostOS\": {\n"
                                         "        \"name\": \"\",\n"
                                         "        \"version\": \"\"\n"
                                         "    },\n"
                                         "    \"reproductionSteps\": \"\"\n"
                                         "}\n");
}

void TestBugReport::detailsText()
{
    QFETCH(QString, steps);
    QFETCH(bool, emptyFields);
    QFETCH(QByteArray, expected);
    BugReport report = emptyFields ? BugReport() : SampleReport();
    report.reproductionSteps = steps;
    BugReportArchiver archiver(&LogsAsTheyAre);
    Outcome outcome(archiver);
    archiver.ArchiveBugReport(&report);
    QVERIFY(outcome.WaitForAny());
    QCOMPARE(outcome.success, 1);
    const QByteArray details = ArchiveEntry(archiver.GetArchivePath(), "details.json");
    QCOMPARE(details, expected);
    // Parsing the text back shows that the escapes stand for exactly what was typed.
    QCOMPARE(QJsonDocument::fromJson(details).object().value("reproductionSteps").toString(),
             steps);
}

void TestBugReport::screenshotIsThePicture()
{
    BugReport report = SampleReport();
    report.includeScreenshot = true;
    report.screenshot = TestImage();
    BugReportArchiver archiver(&LogsAsTheyAre);
    Outcome outcome(archiver);
    archiver.ArchiveBugReport(&report);
    QVERIFY(outcome.WaitForAny());
    QCOMPARE(outcome.success, 1);
    const QByteArray png = ArchiveEntry(archiver.GetArchivePath(), "screenshot.png");
    QVERIFY(png.startsWith("\x89PNG"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(png, "PNG"));
    // The PNG reader picks its own pixel format and QImage's comparison includes the format, so
    // both sides are brought to ARGB32 first.
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), TestImage());
}

void TestBugReport::logsAreDumpedFirst()
{
    // If the archiver packed the logs before dumping them, or never dumped them, this text would
    // end up in the archive.
    QVERIFY(WriteFile(DevicePath("system.log"), "stale guest log"));
    std::atomic<int> dumps{0};
    const QString systemLog = DevicePath("system.log");
    const BugReportArchiver::LogDumper dumper = [&dumps, systemLog] {
        ++dumps;
        return WriteFile(systemLog, "fresh guest log");
    };
    BugReportArchiver archiver(dumper);
    Outcome outcome(archiver);
    BugReport report = SampleReport();
    archiver.ArchiveBugReport(&report);  // no logs: no dump
    // The first request has to be over before the counter is read, or a count of 0 would prove
    // nothing.
    QVERIFY(outcome.WaitForAny(1));
    QCOMPARE(dumps.load(), 0);
    report.includeLogs = true;
    archiver.ArchiveBugReport(&report);
    QVERIFY(outcome.WaitForAny(2));
    QCOMPARE(outcome.success, 2);
    QCOMPARE(dumps.load(), 1);
    // The path is that of the latest request, the one with logs, even if both requests fell within
    // one second.
    QCOMPARE(ArchiveEntry(archiver.GetArchivePath(), "system.log"), QByteArray("fresh guest log"));
}

void TestBugReport::archiveName()
{
    BugReportArchiver archiver(&LogsAsTheyAre);
    // Before the first request there is no path.
    QCOMPARE(archiver.GetArchivePath(), QString());
    Outcome outcome(archiver);
    BugReport report = SampleReport();
    archiver.ArchiveBugReport(&report);
    const QString path = archiver.GetArchivePath();  // known at once, on this thread
    // The home path is escaped because it may contain characters with a meaning in a pattern. The
    // time is six digits without colons.
    const QRegularExpression pattern("^" + QRegularExpression::escape(QDir::homePath()) +
                                     "/bugreport-\\d{4}-\\d\\d-\\d\\dT\\d{6}\\.zip$");
    QVERIFY2(pattern.match(path).hasMatch(), qPrintable(path));
    // The path is known before the file is written, so its existence can be checked only after the
    // result has arrived.
    QVERIFY(outcome.WaitForAny());
    QVERIFY(QFile::exists(path));
}

void TestBugReport::failures_data()
{
    QTest::addColumn<bool>("homeMissing");
    QTest::addColumn<bool>("logUnreadable");
    QTest::newRow("home folder missing") << true << false;
    QTest::newRow("a log entry fails") << false << true;
}

// Each row breaks one thing, expects exactly one failure signal and no file, then repairs it and
// uses the same archiver again, which shows that a failure does not leave it stuck.
void TestBugReport::failures()
{
    QFETCH(bool, homeMissing);
    QFETCH(bool, logUnreadable);
    if (homeMissing) {
        // The folder is never created, so the archive has nowhere to go.
        qputenv("HOME", dir_->filePath("no-such-home").toLocal8Bit());
    }
    if (logUnreadable) {
        QVERIFY(QDir().mkpath(DevicePath("Emulator.log")));  // a folder where the log should be
        // A readable log beside the bad one: a single failing entry is enough to fail the whole
        // archive.
        QVERIFY(WriteFile(DevicePath("qemu.log"), "engine"));
    }
    BugReport report = SampleReport();
    report.includeLogs = true;
    BugReportArchiver archiver(&LogsAsTheyAre);
    Outcome outcome(archiver);
    archiver.ArchiveBugReport(&report);
    QVERIFY(outcome.WaitForAny());
    QTest::qWait(50);  // a second signal would have arrived by now
    QCOMPARE(outcome.failed, 1);
    QCOMPARE(outcome.success, 0);
    // No half archive is left looking like a report.
    QVERIFY(!QFile::exists(archiver.GetArchivePath()));

    // The next request, with the cause gone, succeeds.
    qputenv("HOME", dir_->filePath("home").toLocal8Bit());
    // Does nothing in the row without a home folder, where this path was never made.
    QDir(DevicePath("Emulator.log")).removeRecursively();
    archiver.ArchiveBugReport(&report);
    // Two results in all: the failure above and the one from this request.
    QVERIFY(outcome.WaitForAny(2));
    QCOMPARE(outcome.success, 1);
}

void TestBugReport::noReport()
{
    BugReportArchiver archiver(&LogsAsTheyAre);
    Outcome outcome(archiver);
    // Has to come before the request. It also makes the test fail if the warning does not appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no report"));
    archiver.ArchiveBugReport(nullptr);
    QVERIFY(outcome.WaitForAny());
    QCOMPARE(outcome.failed, 1);
}

void TestBugReport::recordIsCopied()
{
    // The task is held inside the log dump while the caller changes its record.
    QSemaphore entered;
    // Together with entered this forms a handshake: the dumper signals entered when the task has
    // reached it, then blocks on release until the test lets it go on.
    QSemaphore release;
    // Runs on the archiving thread and refers to both semaphores, so they are declared before the
    // archiver and outlive it.
    const BugReportArchiver::LogDumper dumper = [&] {
        entered.release();
        release.acquire();
        return true;
    };
    BugReportArchiver archiver(dumper);
    Outcome outcome(archiver);
    auto report = std::make_unique<BugReport>(SampleReport());
    report->includeLogs = true;
    report->includeScreenshot = true;
    report->screenshot = TestImage();
    report->reproductionSteps = "as requested";
    archiver.ArchiveBugReport(report.get());
    // Changing the record only after this point ensures that the task is already under way and has
    // not finished.
    QVERIFY(entered.tryAcquire(1, 10000));
    report->reproductionSteps = "changed afterwards";
    report->includeScreenshot = false;
    // QImage shares its pixels between copies and fill() detaches first, so a copy held by the
    // archiver keeps the original picture.
    report->screenshot.fill(Qt::black);
    // The record is gone before the task goes on, so nothing may be read through the caller's
    // pointer any more.
    report.reset();
    release.release();
    QVERIFY(outcome.WaitForAny());
    QCOMPARE(outcome.success, 1);
    const QByteArray details = ArchiveEntry(archiver.GetArchivePath(), "details.json");
    QCOMPARE(QJsonDocument::fromJson(details).object().value("reproductionSteps").toString(),
             QString("as requested"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(ArchiveEntry(archiver.GetArchivePath(), "screenshot.png")));
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), TestImage());
}

void TestBugReport::laterRequestOfTheSameSecondReplacesTheEarlier()
{
    // The first request is held in its log dump, so that the second would
    // otherwise write the same file at the same time, or be overwritten.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSemaphore entered;
        QSemaphore release;
        const BugReportArchiver::LogDumper dumper = [&] {
            entered.release();
            release.acquire();
            return true;
        };
        BugReportArchiver archiver(dumper);
        Outcome outcome(archiver);
        BugReport first = SampleReport();
        first.includeLogs = true;
        first.reproductionSteps = "first";
        // Logs stay off here, so the second request never enters the dumper and the single release
        // below is enough.
        BugReport second = SampleReport();
        second.reproductionSteps = "second";
        archiver.ArchiveBugReport(&first);
        // Kept because the second request may move GetArchivePath() on to another name.
        const QString firstPath = archiver.GetArchivePath();
        archiver.ArchiveBugReport(&second);
        QVERIFY(entered.tryAcquire(1, 10000));
        QTest::qWait(100);  // room for the second request to start early, were it not held back
        release.release();
        QVERIFY(outcome.WaitForAny(2));
        QCOMPARE(outcome.success, 2);
        if (archiver.GetArchivePath() != firstPath) {
            continue;  // the clock passed a second between the two requests
        }
        // Two tasks writing this file at once could leave a damaged archive, and the wrong order
        // would leave the text of the first request.
        QVERIFY(UnzipTestClean(firstPath));
        const QByteArray details = ArchiveEntry(firstPath, "details.json");
        QCOMPARE(QJsonDocument::fromJson(details).object().value("reproductionSteps").toString(),
                 QString("second"));
        return;
    }
    // Reached only when the two paths differed in every attempt, which leaves the replacement
    // untested.
    QSKIP("the two requests never fell within one second");
}

// No signal is awaited here: the archive being whole right after the block ends is the proof that
// the destructor waited.
void TestBugReport::archiverWaitsForItsArchives()
{
    QSemaphore entered;
    QSemaphore release;
    const BugReportArchiver::LogDumper dumper = [&] {
        entered.release();
        release.acquire();
        return true;
    };
    QString path;
    {
        BugReportArchiver archiver(dumper);
        // Declared after the archiver and so destroyed before it, while the task may still be
        // held; the task has to work on its own copy.
        BugReport report = SampleReport();
        report.includeLogs = true;
        archiver.ArchiveBugReport(&report);
        // Read now, because the archiver no longer exists when the file is checked.
        path = archiver.GetArchivePath();
        QVERIFY(entered.tryAcquire(1, 10000));
        // The release has to come from another thread, since this one will be blocked in the
        // destructor. The delay of 100 ms gives the destructor time to start while the dump is
        // still held.
        std::thread releaser([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release.release();
        });
        releaser.detach();
    }  // the destructor joins the archiving thread
    QVERIFY(UnzipTestClean(path));
}

// No GUI application is needed: QImage works without one, and the core application's event loop
// delivers the queued signals.
QTEST_GUILESS_MAIN(TestBugReport)
#include "tst_bugreport.moc"
