// Device paths: where the home, the device folder, the SDK and the run file
// resolve to, and that cleaning a broken device folder removes only our files.
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "app/DevicePaths.h"

namespace {
// Creates the missing parent folders, then the file, and replaces the content of a file that is
// already there. QVERIFY returns only from the function it stands in, so on a failure Touch ends
// early, the test is marked as failed and the caller carries on.
void Touch(const QString& path, const QByteArray& content = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
}  // namespace

// The functions under test read process-wide state: the device name, the home override and two
// environment variables. init clears all of it before every row, so tests set what they need and
// do not tidy up afterwards.
class TestDevicePaths : public QObject {
    Q_OBJECT

private slots:
    // Moves the standard locations to separate test folders. Some tests below delete folders
    // recursively there, and without this they would work on the user's real data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        tmp_.reset(new QTemporaryDir);
        QVERIFY(tmp_->isValid());
        g_ovmName.clear();
        g_ovmHomeOverride.clear();
        // SetOvmHome also writes this variable, so a home set by one test would otherwise reach
        // the next, as would one set in the shell.
        qunsetenv("OrvaneOS_OVM_HOME");
        qunsetenv("LOCALAPPDATA");
    }

    void defaultHomeIsNeitherCreatedNorTested()
    {
        const QString expected =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            "/Marlek/OrvaneOSEmulator/deployed";
        // This folder lies outside tmp_ and may be left from an earlier run, which would hide
        // whether GetOvmHome creates it.
        QDir(expected).removeRecursively();
        QCOMPARE(GetOvmHome(), expected);
        QVERIFY(!QFileInfo::exists(expected));
    }

    void environmentHomeIsCleanedAndCreated()
    {
        // The folder a does not exist, so the ".." has to be resolved in the text of the path:
        // /a/../b/home/ becomes /b/home.
        const QString raw = tmp_->path() + "/a/../b/home/";
        qputenv("OrvaneOS_OVM_HOME", raw.toLocal8Bit());
        // The temporary folder can itself lie behind a link, so the expected path starts from its
        // canonical form.
        QCOMPARE(GetOvmHome(), QDir(tmp_->path()).canonicalPath() + "/b/home");
        QVERIFY(QFileInfo(tmp_->path() + "/b/home").isDir());
    }

    void overrideWinsOverEnvironment()
    {
        qputenv("OrvaneOS_OVM_HOME", (tmp_->path() + "/env").toLocal8Bit());
        QDir().mkpath(tmp_->path() + "/given");
        SetOvmHome(tmp_->path() + "/given/./");
        QCOMPARE(GetOvmHome(), QDir(tmp_->path()).canonicalPath() + "/given");
        // SetOvmHome replaces the variable as well, so both sources agree afterwards. The text is
        // compared in cleaned form, without "/./", and with links left as given.
        QCOMPARE(QString::fromLocal8Bit(qgetenv("OrvaneOS_OVM_HOME")), tmp_->path() + "/given");
    }

    void emptyOverrideTouchesNothing()
    {
        qputenv("OrvaneOS_OVM_HOME", "/kept");
        // An empty home counts as not given: neither the override nor the variable changes.
        SetOvmHome(QString());
        QVERIFY(g_ovmHomeOverride.isEmpty());
        QCOMPARE(qgetenv("OrvaneOS_OVM_HOME"), QByteArray("/kept"));
    }

    void deviceFolderJoinsHomeAndName()
    {
        SetOvmHome(tmp_->path());
        const QString home = QDir(tmp_->path()).canonicalPath();
        // Without a name the device folder is the home itself plus a slash, which is the case
        // CleanDeviceDir has to refuse further down.
        QCOMPARE(GetDeviceDir(), home + "/");
        g_ovmName = "Dev1";
        QCOMPARE(GetDeviceDir(), home + "/Dev1");
        QCOMPARE(GetQemuLogPath(), home + "/Dev1/qemu.log");
    }

