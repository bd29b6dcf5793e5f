// The start-up checks over a device home, an SDK and a user home of their own:
// every entry of the table failing with its code and result, what a missing
// device cleans (and that an escaping name cleans nothing), the SDK-root and
// video-controller rules, the connector key check with a server restart and
// with a hung connector, and the disk watcher.
#include <QElapsedTimer>
#include <QTest>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "engine/CheckRuntimeEnv.h"
#include "engine/HardwareAccelerator.h"
#include "engine/KupClient.h"
#include "engine/StartupChecks.h"
#include "platform/VideoControllers.h"
#include "tests/support/FakeAcceleratorHost.h"
#include "tests/support/Host.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModalBoxCloser.h"

using TestSupport::FakeAcceleratorHost;
using TestSupport::Host;
using TestSupport::ModalBoxCloser;

namespace {
// Runs the start-up checks on a device built in folders of its own, and tests the helpers behind
// them directly. Device sets up a state in which every check passes; a test then spoils one thing,
// calls Run, and compares the result code, the boxes shown, the log and the files left on disk.
// Device also sets the global device name and home and clears them when destroyed, so two of them
// must not be alive at once. Further tests feed prepared text or folders to the video listing
// code, and a probe of their own to the disk watcher.
constexpr char kImageDir[] = "system-image/Phone_x86/2.0.0.0";

// Answers with a fixed listing, so the video check does not depend on the graphics hardware of the
// machine running the tests.
class FakeLister : public VideoControllerLister {
public:
    explicit FakeLister(QString text) : text_(std::move(text)) {}
    QString List() override { return text_; }

private:
    QString text_;
};

// A device that passes every check: device files, SDK with the image and the
// connector, the SDK root recorded beside the device, the user's key, KVM.
class Device {
public:
    // A constructor cannot use QVERIFY, so the outcome is gathered in ok_: the chain stops at the
    // first step that fails, and the later steps are then not done. Tests must check IsValid()
    // before they rely on the fixture.
    Device()
    {
        const QString dir = Folder();
        QDir().mkpath(dir);
        ok_ = host.MakeSdk() && host.WriteKey() &&
              Host::Write(host.SdkDir() + "/" + kImageDir + "/kernel-ranchu", "kernel") &&
              Host::Write(dir + "/config.ini", QByteArray("image.sysdir.1=") + kImageDir + "/\n") &&
              Host::Write(dir + "/config.bak", "backup") &&
              Host::Write(dir + "/userdata.img", "data") &&
              Host::Write(dir + "/Emulator.log", "log") &&
              Host::Write(dir + "/marlek-settings.cfg", "") &&
              Host::Write(dir + "/hardware-qemu.ini",
                          "orvaneos.sdk.root = " + host.SdkDir().toUtf8() + "\n") &&
              Host::Write(host.DeviceDir() + "/kvm", "");
        // The home and the name are set before Load(), once the device's files are in place.
        SetOvmHome(Home());
        g_ovmName = QStringLiteral("Dev1");
        ok_ = ok_ && ConfigManager::GetInstance()->Load();
    }
    // Clears both globals, so a later test cannot pick up a folder that went away with this
    // fixture.
    ~Device()
    {
        SetOvmHome(QString());
        g_ovmName.clear();
    }

    bool IsValid() const { return ok_; }
    // Hands over the accelerator and lister as they are at the time of the call, so a test may
    // replace either between construction and Run().
    int Run(const LaunchOptions& options)
    {
        return RunStartupChecks(options, *accelerator, videoControllers);
    }
    QString Home() const { return host.Root() + "/home"; }
    QString Folder() const { return Home() + "/Dev1"; }

    // Declared first on purpose: it is constructed before the accelerator below and destroyed
    // after it, so the fixture's folders exist for the whole life of the other members.
    Host host;
    // The real host, on the fixture's KVM.
    std::unique_ptr<AcceleratorHost> accelerator = CreateHostAccelerator();
    // Held as the concrete type and by value, so that a test can assign another listing to it.
    FakeLister videoControllers{QString()};

private:
    bool ok_ = false;
};

// Names the same device that the Device fixture puts in g_ovmName.
LaunchOptions Valid()
{
    return LaunchOptions{QStringLiteral("Dev1"), QString(), QString(), true};
}
}  // namespace

