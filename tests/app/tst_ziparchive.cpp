// The zip writer and the log archive: entries in order with their content and
// dates, a clean "unzip -t", missing files, archives that cannot be created or
// finished, and the collection of the device's log files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>

#include <memory>

#include "app/DevicePaths.h"
#include "app/LogArchive.h"
#include "app/Minizip.h"
#include "tests/support/ZipReader.h"

using TestSupport::EntryNames;
using TestSupport::ReadZip;
using TestSupport::UnzipTestClean;
using TestSupport::ZipEntry;

namespace {
// Makes repeatable lower-case text in which each letter depends on its position: index 0 gives
// 'a', index 1 gives 'h', and index 97 gives (679 + 1) % 26 = 4, an 'e'. The i / 97 term shifts
// the 26-letter cycle, so the text repeats only after 97 * 26 = 2522 bytes and misplaced blocks
// are likely to show. The array starts uninitialized because the loop fills every byte; size 0
// gives an empty array.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char('a' + (i * 7 + i / 97) % 26);
    }
    return bytes;
}

// Replaces any earlier content, since WriteOnly truncates. A short write or an error (-1) differs
// from the size and returns false. The file closes on return, so callers can read it straight
// away.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
}  // namespace

// Writes archives into a temporary folder and reads them back with separate helpers, so the writer
// is not checked against itself. Most tests keep the Minizip in an inner block: leaving it
// destroys the object, which finishes the archive, and reading must wait until then.
class TestZipArchive : public QObject {
    Q_OBJECT

private slots:
    void init();

    void entriesKeepOrderContentAndDates();
    void fileSizes_data();
    void fileSizes();
    void invalidTimeMeansNow();
    void missingOrUnreadableFileAddsNothing();
    void existingFileIsReplaced();
    void uncreatableArchive_data();
    void uncreatableArchive();
    void closeReportsAWriteFailure();

    void logFiles_data();
    void logFiles();
    void logFilesOfTheCurrentDevice();
    void logFileThatCannotBeRead();
    void logFileGoneOrFailing_data();
    void logFileGoneOrFailing();

private:
    // Replaced before each test and each data row, so fixed names such as "out.zip" never meet
    // files of an earlier run.
    std::unique_ptr<QTemporaryDir> dir_;
    QString Path(const QString& name) const { return dir_->filePath(name); }
};

// Qt Test calls this before every test function and every data row. Assigning the new folder
// destroys the previous one, which removes its files from disk. If the check fails, the test
// itself is not run.
void TestZipArchive::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestZipArchive::entriesKeepOrderContentAndDates()
{
    const QByteArray log = Pattern(20000);
    QVERIFY(WriteFile(Path("first.log"), log));
    // Read after the file is written, because writing changes this time. It is the metadata change
    // time, not the modification time, that the entry's date is compared with.
    const QDateTime fileTime = QFileInfo(Path("first.log")).metadataChangeTime();
    const QString archive = Path("out.zip");
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        QVERIFY(zip->AddFile(Path("first.log"), "first.log"));
        QVERIFY(zip->AddData("{\"a\": 1}\n", "details.json"));
        // The same source goes in twice under another name, showing that the entry name comes from
        // the second argument and that an entry in between does not disturb the order.
        QVERIFY(zip->AddFile(Path("first.log"), "again.log"));
        QVERIFY(zip->Close());
        QVERIFY(!zip->Close());  // finished once only
    }
    QString report;
    QVERIFY2(UnzipTestClean(archive, &report), qPrintable(report));
    bool ok = false;
    const QList<ZipEntry> entries = ReadZip(archive, &ok);
    QVERIFY(ok);
    QCOMPARE(EntryNames(entries), QStringList({"first.log", "details.json", "again.log"}));
    QCOMPARE(entries[0].content, log);
    QCOMPARE(entries[1].content, QByteArray("{\"a\": 1}\n"));
    QCOMPARE(entries[0].method, 8);  // deflate
    QVERIFY(entries[0].content.size() > 0);
    // DOS times keep even seconds only.
    QVERIFY2(qAbs(entries[0].time.secsTo(fileTime)) <= 2,
             qPrintable(entries[0].time.toString(Qt::ISODate) + " vs " +
                        fileTime.toString(Qt::ISODate)));
}

