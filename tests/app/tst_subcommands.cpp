// The sub-command table: which command lines name a sub-command, which pass
// its check, and what "logzip" makes of the running instance's reply. No
// instance of the devices named here runs, so a command that passes its check
// fails to reach one (2); a refused one gives 1.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "app/DevicePaths.h"
#include "app/SingleInstanceServer.h"
#include "app/SubCommands.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NobodysFolder.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ZipReader.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using TestSupport::ReadZip;
using TestSupport::ZipEntry;

namespace {
// Bytes that deflate cannot shrink, so that the archive is as large as the logs.
QByteArray Noise(int size)
{
    // The seed is fixed, so each run and each call gives the same bytes and a failure can be
    // repeated. The bytes start uninitialized because the loop writes every one of them.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : bytes) {
        // Unsigned arithmetic wraps at 32 bits by definition. The top byte is taken because the
        // low bits of such a generator repeat after short periods, which deflate could exploit.
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    return bytes;
}

// While it lives, no file of this process may grow past the limit: a write
// beyond it fails as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ has to be ignored before the limit is set: its default action kills the process,
    // while an ignored signal lets the write fail with an error that the code under test can
    // handle. Only the soft limit is lowered; the hard one stays, so an ordinary user can raise
    // the soft limit again afterwards.
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undone in reverse: the limit goes back first, so that no write can meet the small limit with
    // the default signal action in place.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // To be checked before the command runs: without the limit the write would simply succeed and
    // the case would test nothing.
    bool IsSet() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};

// The instance of a device that answers "logzip" with folder.
class LogsInstance {
public:
    // The request is ignored, so the answer is the same whatever is asked. The folder is captured
    // by value, since the handler outlives the constructor's arguments. Nothing is served until
    // Listen() has succeeded.
    LogsInstance(const QString& name, const QString& folder) : server_(name)
    {
        server_.SetHandler([folder](const QVariantMap&) {
            return QVariant(QVariantMap{{"result", true}, {"data", folder}});
        });
    }
    bool Listen() { return server_.Listen(); }

private:
    SingleInstanceServer server_;
};

// The umask of this process while it lives.
class Umask {
public:
    // umask() sets the new mask and returns the old one in a single call, which is why the
    // initializer can do both. The mask belongs to the whole process, so files made by other
    // threads meanwhile get it too.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// The permission bits with set-user-ID, set-group-ID and sticky, without the file type. A file
// that cannot be examined gives mode_t(-1), which equals no mode the tests expect.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777
                                                                   : mode_t(-1);
}

// Two equal inode numbers for one path, taken before and after, show that the file was rewritten
// and not replaced by another one renamed over it. 0 stands for a file that cannot be examined.
ino_t InodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}
}  // namespace