class TestStartupChecks : public QObject {
    Q_OBJECT

private slots:
    // The type of an entry is also the result of RunStartupChecks when that entry fails:
    // DEVICE_NOT_EXIST has 3, and the run without config.bak returns 3. The accelerator's result 1
    // is not in this table.
    void tableOrder()
    {
        QStringList codes;
        QList<int> types;
        FakeLister videoControllers{QString()};
        for (const StartupCheck& entry : GetStartupChecks(videoControllers)) {
            codes << entry.errorCode;
            types << entry.type;
        }
        QCOMPARE(codes,
                 (QStringList{"COMMAND_ERR", "DEVICE_NOT_EXIST", "SDK_MISSING", "INVALID_IMAGE",
                              "SDK_PATH_CHANGED", "VIDEO_CONTROLLER_ERR", "ADBKEY_MISSING_ERROR"}));
        QCOMPARE(types, (QList<int>{2, 3, 4, 7, 9, 10, 11}));
    }

    void everythingPasses()
    {
        Device device;
        QVERIFY(device.IsValid());
        ModalBoxCloser boxes;
        QCOMPARE(device.Run(Valid()), 0);
        QCOMPARE(boxes.Count(), 0);
        QVERIFY(device.host.Record().isEmpty());  // the key was there: no connector call
    }

    // "change" selects what the test spoils, and for the two file rows it is the file name itself.
    // An empty "logged" means that no log line is looked for.
    void firstFailureEndsTheChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("shown");  // a row text of the box
        QTest::addColumn<QString>("logged");