// The sizes sit on the borders of the copy loop: no data at all, exact multiples of the chunk,
// where no partial chunk follows, and one byte more, which leaves a last chunk of a single byte.
// The large row is 3145745 bytes.
void TestZipArchive::fileSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("one chunk") << Minizip::kChunkBytes;
    QTest::newRow("two chunks") << 2 * Minizip::kChunkBytes;
    QTest::newRow("two chunks and a byte") << 2 * Minizip::kChunkBytes + 1;
    QTest::newRow("large") << 3 * 1024 * 1024 + 17;
}

void TestZipArchive::fileSizes()
{
    QFETCH(int, size);
    const QByteArray content = Pattern(size);
    QVERIFY(WriteFile(Path("in.bin"), content));
    const QString archive = Path("sizes.zip");
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        QVERIFY(zip->AddFile(Path("in.bin"), "in.bin"));
    }  // destruction finishes the archive
    QVERIFY(UnzipTestClean(archive));
    bool ok = false;
    const QList<ZipEntry> entries = ReadZip(archive, &ok);
    QVERIFY(ok);
    // A failed QCOMPARE leaves the function, so entries[0] below is reached only when the entry
    // exists.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].content.size(), size);
    // The sizes were compared first, which prints both numbers on a mismatch; this check only says
    // whether the bytes are equal.
    QVERIFY(entries[0].content == content);
}

void TestZipArchive::invalidTimeMeansNow()
{
    const QString archive = Path("time.zip");
    // Taken before the archive is made, as the reference for both entries that should carry the
    // current time.
    const QDateTime before = QDateTime::currentDateTime();
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        // A default QDateTime is invalid. Nothing is written to this entry, and opening the next
        // one must still leave it in the archive as an empty entry.
        QVERIFY(zip->OpenNewFile("undated.txt", QDateTime()));
        // The seconds are even, so the two-second steps of DOS times hold this date exactly and it
        // can be compared without a tolerance.
        QVERIFY(zip->OpenNewFile("old.txt", QDateTime(QDate(2001, 12, 31), QTime(23, 58, 30))));
        QVERIFY(zip->AddData("x", "now.txt"));
    }
    const QList<ZipEntry> entries = ReadZip(archive);
    QCOMPARE(EntryNames(entries), QStringList({"undated.txt", "old.txt", "now.txt"}));
    // Three seconds allow for the two-second rounding and a little running time.
    QVERIFY(qAbs(entries[0].time.secsTo(before)) <= 3);
    QCOMPARE(entries[1].time, QDateTime(QDate(2001, 12, 31), QTime(23, 58, 30)));
    QVERIFY(qAbs(entries[2].time.secsTo(before)) <= 3);
}

// A refused file must leave no trace: had its entry been opened before the source was found
// unreadable, the name would be listed. The good file comes last to show that the archive still
// accepts entries after two refusals.
void TestZipArchive::missingOrUnreadableFileAddsNothing()
{
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    QVERIFY(WriteFile(Path("good.log"), "good"));
    const QString archive = Path("missing.zip");
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        QVERIFY(!zip->AddFile(Path("absent.log"), "absent.log"));
        QVERIFY(!zip->AddFile(Path("folder"), "folder"));
        QVERIFY(zip->AddFile(Path("good.log"), "good.log"));
    }
    QVERIFY(UnzipTestClean(archive));
    QCOMPARE(EntryNames(ReadZip(archive)), QStringList({"good.log"}));
}

// Creating over an existing archive starts afresh instead of appending, otherwise old.bin would
// still be listed.
void TestZipArchive::existingFileIsReplaced()
{
    const QString archive = Path("replace.zip");
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        QVERIFY(zip->AddData(Pattern(100000), "old.bin"));
    }
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        QVERIFY(zip->AddData("new", "new.txt"));
    }
    QVERIFY(UnzipTestClean(archive));
    QCOMPARE(EntryNames(ReadZip(archive)), QStringList({"new.txt"}));
    // The names come from the archive's directory and would not reveal old bytes left in the file,
    // so the size is limited as well.
    QVERIFY(QFileInfo(archive).size() < 1000);
}