    void deviceFiles()
    {
        SetOvmHome(tmp_->path());
        g_ovmName = "Dev1";
        const QString dir = tmp_->path() + "/Dev1/";
        Touch(dir + "config.ini");
        Touch(dir + "userdata.img");
        // All three files are needed, and config.bak is still missing.
        QVERIFY(!DeviceFilesExist());
        QDir().mkpath(dir + "config.bak");  // a folder is not a file
        QVERIFY(!DeviceFilesExist());
        // The folder has to go first, as a file cannot be created under the same name.
        QDir().rmdir(dir + "config.bak");
        Touch(dir + "config.bak");
        QVERIFY(DeviceFilesExist());

        QVERIFY(!HasGlError());
        // An empty file is enough; the check looks at its presence, not its content.
        Touch(dir + "gl_error");
        QVERIFY(HasGlError());
        QVERIFY(!HasDefaultBootSnapshot());
        Touch(dir + "snapshots/default_boot/textures.bin");
        QVERIFY(HasDefaultBootSnapshot());
    }

    void findDeviceFile()
    {
        SetOvmHome(tmp_->path());
        g_ovmName = "Dev1";
        Touch(tmp_->path() + "/Dev1/system.log");
        QCOMPARE(FindDeviceFile("system.log"),
                 QDir(tmp_->path()).canonicalPath() + "/Dev1/system.log");
        // Null tells a missing file apart from a path.
        QVERIFY(FindDeviceFile("missing.log").isNull());
        Touch(tmp_->path() + "/other/x.txt");
        // The second argument replaces the device folder for this search.
        QCOMPARE(FindDeviceFile("x.txt", tmp_->path() + "/other"), tmp_->path() + "/other/x.txt");
    }