        QTest::newRow("invalid options") << "options" << 2 << "command_err_info"
                                         << "";
        // Gives the same result and box as invalid options, but is found later: here the
        // accelerator has already been asked, and a warning is logged.
        QTest::newRow("no device name") << "name" << 2 << "command_err_info"
                                        << "Command Error!";
        QTest::newRow("accelerator") << "accelerator" << 1 << "haxm_install_err_info"
                                     << "";
        QTest::newRow("no config.bak") << "config.bak" << 3 << "device_not_exist_info"
                                       << "No Local Emulator Found";
        QTest::newRow("no userdata.img") << "userdata.img" << 3 << "device_not_exist_info"
                                         << "No Local Emulator Found";
        QTest::newRow("no SDK") << "sdk" << 4 << "sdk_missing_cause"
                                << "Invalid Sdk Root Path!";
        QTest::newRow("no system image") << "image" << 7 << "invalid_image_cause"
                                         << "Invalid System-image Path!";
        QTest::newRow("SDK moved") << "sdkroot" << 9 << "sdk_path_changed_cause"
                                   << "Sdk dir change error!";
        QTest::newRow("video controllers")
            << "video" << 10 << "video_controller_fail_info"
            << "more than one video controller may not be compatible!";
    }

    void firstFailureEndsTheChecks()
    {
        QFETCH(QString, change);
        QFETCH(int, result);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        Device device;
        QVERIFY(device.IsValid());
        LaunchOptions options = Valid();
        // The device takes ownership through reset() below; the raw pointer is kept to read the
        // recorded calls and stays valid as long as the device does.
        auto* fake = new FakeAcceleratorHost;
        // The accelerator row is applied here, which is why the chain below has no branch for it.
        // In all other rows the hypervisor is present, so the checks get past the accelerator.
        fake->hypervisor = change != "accelerator";
        fake->installRun = FakeAcceleratorHost::Finished(1);
        device.accelerator.reset(fake);

        if (change == "options") {
            options.valid = false;
        } else if (change == "name") {
            g_ovmName.clear();
        } else if (change == "config.bak" || change == "userdata.img") {
            QVERIFY(QFile::remove(device.Folder() + "/" + change));
        } else if (change == "sdk") {
            // Only the toolchains go and the image stays, so the result 4 comes from the SDK check
            // and not from the image check, which would give 7.
            QVERIFY(QDir(device.host.SdkDir() + "/toolchains").removeRecursively());
        } else if (change == "image") {
            QVERIFY(QFile::remove(device.host.SdkDir() + "/" + kImageDir + "/kernel-ranchu"));
        } else if (change == "sdkroot") {
            // The SDK itself stays in place; only the recorded root names another folder. The
            // checks for the SDK and its image therefore still pass, and the run gets as far as 9.
            QVERIFY(
                Host::Write(device.Folder() + "/hardware-qemu.ini",
                            "orvaneos.sdk.root = " + device.host.Root().toUtf8() + "/elsewhere\n"));
        } else if (change == "video") {
            // Two controllers, with the Radeon 520 among them and its status OK, make the
            // combination that is refused.
            device.videoControllers = FakeLister(
                "Name=AMD Radeon 520\r\nStatus=OK\r\nName=Intel UHD Graphics 620\r\nStatus=OK\r\n");
        }

        TestSupport::LogCapture log;
        ModalBoxCloser boxes;
        QCOMPARE(device.Run(options), result);
        // One box exactly: the first failure ends the run, so no later check adds its own.
        QCOMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Shown(shown), qPrintable(boxes.Boxes().value(0).join('|')));
        // Invalid options are refused before the accelerator is touched. In every other row it has
        // been called, even where a later check fails.
        QCOMPARE(fake->calls.isEmpty(), change == "options");
        if (!logged.isEmpty()) {
            QVERIFY2(log.Texts().contains("[Warning] " + logged),
                     qPrintable(log.Texts().join('\n')));
        }
        if (change == "sdkroot") {
            QVERIFY(boxes.Shown(device.host.SdkDir()));  // the SDK folder as the extra text
        }
        // Only a missing device cleans its folder, and only its log and settings.
        const bool cleaned = result == 3;
        QCOMPARE(QFileInfo::exists(device.Folder() + "/Emulator.log"), !cleaned);
        QCOMPARE(QFileInfo::exists(device.Folder() + "/marlek-settings.cfg"), !cleaned);
        // The configuration survives the cleaning too, so in these rows the device folder is not
        // empty and stays.
        QVERIFY(QFileInfo::exists(device.Folder() + "/config.ini"));
    }

    // After these four files are gone, only Emulator.log and marlek-settings.cfg are left. The
    // cleaning deletes both, which empties the folder, and then the folder goes as well; the home
    // above it must stay.
    void missingDeviceFolderIsRemovedWhenEmpty()
    {
        Device device;
        QVERIFY(device.IsValid());
        for (const char* name : {"config.ini", "config.bak", "userdata.img", "hardware-qemu.ini"}) {
            QVERIFY(QFile::remove(device.Folder() + "/" + name));
        }
        ModalBoxCloser boxes;
        QCOMPARE(device.Run(Valid()), 3);
        QVERIFY(!QFileInfo::exists(device.Folder()));
        QVERIFY(QFileInfo(device.Home()).isDir());
    }

    // A name that would leave the home is no device name: nothing outside it
    // is looked at or deleted.
    void escapingNameDeletesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("sibling") << "../victim";
        QTest::newRow("absolute") << "/victim";
    }

    void escapingNameDeletesNothing()
    {
        QFETCH(QString, name);
        Device device;
        QVERIFY(device.IsValid());
        // Lies beside the home, so "../victim" taken from the home leads exactly here. Both files
        // carry the names that the cleaning deletes, so a path that got through would lose them.
        const QString victim = device.host.Root() + "/victim";
        QVERIFY(Host::Write(victim + "/Emulator.log", "keep"));
        QVERIFY(Host::Write(victim + "/marlek-settings.cfg", "keep"));
        // Bait for "..", which leads from the home to this root folder. The one below is bait for
        // a name that ends up at the home itself.
        QVERIFY(Host::Write(device.host.Root() + "/Emulator.log", "keep"));
        QVERIFY(Host::Write(device.Home() + "/Emulator.log", "keep"));
        g_ovmName = name;
        ModalBoxCloser boxes;
        // The bad name is refused as a command error, not as a missing device (3), whose handling
        // is what deletes files.
        QCOMPARE(device.Run(Valid()), 2);
        QVERIFY(boxes.Shown("command_err_info"));
        QVERIFY(QFileInfo::exists(victim + "/Emulator.log"));
        QVERIFY(QFileInfo::exists(victim + "/marlek-settings.cfg"));
        QVERIFY(QFileInfo::exists(device.host.Root() + "/Emulator.log"));
        QVERIFY(QFileInfo::exists(device.Home() + "/Emulator.log"));
    }

    // The comparison is of folders, not of text: a trailing slash or quotes still count as the
    // same folder. A missing file counts as unchanged, but a file without a usable value does not.
    void sdkRootRecordedBesideTheDevice_data()
    {
        QTest::addColumn<QByteArray>("content");  // "@" stands for the SDK folder; empty: no file
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("same folder") << QByteArray("orvaneos.sdk.root = @\n") << true;
        QTest::newRow("same folder, trailing slash")
            << QByteArray("orvaneos.sdk.root = @/\n") << true;
        QTest::newRow("quoted for the INI reader")
            << QByteArray("orvaneos.sdk.root=\"@\"\n") << true;
        QTest::newRow("written on Windows") << QByteArray("orvaneos.sdk.root = \\@\n") << true;
        QTest::newRow("other folder") << QByteArray("orvaneos.sdk.root = @/../other\n") << false;
        QTest::newRow("empty value") << QByteArray("orvaneos.sdk.root = \n") << false;
        QTest::newRow("no key") << QByteArray("other.key = 1\n") << false;
    }

    void sdkRootRecordedBesideTheDevice()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unchanged);
        Device device;
        QVERIFY(device.IsValid());
        const QString ini = device.Folder() + "/hardware-qemu.ini";
        // The fixture wrote its own record of the root; without removing it, the "no file" row
        // would test that one.
        QVERIFY(QFile::remove(ini));
        if (!content.isEmpty()) {
            QByteArray sdk = device.host.SdkDir().toUtf8();
            if (content.contains("\\@")) {
                // Every separator written the Windows way: the INI reader takes
                // the backslashes as escapes, the raw text still names the SDK.
                sdk.replace('/', '\\');
                // Drops the marking backslash and leaves a plain "@" for the replacement below, so
                // a root of /tmp/sdk ends up in the file as \tmp\sdk.
                content.replace("\\@", "@");
            }
            content.replace("@", sdk);
            QVERIFY(Host::Write(ini, content));
        }
        QCOMPARE(IsSdkRootUnchanged(), unchanged);
    }

    void videoControllers_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<bool>("compatible");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("one Radeon 520") << "Name=AMD Radeon 520\r\nStatus=OK\r\n" << true;
        // With no closing line break, splitting at the breaks gives four pieces. The same kind of
        // listing in the next row ends with a break, which makes a fifth, empty piece, and that
        // one is refused.
        QTest::newRow("four pieces")
            << "Name=AMD Radeon 520\r\nStatus=OK\r\nName=Intel\r\nStatus=OK" << true;
        QTest::newRow("two, Radeon 520 working")
            << "Name=AMD Radeon 520\r\nStatus=OK\r\nName=Intel UHD\r\nStatus=OK\r\n"
            << false;
        // The order of the controllers does not matter, as long as the line after the Radeon 520's
        // name says OK.
        QTest::newRow("two, Radeon 520 second")
            << "Name=Intel UHD\r\nStatus=OK\r\nName=AMD Radeon 520\r\nStatus=OK\r\n"
            << false;
        QTest::newRow("two, Radeon 520 not working")
            << "Name=AMD Radeon 520\r\nStatus=Error\r\nName=Intel UHD\r\nStatus=OK\r\n"
            << true;
        // The name is matched with its case, so "radeon 520" is not taken for the refused model.
        QTest::newRow("case differs")
            << "Name=AMD radeon 520\r\nStatus=OK\r\nName=Intel\r\nStatus=OK\r\n"
            << true;
        QTest::newRow("Radeon 520 last, no follower")
            << "Status=OK\r\nName=Intel\r\nStatus=OK\r\nName=AMD Radeon 520" << true;
    }

    void videoControllers()
    {
        QFETCH(QString, listing);
        QFETCH(bool, compatible);
        QCOMPARE(IsVideoListingCompatible(listing), compatible);
    }

    // Each device folder shows one rule. A class starting with 0x03 is a display controller; the
    // bridge with 0x060100 is left out although it has a driver. A driver folder gives Status=OK,
    // its absence Error. The name comes from the lspci line with the same address, or else from
    // the ids: 0x1002 and 0x6987 become "PCI device 1002:6987".
    void linuxVideoListing()
    {
        QTemporaryDir dir;
        const QString pci = dir.filePath("devices");
        QVERIFY(Host::Write(pci + "/0000:00:02.0/class", "0x030000\n"));
        QVERIFY(Host::Write(pci + "/0000:00:02.0/driver/bind", ""));
        QVERIFY(Host::Write(pci + "/0000:01:00.0/class", "0x030200\n"));
        QVERIFY(Host::Write(pci + "/0000:01:00.0/vendor", "0x1002\n"));
        QVERIFY(Host::Write(pci + "/0000:01:00.0/device", "0x6987\n"));
        QVERIFY(Host::Write(pci + "/0000:00:1f.0/class", "0x060100\n"));
        QVERIFY(Host::Write(pci + "/0000:00:1f.0/driver/bind", ""));
        const QString lspci =
            "0000:00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"UHD Graphics 620\" "
            "-r07 "
            "\"Lenovo\" \"Device 2258\"\n"
            "0000:00:1f.0 \"ISA bridge\" \"Intel Corporation\" \"Sunrise Point LPC\" -r21 "
            "\"Lenovo\" \"x\"\n";
        QCOMPARE(BuildVideoControllerListing(pci, lspci),
                 QString("Name=Intel Corporation UHD Graphics 620\r\nStatus=OK\r\n"
                         "Name=PCI device 1002:6987\r\nStatus=Error\r\n"));
        // A device folder that does not exist gives an empty listing, not an error.
        QCOMPARE(BuildVideoControllerListing(dir.filePath("none"), QString()), QString());
    }

    // "lspci" only names the controllers, and the listing of fewer than two
    // passes whatever their names: it is asked only from two on.
    void lspciAskedOnlyForTwoControllers_data()
    {
        QTest::addColumn<QStringList>("classes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("listing");
        // Put first in every row, so a count that took all devices instead of the display
        // controllers would ask lspci in the "one" row already.
        const QStringList bridge{"0x060100"};
        QTest::newRow("none") << bridge << false << QString();
        QTest::newRow("one") << (bridge + QStringList{"0x030000"}) << false
                             << QString("Name=PCI device 8086:0001\r\nStatus=Error\r\n");
        QTest::newRow("two") << (bridge + QStringList{"0x030000", "0x038000"}) << true
                             << QString(
                                    "Name=Intel Corporation UHD Graphics 620\r\nStatus=Error\r\n"
                                    "Name=AMD Radeon 520\r\nStatus=Error\r\n");
    }

    void lspciAskedOnlyForTwoControllers()
    {
        QFETCH(QStringList, classes);
        QFETCH(bool, asked);
        QFETCH(QString, listing);
        QTemporaryDir dir;
        const QString pci = dir.filePath("devices");
        // The index makes both address and device id: entry 1 becomes 0000:01:00.0 with id 0x0001,
        // hence "8086:0001" in the "one" row. Entries 1 and 2 are the addresses the script below
        // names. No driver folder is made, so the status is Error throughout.
        for (int i = 0; i < classes.size(); ++i) {
            const QString device = pci + QStringLiteral("/0000:0%1:00.0").arg(i);
            QVERIFY(Host::Write(device + "/class", classes.at(i).toUtf8() + "\n"));
            QVERIFY(Host::Write(device + "/vendor", "0x8086\n"));
            QVERIFY(Host::Write(device + "/device",
                                QStringLiteral("0x%1\n").arg(i, 4, 10, QChar('0')).toUtf8()));
        }
        const QString calls = dir.filePath("lspci-calls");
        const QString tool = dir.filePath("bin/lspci");
        // Stands in for lspci: it appends its arguments to the calls file, so the file exists only
        // if the tool was run, and it holds one line for each run.
        QVERIFY(Host::Write(
            tool, "#!/bin/sh\necho \"$@\" >> '" + calls.toUtf8() +
                      "'\n"
                      "echo '0000:01:00.0 \"VGA\" \"Intel Corporation\" \"UHD Graphics 620\"'\n"
                      "echo '0000:02:00.0 \"Display\" \"AMD\" \"Radeon 520\"'\n"));
        QVERIFY(QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The script's folder goes in front, so it is found before an lspci installed on the
        // machine, while the rest of PATH stays usable.
        qputenv("PATH", dir.filePath("bin").toUtf8() + ":" + path);
        const QString result = CreateVideoControllerLister(pci)->List();
        // Restored before the comparisons, since a failing one returns at once and would leave the
        // changed PATH to later tests.
        qputenv("PATH", path);

        QCOMPARE(result, listing);
        QCOMPARE(QFileInfo::exists(calls), asked);
        if (asked) {
            // Comparing the whole file also proves that lspci was run just once for the two
            // controllers.
            QCOMPARE(TestSupport::ReadLines(calls), QStringList{"-mm -D"});
        }
    }

    // The key check restarts the server once; a server that does not create
    // the key is killed and the check fails; one that does passes; a hung
    // connector cannot hold start-up for ever.
    void connectorKey()
    {
        Device device;
        QVERIFY(device.IsValid());
        QVERIFY(QFile::remove(device.host.KeyPath()));
        // The second argument says whether the connector's server creates the key; here it does
        // not.
        QVERIFY(device.host.SetRules({}, false));
        ModalBoxCloser boxes;
        QCOMPARE(device.Run(Valid()), 11);
        QVERIFY(boxes.Shown("adbkey_missing_error"));
        // The first kill and listing are the restart. The key is still missing after the second
        // listing, so the server is killed once more and the check fails with 11.
        const QList<QStringList> failed{
            {"kill"}, {"list", "targets"}, {"list", "targets"}, {"kill"}};
        QCOMPARE(device.host.EndedCalls(), failed);

        // Starts a new record; otherwise the calls of the failed run would be counted with those
        // of the next.
        QVERIFY(QFile::remove(device.host.RecordPath()));
        QVERIFY(device.host.SetRules({}, true));
        QCOMPARE(device.Run(Valid()), 0);
        QVERIFY(QFileInfo::exists(device.host.KeyPath()));
        // The same calls as before but without the last kill: once the key is there, the server is
        // left running.
        const QList<QStringList> restarted{{"kill"}, {"list", "targets"}, {"list", "targets"}};
        QCOMPARE(device.host.EndedCalls(), restarted);
        // Still the one box of the first run, as the closer has been counting since then; the
        // passing run showed none.
        QCOMPARE(boxes.Count(), 1);

        // The run before created the key, and with it in place the connector would not be called
        // at all.
        QVERIFY(QFile::remove(device.host.KeyPath()));
        QVERIFY(QFile::remove(device.host.RecordPath()));
        QVERIFY(
            device.host.SetRules({QJsonObject{{"command", "list"}, {"action", "hang"}}}, false));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(device.Run(Valid()), 11);
        // A generous ceiling that tells a bounded wait from an endless one, not the time the check
        // is expected to take.
        QVERIFY(clock.elapsed() < 60000);
        int hangs = 0;
        for (const QJsonObject& line : device.host.Record()) {
            hangs += line.value("event").toString() == "hang" ? 1 : 0;
        }
        QCOMPARE(hangs, 2);  // both listings were ended at their limit
        // KupClient is a single shared instance that outlives this device, so it is stopped here
        // and not left running into the next test.
        KupClient::GetInstance()->Stop();
    }

    void diskWatcherWarnsOnce()
    {
        Device device;
        QVERIFY(device.IsValid());
        ModalBoxCloser boxes;
        // Atomic because the watcher runs the probe while this test reads the count.
        std::atomic_int probes{0};
        CheckRuntimeEnv watcher(
            [&probes] {
                ++probes;
                return false;
            },
            20);
        watcher.InitDiskCheckThread();
        QVERIFY(watcher.IsWatching());
        QVERIFY(
            TestSupport::WaitFor([&] { return boxes.Count() == 1; }, TestSupport::kComesWithinMs));
        QVERIFY(boxes.Shown("no_enough_disk_space_cause"));
        // Nobody calls Stop() here: the watcher has to end by itself once it has warned.
        QVERIFY(TestSupport::WaitFor([&] { return !watcher.IsWatching(); },
                                     TestSupport::kComesWithinMs));
        // Read only after the watcher has stopped; taken earlier, a probe still under way could
        // raise the count and fail the comparison below.
        const int seen = probes;
        QTest::qWait(200);  // room for probes after the stop, which must not come
        QCOMPARE(probes.load(), seen);
        QCOMPARE(boxes.Count(), 1);
    }

    void diskWatcherQuietWithSpace()
    {
        Device device;
        QVERIFY(device.IsValid());
        ModalBoxCloser boxes;
        std::atomic_int probes{0};
        CheckRuntimeEnv watcher(
            [&probes] {
                ++probes;
                return true;
            },
            20);
        watcher.InitDiskCheckThread();
        // Three probes show that the watcher keeps on checking after a good answer. With a single
        // one, a watcher that quits after its first probe would pass as well.
        QVERIFY(TestSupport::WaitFor([&] { return probes >= 3; }, TestSupport::kComesWithinMs));
        QVERIFY(watcher.IsWatching());
        watcher.Stop();
        // Checked without waiting, so Stop() must have ended the watching by the time it returns.
        QVERIFY(!watcher.IsWatching());
        QCOMPARE(boxes.Count(), 0);
    }
};

// Not the guiless variant used for the snapshot tests: the checks show message boxes, which need a
// GUI application.
QTEST_MAIN(TestStartupChecks)
#include "tst_startupchecks.moc"