void TestZipArchive::uncreatableArchive_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << "no/such/folder/out.zip";
    QTest::newRow("path is a folder") << "taken";
    QTest::newRow("empty name") << "";
}

void TestZipArchive::uncreatableArchive()
{
    QFETCH(QString, relative);
    QVERIFY(QDir(dir_->path()).mkdir("taken"));
    // Path("") would not be an empty path but one inside the temporary folder, so the empty row
    // passes a null string directly.
    const QString path = relative.isEmpty() ? QString() : Path(relative);
    QVERIFY(!Minizip::Create(path));
    // The failed attempt must not have removed or replaced the folder standing at that path.
    QVERIFY(QFileInfo(Path("taken")).isDir());
}

void TestZipArchive::closeReportsAWriteFailure()
{
    // A device that accepts the file but refuses every byte: the archive's
    // central directory cannot be written.
    if (!QFileInfo::exists("/dev/full")) {
        QSKIP("no /dev/full on this host");
    }
    std::unique_ptr<Minizip> zip = Minizip::Create("/dev/full");
    QVERIFY(zip);
    // The result is ignored on purpose: with buffering, the refused write may show here or only
    // later. Close() has to report it in either case.
    zip->AddData(Pattern(200000), "big.bin");
    QVERIFY(!zip->Close());
}

// The expected names follow a fixed order, not the order in which the files were written. The
// result is false when no log was added, which is not counted as a failure.
void TestZipArchive::logFiles_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");
    QTest::newRow("current log and engine log")
        << QStringList({"qemu.log", "Emulator.log"}) << QStringList({"Emulator.log", "qemu.log"})
        << true;
    QTest::newRow("all four, list order")
        << QStringList({"system.log", "qemu.log", "Emulator.log.0", "Emulator.log"})
        << QStringList({"Emulator.log", "Emulator.log.0", "system.log", "qemu.log"}) << true;
    QTest::newRow("only the guest log")
        << QStringList({"system.log"}) << QStringList({"system.log"}) << true;
    QTest::newRow("none") << QStringList() << QStringList() << false;
    // On a case-sensitive file system "emulator.log" is a different file from "Emulator.log" and
    // is not collected.
    QTest::newRow("other files only")
        << QStringList({"config.ini", "emulator.log"}) << QStringList() << false;
}

void TestZipArchive::logFiles()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);
    QVERIFY(QDir(dir_->path()).mkdir("device"));
    for (const QString& name : present) {
        QVERIFY(WriteFile(Path("device/" + name), name.toUtf8() + " content"));
    }
    const QString archive = Path("logs.zip");
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        // Starting from -1 shows that the call sets the counter itself, even when nothing fails or
        // no log is found.
        int failures = -1;
        QCOMPARE(AddLogFilesToZip(zip, Path("device"), &failures), result);
        QCOMPARE(failures, 0);
    }
    bool ok = false;
    const QList<ZipEntry> entries = ReadZip(archive, &ok);
    QVERIFY(ok);  // also when it holds no entry
    QCOMPARE(EntryNames(entries), expected);
    for (const ZipEntry& entry : entries) {
        // Each file holds its own name, so a log stored under another log's name is caught.
        QCOMPARE(entry.content, entry.name.toUtf8() + " content");
    }
}

void TestZipArchive::logFilesOfTheCurrentDevice()
{
    // These globals outlive the test, so their values are kept here and put back before the result
    // is checked.
    const QString savedName = g_ovmName;
    const QString savedHome = g_ovmHomeOverride;
    g_ovmHomeOverride = dir_->path();
    g_ovmName = QStringLiteral("Dev7");
    QVERIFY(QDir(dir_->path()).mkdir("Dev7"));
    QVERIFY(WriteFile(Path("Dev7/Emulator.log"), "device log"));
    const QString archive = Path("current.zip");
    bool added = false;
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        // An empty folder argument selects the current device, here the home override plus the
        // name: Dev7 in the temporary folder. No QVERIFY is used at this point because a failure
        // would return before the globals are restored; the null check keeps a failed Create()
        // from being used.
        added = zip && AddLogFilesToZip(zip, QString());
    }
    g_ovmName = savedName;
    g_ovmHomeOverride = savedHome;
    QVERIFY(added);
    const QList<ZipEntry> entries = ReadZip(archive);
    QCOMPARE(EntryNames(entries), QStringList({"Emulator.log"}));
    QCOMPARE(entries[0].content, QByteArray("device log"));
}