// The cases call DispatchCommand in this process. Where an answer is needed, a
// SingleInstanceServer in the same process plays the running device under a name that holds the
// process id, so that parallel test runs do not meet. Files live under dir_, mostly in a log
// folder of each test's own.
class TestSubCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir().mkpath(dir_.path() + "/rel"));
        // The relative paths in the dispatch rows resolve against the current folder: "rel" exists
        // below it and "nope" does not.
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    // A dispatched "stop" leaves its device name in this global, so it is cleared after each row
    // to keep one case from reaching the next.
    void cleanup() { g_ovmName.clear(); }

    void dispatch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("result");
        const QString p = "emulator";
        // Names of this run only: no instance serves them.
        const QString name = QStringLiteral("SubCmd%1").arg(QCoreApplication::applicationPid());
        // Padding with 'n' gives names of exactly 60 and 61 characters, the last length accepted
        // and the first one refused. The unpadded name is short enough that nothing has to be cut.
        const QString name60 = name.leftJustified(60, 'n');
        const QString name61 = name.leftJustified(61, 'n');
        const QString folder = dir_.path() + "/";
        // The limit counts the whole path, not the file name: with a folder part of 20 characters,
        // 180 times 'z' makes 200.
        const QString path200 = folder + QString(200 - folder.size(), 'z');
        const QString path201 = folder + QString(201 - folder.size(), 'z');

        QTest::newRow("program only") << QStringList{p} << int(kNoCommand);
        QTest::newRow("launch options") << QStringList{p, "-ovm", name} << int(kNoCommand);
        // Sub-command names are matched by case, so "Stop" is no sub-command at all and is not
        // reported as a bad one.
        QTest::newRow("capital Stop") << QStringList{p, "Stop", name} << int(kNoCommand);
        QTest::newRow("exit") << QStringList{p, "exit"} << int(kCommandDone);
        QTest::newRow("exit and more") << QStringList{p, "exit", "now"} << int(kCommandCheckFailed);

        // This pair shows the difference between the two failures: 60 characters pass the check
        // and fail for want of an instance, 61 are refused before one is looked for.
        QTest::newRow("stop 60") << QStringList{p, "stop", name60} << int(kCommandFailed);
        QTest::newRow("stop 61") << QStringList{p, "stop", name61} << int(kCommandCheckFailed);
        QTest::newRow("stop no name") << QStringList{p, "stop"} << int(kCommandCheckFailed);
        QTest::newRow("stop two names")
            << QStringList{p, "stop", name, name} << int(kCommandCheckFailed);
        // A device name must be a single plain folder name: the parent folder and both kinds of
        // separator are refused.
        QTest::newRow("stop parent") << QStringList{p, "stop", ".."} << int(kCommandCheckFailed);
        QTest::newRow("stop path") << QStringList{p, "stop", "a/b"} << int(kCommandCheckFailed);
        QTest::newRow("stop windows path")
            << QStringList{p, "stop", "a\\b"} << int(kCommandCheckFailed);

        const QString zip = folder + "logs.zip";
        QTest::newRow("logzip --name")
            << QStringList{p, "logzip", "--name", name, zip} << int(kCommandFailed);
        QTest::newRow("logzip -n")
            << QStringList{p, "logzip", "-n", name, zip} << int(kCommandFailed);
        // The option is matched by case as well, in its short and its long form.
        QTest::newRow("logzip -N")
            << QStringList{p, "logzip", "-N", name, zip} << int(kCommandCheckFailed);
        QTest::newRow("logzip --Name")
            << QStringList{p, "logzip", "--Name", name, zip} << int(kCommandCheckFailed);
        QTest::newRow("logzip name 60")
            << QStringList{p, "logzip", "-n", name60, zip} << int(kCommandFailed);
        QTest::newRow("logzip name 61")
            << QStringList{p, "logzip", "-n", name61, zip} << int(kCommandCheckFailed);
        QTest::newRow("logzip path 200")
            << QStringList{p, "logzip", "-n", name, path200} << int(kCommandFailed);
        QTest::newRow("logzip path 201")
            << QStringList{p, "logzip", "-n", name, path201} << int(kCommandCheckFailed);
        // The folder of the archive must exist already; the command does not create it.
        QTest::newRow("logzip missing folder")
            << QStringList{p, "logzip", "-n", name, folder + "missing/logs.zip"}
            << int(kCommandCheckFailed);
        QTest::newRow("logzip relative")
            << QStringList{p, "logzip", "-n", name, "rel/logs.zip"} << int(kCommandFailed);
        QTest::newRow("logzip relative missing")
            << QStringList{p, "logzip", "-n", name, "nope/logs.zip"} << int(kCommandCheckFailed);
        QTest::newRow("logzip backslashes")
            << QStringList{p, "logzip", "-n", name, "rel\\logs.zip"} << int(kCommandFailed);
        QTest::newRow("logzip no path")
            << QStringList{p, "logzip", "-n", name} << int(kCommandCheckFailed);
    }

    void dispatch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, result);
        QCOMPARE(DispatchCommand(arguments), result);
    }

    // "stop" makes its device the current one, so its log lines go there.
    void stopSetsTheDevice()
    {
        const QString name = QStringLiteral("SubCmdStop%1").arg(QCoreApplication::applicationPid());
        // The result is left unchecked on purpose: no instance answers, yet the device must have
        // been set before that failure.
        DispatchCommand({"emulator", "stop", name});
        QCOMPARE(g_ovmName, name);
    }

    void logzipReply_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("entries");
        const QString logs = dir_.path() + "/logs";
        // The expected names are in archive order, the reverse of the order in which logzipReply
        // creates the files, so an archive in creation order would not pass.
        QTest::newRow("the device's logs")
            << QVariant(QVariantMap{{"result", true}, {"data", logs}}) << int(kCommandDone)
            << QStringList{"Emulator.log", "Emulator.log.0", "system.log", "qemu.log"};
        // "rel" is an empty folder: a good reply with nothing to pack is still a failure.
        QTest::newRow("folder without logs")
            << QVariant(QVariantMap{{"result", true}, {"data", dir_.path() + "/rel"}})
            << int(kCommandFailed) << QStringList();
        QTest::newRow("result false") << QVariant(QVariantMap{{"result", false}, {"data", logs}})
                                      << int(kCommandFailed) << QStringList();
        // QVariant would convert the string "true" to a true bool, so this row shows that the type
        // of the value is checked and not just its conversion.
        QTest::newRow("result not a bool")
            << QVariant(QVariantMap{{"result", "true"}, {"data", logs}}) << int(kCommandFailed)
            << QStringList();
        QTest::newRow("no data") << QVariant(QVariantMap{{"result", true}}) << int(kCommandFailed)
                                 << QStringList();
        QTest::newRow("not a map")
            << QVariant(QStringLiteral("yes")) << int(kCommandFailed) << QStringList();
    }

    // An instance answers as told; only a good reply makes an archive, with
    // the log files in their order.
    void logzipReply()
    {
        QFETCH(QVariant, reply);
        QFETCH(int, result);
        QFETCH(QStringList, entries);
        const QString logs = dir_.path() + "/logs";
        QVERIFY(QDir().mkpath(logs));
        for (const QString name : {"qemu.log", "system.log", "Emulator.log.0", "Emulator.log"}) {
            QFile file(logs + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(name.toUtf8() + " content\n");
        }
        const QString name = QStringLiteral("SubCmdZip%1").arg(QCoreApplication::applicationPid());
        SingleInstanceServer server(name);
        QVariantMap request;
        // Keeps the request for the check below, which shows that the command really reached this
        // instance and did not fail earlier with the same result.
        server.SetHandler([&](const QVariantMap& message) {
            request = message;
            return reply;
        });
        QVERIFY(server.Listen());
        const QString zip = dir_.path() + "/out.zip";
        // An archive left by an earlier row would otherwise pass for one made by this row.
        QFile::remove(zip);

        QCOMPARE(DispatchCommand({"emulator", "logzip", "-n", name, zip}), result);
        QCOMPARE(request.value("type").toInt(), 1);
        // Rows that expect no entries are the failing ones. A file at the target is tolerated only
        // if no entry can be read from it.
        if (entries.isEmpty()) {
            if (QFile::exists(zip)) {
                QCOMPARE(ReadZip(zip).size(), 0);
            }
            return;
        }
        bool ok = false;
        const QList<ZipEntry> archive = ReadZip(zip, &ok);
        QVERIFY(ok);
        // An ordinary file for others to read, not one private to the writer.
        QVERIFY(QFileInfo(zip).permissions().testFlag(QFile::ReadOther));
        QStringList names;
        for (const ZipEntry& entry : archive) {
            names << entry.name;
            // Each log holds its own name, so an entry stored under another file's name would show
            // here.
            QCOMPARE(entry.content, entry.name.toUtf8() + " content\n");
        }
        QCOMPARE(names, entries);
    }

    void logzipArchiveThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("logBytes");
        // Every log fits the writer's buffers: the failure shows on closing.
        QTest::newRow("device refusing every byte, small logs") << "/dev/full" << 100;
        // Two logs of 300000 bytes that do not shrink: the writer has to write long before it
        // closes the archive, so the failure comes in the middle of the work.
        QTest::newRow("device refusing every byte, large logs") << "/dev/full" << 300000;
        QTest::newRow("new file on a full disk") << "new" << 300000;
        QTest::newRow("existing file on a full disk") << "existing" << 300000;
    }

    // The archive cannot be written: the command says so in the log, fails,
    // and leaves no broken archive of its own making behind.
    void logzipArchiveThatCannotBeWritten()
    {
        QFETCH(QString, target);
        QFETCH(int, logBytes);
        // Without this device node the path would name an ordinary new file, and the row would
        // test something else.
        if (target == "/dev/full" && !QFileInfo::exists(target)) {
            QSKIP("no /dev/full on this host");
        }
        const QString logs = dir_.path() + "/full-logs";
        QVERIFY(QDir().mkpath(logs));
        for (const QString name : {"Emulator.log", "qemu.log"}) {
            QFile file(logs + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(Noise(logBytes)), qint64(logBytes));
        }
        QString zip = target;
        if (target != "/dev/full") {
            zip = dir_.path() + "/full.zip";
            QFile::remove(zip);
            // The "existing" row starts with a file that is no archive, whose bytes must survive
            // the failed command.
            if (target == "existing") {
                QFile file(zip);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("the user's file");
            }
        }
        const QString name = QStringLiteral("SubCmdFull%1").arg(QCoreApplication::applicationPid());
        LogsInstance instance(name, logs);
        QVERIFY(instance.Listen());

        int result = -1;
        TestSupport::LogCapture log;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (target != "/dev/full") {
                // 65536 bytes is less than the first log alone, which takes about 300000 in the
                // archive. The logs were written before the limit, so they are complete, and the
                // block ends the limit before the checks run.
                limit = std::make_unique<FileSizeLimit>(64 * 1024);
                QVERIFY(limit->IsSet());
            }
            result = DispatchCommand({"emulator", "logzip", "-n", name, zip});
        }
        QCOMPARE(result, int(kCommandFailed));
        QVERIFY2(log.Count(QtWarningMsg, "Cannot write the log archive \"" + zip + "\"") == 1,
                 qPrintable(log.Dump()));
        // The target is a device node here: clearing up after the failure must not delete it.
        if (target == "/dev/full") {
            QVERIFY(QFileInfo::exists(target));
        } else {
            QCOMPARE(QFileInfo::exists(zip), target == "existing");
            if (target == "existing") {
                QFile file(zip);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), QByteArray("the user's file"));
            }
            // Nothing half-written is left beside the target either.
            QCOMPARE(QDir(dir_.path()).entryList({".full.zip*"}, QDir::Files | QDir::Hidden),
                     QStringList());
        }
    }

    void logzipArchiveMode_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("earlier");  // the mode of an earlier archive; -1: none
        QTest::addColumn<int>("expected");
        // New files start from 0666 less the bits of the umask: 077 leaves 0600, 027 leaves 0640
        // and 022 leaves 0644.
        QTest::newRow("new under umask 077") << 0077 << -1 << 0600;
        QTest::newRow("new under umask 027") << 0027 << -1 << 0640;
        QTest::newRow("new under umask 022") << 0022 << -1 << 0644;
        // In both replacing rows the umask alone would give another mode, 0600 here and 0644 in
        // the next, so the expected value can only come from the earlier file.
        QTest::newRow("replaced 0640 under umask 077") << 0077 << 0640 << 0640;
        QTest::newRow("replaced 0600 under umask 022") << 0022 << 0600 << 0600;
    }

    // A new archive is made as any new file is; one that replaces an earlier
    // archive keeps that one's mode.
    void logzipArchiveMode()
    {
        QFETCH(int, umask);
        QFETCH(int, earlier);
        QFETCH(int, expected);
        const QString logs = dir_.path() + "/mode-logs";
        QVERIFY(TestSupport::WriteFile(logs + "/Emulator.log", "the front end's log\n"));
        const QString zip = dir_.path() + "/mode.zip";
        QFile::remove(zip);
        if (earlier >= 0) {
            QVERIFY(TestSupport::WriteFile(zip, "earlier archive"));
            // Set explicitly, because the mode a freshly written file gets depends on the umask
            // the test was started with.
            QCOMPARE(::chmod(QFile::encodeName(zip).constData(), mode_t(earlier)), 0);
        }
        const QString name = QStringLiteral("SubCmdMode%1").arg(QCoreApplication::applicationPid());
        LogsInstance instance(name, logs);
        QVERIFY(instance.Listen());
        {
            // The braces matter: with parentheses the line would declare a function with a
            // parameter named umask, and no mask would be set. The inner block limits the mask to
            // the command.
            Umask mask{mode_t(umask)};
            QCOMPARE(DispatchCommand({"emulator", "logzip", "-n", name, zip}), int(kCommandDone));
        }
        // Only Emulator.log exists in this folder: logs that are absent are left out without
        // failing the command.
        QCOMPARE(ReadZip(zip).size(), 1);
        QCOMPARE(int(ModeOf(zip)), expected);
    }

    // The user may write the archive but not its folder, so nothing can be
    // made beside it: it is written where it is.
    void logzipWritesInPlaceInAFolderItMayNotWrite()
    {
        // Open to whoever the command runs as.
        const std::unique_ptr<QTemporaryDir> reachable = TestSupport::FolderNobodyCanReach();
        QVERIFY2(reachable, "no folder that another user can reach");
        const QTemporaryDir& base = *reachable;
        // Mode 0755: others may list and enter the folder but not create or remove anything in it.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther;
        QVERIFY(QFile::setPermissions(base.path(), open));
        QVERIFY(TestSupport::WriteFile(base.path() + "/logs/Emulator.log", "the log\n"));
        QVERIFY(QFile::setPermissions(base.path() + "/logs", open));
        const QString folder = base.path() + "/readonly";
        const QString zip = folder + "/logs.zip";
        QVERIFY(TestSupport::WriteFile(zip, "earlier archive"));
        QVERIFY(QDir().mkdir(base.path() + "/tmp"));
        // Root writes any folder: the command runs as nobody then, for whom
        // the archive is writable and its folder is not.
        const bool asRoot = ::geteuid() == 0;
        // As root, the archive and the temporary folder are handed over while the folder around
        // the archive stays root's, which makes it read-only for nobody.
        if (asRoot && !(TestSupport::AsNobody::GiveToNobody(zip) &&
                        TestSupport::AsNobody::GiveToNobody(base.path() + "/tmp"))) {
            QSKIP("this process may not give files to another user");
        }
        // An ordinary user owns the folder, so the owner's own write bit has to go to get the same
        // effect.
        QVERIFY(QFile::setPermissions(folder, asRoot ? open : open & ~QFile::WriteOwner));
        const ino_t inode = InodeOf(zip);
        const QByteArray tmp = qgetenv("TMPDIR");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // The command may run as another user, so temporary files are pointed to a folder that
        // user can write. The runtime folder is private to the user who started the test and would
        // be out of reach.
        qputenv("TMPDIR", QFile::encodeName(base.path() + "/tmp"));
        qunsetenv("XDG_RUNTIME_DIR");
        int result = -1;
        {
            // Declared before the instance, so the instance is destroyed first, while the process
            // is still nobody. Server and command thus run as the same user, and the old user is
            // back when the block ends.
            std::unique_ptr<TestSupport::AsNobody> nobody;
            if (asRoot) {
                nobody = std::make_unique<TestSupport::AsNobody>();
                QVERIFY(nobody->IsActive());
            }
            const QString name =
                QStringLiteral("SubCmdInPlace%1").arg(QCoreApplication::applicationPid());
            LogsInstance instance(name, base.path() + "/logs");
            QVERIFY(instance.Listen());
            result = DispatchCommand({"emulator", "logzip", "-n", name, zip});
        }
        qputenv("TMPDIR", tmp);
        if (!runtime.isEmpty()) {
            qputenv("XDG_RUNTIME_DIR", runtime);
        }
        // The folder gets its write bit back so that the temporary folder can be deleted with its
        // contents. The result is compared only after this, because a failed QCOMPARE returns at
        // once and would skip the restoring.
        QVERIFY(QFile::setPermissions(folder, open));
        QCOMPARE(result, int(kCommandDone));
        bool ok = false;
        const QList<ZipEntry> entries = ReadZip(zip, &ok);
        QVERIFY(ok);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).content, QByteArray("the log\n"));
        // The same inode as before: the earlier file itself was rewritten.
        QCOMPARE(InodeOf(zip), inode);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"logs.zip"}));
    }

    // An archive of an earlier run on a disk that has filled up since: the new
    // one cannot be finished, and the earlier one stays byte for byte.
    void logzipKeepsTheEarlierArchiveOnAFullDisk()
    {
        TestSupport::FullDisk disk;
        if (!disk.IsMounted()) {
            QSKIP("mounting a small tmpfs needs root");
        }
        const QString logs = dir_.path() + "/earlier-logs";
        QVERIFY(QDir().mkpath(logs));
        QFile log(logs + "/Emulator.log");
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(log.write(Noise(20000)), qint64(20000));
        // Closing flushes what QFile still buffers, so the command reads all 20000 bytes.
        log.close();
        const QString name = QStringLiteral("SubCmdDisk%1").arg(QCoreApplication::applicationPid());
        LogsInstance instance(name, logs);
        QVERIFY(instance.Listen());
        const QString zip = disk.Path() + "/logs.zip";
        // The first run has room and makes the archive that the second one must not harm. Its
        // bytes are read into memory, as the comparison must not depend on the file on the disk.
        QCOMPARE(DispatchCommand({"emulator", "logzip", "-n", name, zip}), int(kCommandDone));
        QFile earlier(zip);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const QByteArray bytes = earlier.readAll();
        earlier.close();
        QCOMPARE(ReadZip(zip).size(), 1);

        QVERIFY(disk.Fill());
        QCOMPARE(DispatchCommand({"emulator", "logzip", "-n", name, zip}), int(kCommandFailed));
        // The file was closed above, so this opens whatever is at the path now; a handle kept open
        // would still show the old bytes after a replacement.
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), bytes);
        // ".filler" is the file that takes up the space. Anything further in the list would be a
        // part of the unfinished archive.
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({".filler", "logs.zip"}));
    }

    // A log file that is there but cannot be read fails the command, though
    // the others made it into the archive; an earlier archive stays.
    void logzipFailsWhenAnEntryFails()
    {
        const QString logs = dir_.path() + "/broken-logs";
        QVERIFY(QDir().mkpath(logs + "/system.log"));  // a folder: found, not readable
        QFile log(logs + "/Emulator.log");
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.write("the front end's log\n");
        log.close();
        const QString zip = dir_.path() + "/broken.zip";
        QVERIFY(TestSupport::WriteFile(zip, "earlier archive"));
        const QString name =
            QStringLiteral("SubCmdEntry%1").arg(QCoreApplication::applicationPid());
        LogsInstance instance(name, logs);
        QVERIFY(instance.Listen());
        TestSupport::LogCapture capture;
        QCOMPARE(DispatchCommand({"emulator", "logzip", "-n", name, zip}), int(kCommandFailed));
        // Exactly one message: the readable Emulator.log causes none, and logs that do not exist
        // are not reported.
        QCOMPARE(capture.Count("Failed to add log file to archive:"), 1);
        QFile file(zip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier archive"));
    }

private:
    // Made with the test object and removed with it, so it is shared by all the cases and rows. A
    // test that needs a clean target removes or rewrites its own file first.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestSubCommands)
#include "tst_subcommands.moc"