    void readValueFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // The line ending goes, including the carriage return, and backslashes become slashes. The
        // two blanks before the line ending belong to the value and stay.
        QTest::newRow("windows path, blanks kept")
            << QByteArray("a = 1\r\norvaneos.sdk.root = C:\\Sdk\\root  \r\nb = 2\r\n")
            << "C:/Sdk/root  ";
        QTest::newRow("first matching line")
            << QByteArray("orvaneos.sdk.root = /one\norvaneos.sdk.root = /two\n") << "/one";
        QTest::newRow("no such key") << QByteArray("other = 1\n") << "";
        QTest::newRow("key with empty value") << QByteArray("orvaneos.sdk.root = \n") << "";
    }

    void readValueFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString file = tmp_->path() + "/hardware-qemu.ini";
        Touch(file, content);
        // The key is passed with its " = ", so the value begins right after that text.
        const QString value = ReadValueFromFile(file, "orvaneos.sdk.root = ");
        QCOMPARE(value, expected);
        // QCOMPARE treats null and empty strings as equal, so this needs its own check: a file
        // that was read gives an empty string when the key is missing, and only a missing file
        // gives null.
        QVERIFY(!value.isNull());
    }

    void readValueFromMissingFileIsNull()
    {
        QVERIFY(ReadValueFromFile(tmp_->path() + "/none", "k").isNull());
    }

    void isSameDir_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("trailing slash") << "/tmp/x"
                                        << "/tmp/x/" << true;
        QTest::newRow("doubled separator") << "/tmp//x"
                                           << "/tmp/x" << true;
        QTest::newRow("different") << "/tmp/x"
                                   << "/tmp/y" << false;
        QTest::newRow("empty") << ""
                               << "/tmp/x" << false;
        // An empty path names no folder, so it is not even the same as another empty one.
        QTest::newRow("both empty") << ""
                                    << "" << false;
    }

    void isSameDir()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(IsSameDir(a, b), same);
    }

    void sdkDirNeedsBothFolders()
    {
        const QString sdk =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Marlek/Sdk";
        // The SDK folder is shared by all runs in test mode. It is cleared before and after, so
        // that only the folders made here decide the result.
        QDir(sdk).removeRecursively();
        QDir().mkpath(sdk + "/system-image");
        QVERIFY(GetSdkDir().isNull());
        QDir().mkpath(sdk + "/toolchains");
        QCOMPARE(GetSdkDir(), sdk);
        QVERIFY(!IsSdkDir(QString()));
        QDir(sdk).removeRecursively();
    }

    void runningPidFile()
    {
        // LOCALAPPDATA comes first when it is set; without it the generic data location is the
        // base. The rest of the path is the same in both cases.
        qputenv("LOCALAPPDATA", "/data/local");
        QCOMPARE(GetRunningPidFile(42), QStringLiteral("/data/local/Temp/ovm/running/pid_42.ini"));
        qunsetenv("LOCALAPPDATA");
        QCOMPARE(GetRunningPidFile(7),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     "/Temp/ovm/running/pid_7.ini");
    }

    void enoughSpace()
    {
        QVERIFY(HasEnoughSpace(tmp_->path(), 1));
        QVERIFY(!HasEnoughSpace(tmp_->path(), std::numeric_limits<qint64>::max()));
        // One byte would fit on nearly any disk, so the refusal comes from the missing folder.
        QVERIFY(!HasEnoughSpace(tmp_->path() + "/no/such/folder/at/all", 1));
    }

    void cleanDeviceDirRemovesOnlyAnEmptyFolder_data()
    {
        QTest::addColumn<QString>("extra");  // another file left in the folder
        QTest::addColumn<bool>("removed");
        QTest::newRow("only our files") << "" << true;
        QTest::newRow("visible file stays") << "notes.txt" << false;
        // A folder listing leaves out hidden files unless asked for them. The folder must still
        // count as not empty, or the file would be lost with it.
        QTest::newRow("hidden file stays") << ".hidden" << false;
        QTest::newRow("subfolder stays") << "snapshots/x" << false;
    }

    void cleanDeviceDirRemovesOnlyAnEmptyFolder()
    {
        QFETCH(QString, extra);
        QFETCH(bool, removed);
        SetOvmHome(tmp_->path());
        g_ovmName = "Broken";
        const QString dir = tmp_->path() + "/Broken";
        Touch(dir + "/Emulator.log");
        Touch(dir + "/marlek-settings.cfg");
        if (!extra.isEmpty()) {
            Touch(dir + "/" + extra);
        }
        CleanDeviceDir();
        QVERIFY(!QFileInfo::exists(dir + "/Emulator.log"));
        QVERIFY(!QFileInfo::exists(dir + "/marlek-settings.cfg"));
        QCOMPARE(!QFileInfo::exists(dir), removed);
        if (!removed) {
            QVERIFY(QFileInfo::exists(dir + "/" + extra));
        }
    }

    // An unsafe or empty name would make the home itself the "device folder".
    void cleanDeviceDirNeverLeavesTheDevice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "..";
        QTest::newRow("escaping") << "../outside";
    }

    void cleanDeviceDirNeverLeavesTheDevice()
    {
        QFETCH(QString, name);
        QDir().mkpath(tmp_->path() + "/home");
        // Both files carry names that the cleaning removes, one in the home and one beside it. If
        // a name such as "../outside" were simply joined to the home, the matching file would
        // disappear.
        Touch(tmp_->path() + "/home/Emulator.log");
        Touch(tmp_->path() + "/outside/marlek-settings.cfg");
        SetOvmHome(tmp_->path() + "/home");
        g_ovmName = name;
        CleanDeviceDir();
        QVERIFY(QFileInfo::exists(tmp_->path() + "/home/Emulator.log"));
        QVERIFY(QFileInfo::exists(tmp_->path() + "/outside/marlek-settings.cfg"));
        QVERIFY(QFileInfo(tmp_->path() + "/home").isDir());
    }

    void safeDeviceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "Phone_1" << true;
        // Dots are refused only when they make up the whole name.
        QTest::newRow("dots inside") << "a..b" << true;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        // The backslash is refused on every platform, not just where it separates folders.
        QTest::newRow("backslash") << "a\\b" << false;
    }

    void safeDeviceNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeDeviceName(name), safe);
    }

private:
    std::unique_ptr<QTemporaryDir> tmp_;
};

// No window system is needed for these tests, so they run on a plain QCoreApplication.
QTEST_GUILESS_MAIN(TestDevicePaths)
#include "tst_devicepaths.moc"