// One unreadable log is counted and warned about, but the others are still added, and the call
// returns true because qemu.log got in.
void TestZipArchive::logFileThatCannotBeRead()
{
    QVERIFY(QDir(dir_->path()).mkpath("device/Emulator.log"));  // a folder, not a file
    QVERIFY(WriteFile(Path("device/qemu.log"), "engine"));
    const QString archive = Path("partial.zip");
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        int failures = 0;
        // Matched by pattern because the message contains the temporary path, which differs from
        // run to run.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Failed to add log file to archive:.*Emulator"));
        QVERIFY(AddLogFilesToZip(zip, Path("device"), &failures));
        QCOMPARE(failures, 1);
    }
    QVERIFY(UnzipTestClean(archive));
    QCOMPARE(EntryNames(ReadZip(archive)), QStringList({"qemu.log"}));
}

// The last column is the start of the expected log message, and an empty one means that none is
// announced. The enum values are stored as int, so the test casts its results the same way.
void TestZipArchive::logFileGoneOrFailing_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logged");
    QTest::newRow("still there") << "file" << int(LogFileResult::Added) << QString();
    // Found, then rotated away before its turn: the archive goes on without it.
    QTest::newRow("gone since found")
        << "gone" << int(LogFileResult::Gone) << "Log file gone before it was archived, skipped:";
    QTest::newRow("a folder now") << "folder" << int(LogFileResult::Failed)
                                  << "Failed to add log file to archive:";
    QTest::newRow("unreadable") << "unreadable" << int(LogFileResult::Failed)
                                << "Failed to add log file to archive:";
}

void TestZipArchive::logFileGoneOrFailing()
{
    QFETCH(QString, state);
    QFETCH(int, result);
    QFETCH(QString, logged);
    const QString path = Path("Emulator.log");
    if (state == "folder") {
        QVERIFY(QDir(dir_->path()).mkdir("Emulator.log"));
    } else {
        QVERIFY(WriteFile(path, "device log"));
    }
    if (state == "gone") {
        // Written and then removed, so the path passed on names a file that no longer exists.
        QVERIFY(QFile::remove(path));
    } else if (state == "unreadable") {
        // Leaves write permission only. Some users, such as root, can read the file regardless;
        // the probe detects that and skips the row, since the failure could not occur.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly)) {
            QSKIP("this user reads files whatever their permissions");
        }
    }
    QVERIFY(WriteFile(Path("qemu.log"), "engine"));
    const QString archive = Path("turns.zip");
    {
        std::unique_ptr<Minizip> zip = Minizip::Create(archive);
        QVERIFY(zip);
        if (!logged.isEmpty()) {
            // A vanished log is reported as information, a failed one as a warning. The whole text
            // has to match, including the quotes around the path.
            QTest::ignoreMessage(result == int(LogFileResult::Gone) ? QtInfoMsg : QtWarningMsg,
                                 qPrintable(logged + " \"" + path + "\""));
        }
        QCOMPARE(int(AddLogFileToZip(*zip, path, "Emulator.log")), result);
        // The archive takes the next file and finishes whole either way.
        QCOMPARE(int(AddLogFileToZip(*zip, Path("qemu.log"), "qemu.log")),
                 int(LogFileResult::Added));
        // Closed explicitly, so that the result can be checked; destruction would finish the
        // archive without reporting one.
        QVERIFY(zip->Close());
    }
    QVERIFY(UnzipTestClean(archive));
    const QStringList expected = result == int(LogFileResult::Added)
                                     ? QStringList({"Emulator.log", "qemu.log"})
                                     : QStringList({"qemu.log"});
    QCOMPARE(EntryNames(ReadZip(archive)), expected);
}

// Generates a main() with a QCoreApplication, so no display is needed. The moc file included after
// it is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_ziparchive.moc"
