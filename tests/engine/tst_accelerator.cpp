// The host accelerator check over a scripted host (the version rules, what is
// touched for each vendor, the drivers' installers and rechecks, the codes
// shown), and the Linux host's own answers: KVM, the driver devices, HAXM's
// capability reply and the installer scripts.
#include <QTest>

#include "engine/HardwareAccelerator.h"
#include "engine/KupCommand.h"
#include "platform/AcceleratorHost.h"
#include "platform/InstallerScript.h"
#include "tests/support/FakeAcceleratorHost.h"
#include "tests/support/Host.h"
#include "tests/support/ModalBoxCloser.h"

using TestSupport::FakeAcceleratorHost;
using TestSupport::Host;
using TestSupport::ModalBoxCloser;

namespace {
// Lays out a 16-byte reply: status in bytes 0 and 1, info in bytes 2 and 3, both low byte first,
// and zeros after them. Capability(1, 3) starts with 01 00 03 00.
QByteArray Capability(quint16 status, quint16 info)
{
    QByteArray reply(16, '\0');
    reply[0] = char(status & 0xff);
    reply[1] = char(status >> 8);
    reply[2] = char(info & 0xff);
    reply[3] = char(info >> 8);
    return reply;
}

// The error-table key each code shows (no translation is loaded).
QString KeyOf(const QString& code)
{
    // A code added to detection_data needs its key here as well: the fallback is an empty text,
    // and every row of a box contains that.
    if (code == "HAXM_INSTALL_ERR") {
        return "haxm_install_err_info";
    }
    if (code == "VT_NX_NOT_ENABLE") {
        return "vt_nx_not_enable_info";
    }
    if (code == "GVM_INSTALL_ERR") {
        return "gvm_install_err_info";
    }
    return QString();
}
}  // namespace

class TestAccelerator : public QObject {
    Q_OBJECT

private slots:
    // The rows fix the rule for the version of a driver that is already there: accepted as it is,
    // replaced by running the installer, or refused without running it. The text must be exactly
    // three plain numbers.
    void haxmVersions_data()
    {
        QTest::addColumn<QByteArray>("versionOut");
        QTest::addColumn<QByteArray>("versionErr");
        // Where the installer must not run, its exit code is the opposite of the expected result:
        // 1 in accepted rows, 0 in refused ones. An installer started by mistake would then turn
        // the result round as well.
        QTest::addColumn<int>("installExit");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("installed");  // the installer ran

        // The trailing line break shows that the output is trimmed before it is split into parts.
        QTest::newRow("7.6.6 is the top")
            << QByteArray("7.6.6\r\n") << QByteArray() << 1 << true << false;
        QTest::newRow("7.6.5 installs, success")
            << QByteArray("7.6.5") << QByteArray() << 0 << true << true;
        QTest::newRow("7.6.5 installs, failure")
            << QByteArray("7.6.5") << QByteArray() << 1 << false << true;
        QTest::newRow("7.2.0 installs") << QByteArray("7.2.0") << QByteArray() << 0 << true << true;
        // The floor itself still gets the installer, whose failure then decides. Compare 6.9.9
        // below, which is refused without an attempt.
        QTest::newRow("7.0.0 is the floor")
            << QByteArray("7.0.0") << QByteArray() << 1 << false << true;
        // Parts compare as numbers: 10 is above 6, although "7.10.0" sorts before "7.6.6" as text.
        QTest::newRow("7.10.0 is newer")
            << QByteArray("7.10.0") << QByteArray() << 1 << true << false;
        QTest::newRow("8.0.0 is newer")
            << QByteArray("8.0.0") << QByteArray() << 1 << true << false;
        // A third part of 9 is above the 6 of 7.6.6, and that is enough to be accepted although
        // the second part, 5, is lower. An ordinary comparison from left to right would run the
        // installer here.
        QTest::newRow("7.5.9 third part above")
            << QByteArray("7.5.9") << QByteArray() << 1 << true << false;
        // The parts above the top do not help here: a first part below 7 refuses the version.
        QTest::newRow("6.9.9 below the floor")
            << QByteArray("6.9.9") << QByteArray() << 0 << false << false;
        QTest::newRow("7.6 too few parts")
            << QByteArray("7.6") << QByteArray() << 0 << false << false;
        QTest::newRow("7.6.6.1 too many parts")
            << QByteArray("7.6.6.1") << QByteArray() << 0 << false << false;
        QTest::newRow("7..6 empty part")
            << QByteArray("7..6") << QByteArray() << 0 << false << false;
        QTest::newRow("not a number") << QByteArray("7.x.0") << QByteArray() << 0 << false << false;
        // Number conversions such as QString::toInt take a leading plus, so the digits need a
        // check of their own.
        QTest::newRow("signed part") << QByteArray("7.+1.0") << QByteArray() << 0 << false << false;
        QTest::newRow("nothing printed")
            << QByteArray("  \n") << QByteArray() << 0 << false << false;
        // The text has 12 characters. It is refused as a whole; the valid version at its start is
        // not cut out.
        QTest::newRow("longer than 10")
            << QByteArray("7.6.6-build1") << QByteArray() << 0 << false << false;
        // Any text on standard error outweighs a good version and a zero exit code.
        QTest::newRow("error text")
            << QByteArray("7.6.6") << QByteArray("no driver") << 0 << false << false;
    }

    void haxmVersions()
    {
        QFETCH(QByteArray, versionOut);
        QFETCH(QByteArray, versionErr);
        QFETCH(int, installExit);
        QFETCH(bool, accepted);
        QFETCH(bool, installed);
        // Only the driver device and the two script results are set. The rows rely on the fake's
        // defaults for the rest to lead to the HAXM branch and, after an accepted version, to a
        // pass.
        FakeAcceleratorHost host;
        host.devices << "HAX";
        host.versionRun = FakeAcceleratorHost::Finished(0, versionOut, versionErr);
        host.installRun = FakeAcceleratorHost::Finished(installExit);
        // Has to exist before the check starts, since a failing check opens a modal box that would
        // otherwise wait for a user.
        ModalBoxCloser boxes;
        QCOMPARE(HardwareAccelerator(host).CheckHardwareAccelerator(), accepted);
        // Matches a whole entry of the list, so the version query, recorded with " -v" at its end,
        // does not count as an installation.
        QCOMPARE(host.calls.contains("run:tools/haxm/silent_install"), installed);
        QCOMPARE(boxes.Count(), accepted ? 0 : 1);
        if (!accepted) {
            QVERIFY(boxes.Shown("haxm_install_err_info"));
        }
    }

    // Each row describes a host and the complete list of questions the check may ask it. The list
    // fixes the order and also what must not be touched, such as a driver device once a hypervisor
    // has answered.
    void detection_data()
    {
        QTest::addColumn<bool>("hypervisor");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QByteArray>("capability");
        QTest::addColumn<bool>("installFinished");
        QTest::addColumn<int>("installExit");
        // How many sleeps pass before the gvm device can be opened; -1 in rows where it does not
        // turn up that way.
        QTest::addColumn<int>("gvmAfterSleeps");
        QTest::addColumn<QString>("code");       // empty: passes
        QTest::addColumn<QStringList>("calls");  // every question asked, in order

        // Also given in rows that never ask for the capability; there the calls column shows that
        // it was not read.
        const QByteArray works = Capability(1, 0);
        const QStringList hv{"hypervisor"};
        const QStringList intel{"hypervisor", "vendor", "open:HAX"};
        // A usable hypervisor settles the check with the first question. The vendor is not even
        // asked, so this row and the next expect the same calls.
        QTest::newRow("hypervisor, Intel")
            << true << "GenuineIntel" << QStringList{} << works << true << 0 << -1 << "" << hv;
        QTest::newRow("hypervisor, AMD")
            << true << "AuthenticAMD" << QStringList{} << works << true << 0 << -1 << "" << hv;
        // A vendor with no driver of its own passes, and no device or installer is tried.
        QTest::newRow("other vendor") << false << "CentaurHauls" << QStringList{} << works << true
                                      << 1 << -1 << "" << QStringList{"hypervisor", "vendor"};
        // After an installation the exit code 0 is enough: HAX is not opened again, and neither
        // version nor capability is asked.
        QTest::newRow("Intel, no driver, installed")
            << false << "GenuineIntel" << QStringList{} << works << true << 0 << -1 << ""
            << intel + QStringList{"run:tools/haxm/silent_install"};
        QTest::newRow("Intel, no driver, install fails")
            << false << "GenuineIntel" << QStringList{} << works << true << 2 << -1
            << "HAXM_INSTALL_ERR" << intel + QStringList{"run:tools/haxm/silent_install"};
        // A script still running after both waits has installed nothing.
        QTest::newRow("Intel, installer never ends")
            << false << "GenuineIntel" << QStringList{} << works << false << 0 << -1
            << "HAXM_INSTALL_ERR" << intel + QStringList{"run:tools/haxm/silent_install"};
        // With the driver present the version comes first and the capability second. The version
        // is 7.6.6 in all these rows, so no installation comes between them.
        QTest::newRow("Intel, driver works")
            << false << "GenuineIntel" << QStringList{"HAX"} << works << true << 0 << -1 << ""
            << intel + QStringList{"run:tools/haxm/silent_install -v", "capability"};
        // Status 0 means not working, and info bit 1 gives the reason. The next row does the same
        // with bit 2; both lead to the same code.
        QTest::newRow("Intel, VT off")
            << false << "GenuineIntel" << QStringList{"HAX"} << Capability(0, 1) << true << 0 << -1
            << "VT_NX_NOT_ENABLE"
            << intel + QStringList{"run:tools/haxm/silent_install -v", "capability"};
        QTest::newRow("Intel, NX off")
            << false << "GenuineIntel" << QStringList{"HAX"} << Capability(0, 2) << true << 0 << -1
            << "VT_NX_NOT_ENABLE"
            << intel + QStringList{"run:tools/haxm/silent_install -v", "capability"};
        // Not working but with neither reason bit set is no error: the check passes and shows no
        // box.
        QTest::newRow("Intel, not working, no reason")
            << false << "GenuineIntel" << QStringList{"HAX"} << Capability(0, 0) << true << 0 << -1
            << "" << intel + QStringList{"run:tools/haxm/silent_install -v", "capability"};
        // Info 3 sets both reason bits, but they count only when the status says not working.
        QTest::newRow("Intel, works despite the flags")
            << false << "GenuineIntel" << QStringList{"HAX"} << Capability(1, 3) << true << 0 << -1
            << "" << intel + QStringList{"run:tools/haxm/silent_install -v", "capability"};
        QTest::newRow("AMD, driver present")
            << false << "AuthenticAMD" << QStringList{"gvm"} << works << true << 0 << -1 << ""
            << QStringList{"hypervisor", "vendor", "open:gvm"};
        // The installer's exit code 1 is ignored for gvm; only the device decides. One look comes
        // before the installer, then look, sleep, look, sleep, look: the third look after it
        // follows two sleeps and succeeds.
        QTest::newRow("AMD, installed, found on the third look")
            << false << "AuthenticAMD" << QStringList{} << works << true << 1 << 2 << ""
            << QStringList{"hypervisor", "vendor",     "open:gvm", "run:tools/gvm/silent_install",
                           "open:gvm",   "sleep:1000", "open:gvm", "sleep:1000",
                           "open:gvm"};
        QStringList sixLooks{"hypervisor", "vendor", "open:gvm", "run:tools/gvm/silent_install"};
        // Six looks follow the installer, each with a sleep after it, even the last. With the one
        // before the installer that makes seven attempts to open gvm.
        for (int i = 0; i < 6; ++i) {
            sixLooks << "open:gvm"
                     << "sleep:1000";
        }
        // The counterpart of the row above: exit code 0 does not help when the device never
        // appears.
        QTest::newRow("AMD, never installed") << false << "AuthenticAMD" << QStringList{} << works
                                              << true << 0 << -1 << "GVM_INSTALL_ERR" << sixLooks;
        // An installer that did not finish ends the check at once, without the rounds of looking
        // and sleeping.
        QTest::newRow("AMD, installer never ends")
            << false << "AuthenticAMD" << QStringList{} << works << false << 0 << -1
            << "GVM_INSTALL_ERR"
            << QStringList{"hypervisor", "vendor", "open:gvm", "run:tools/gvm/silent_install"};
    }

    void detection()
    {
        QFETCH(bool, hypervisor);
        QFETCH(QString, vendor);
        QFETCH(QStringList, devices);
        QFETCH(QByteArray, capability);
        QFETCH(bool, installFinished);
        QFETCH(int, installExit);
        QFETCH(int, gvmAfterSleeps);
        QFETCH(QString, code);
        QFETCH(QStringList, calls);
        FakeAcceleratorHost host;
        host.hypervisor = hypervisor;
        host.vendor = vendor;
        for (const QString& device : devices) {
            host.devices << device;
        }
        host.capability = capability;
        // The top version, so the version rule never starts the installer and a run in the calls
        // stems from a missing driver.
        host.versionRun = FakeAcceleratorHost::Finished(0, "7.6.6");
        host.installRun = FakeAcceleratorHost::Finished(installExit);
        // Must follow the assignment above, which replaces the whole result. The rows with an
        // unfinished installer keep exit code 0, so only this flag can make them fail.
        host.installRun.finished = installFinished;
        host.gvmAfterSleeps = gvmAfterSleeps;

        ModalBoxCloser boxes;
        QCOMPARE(HardwareAccelerator(host).CheckHardwareAccelerator(), code.isEmpty());
        // Compares the full lists, so one question too many, too few or out of order fails the
        // row.
        QCOMPARE(host.calls, calls);
        QCOMPARE(boxes.Count(), code.isEmpty() ? 0 : 1);
        if (!code.isEmpty()) {
            QVERIFY(boxes.Shown(KeyOf(code)));
        }
    }

    // The vendor text must match exactly, including case. Everything else, the empty text of an
    // unknown processor included, gets 2.
    void vendorCodes_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<int>("code");
        QTest::newRow("Intel") << "GenuineIntel" << 0;
        QTest::newRow("AMD") << "AuthenticAMD" << 1;
        QTest::newRow("exact only") << "genuineintel" << 2;
        QTest::newRow("unknown") << "" << 2;
    }

    void vendorCodes()
    {
        QFETCH(QString, vendor);
        QFETCH(int, code);
        FakeAcceleratorHost host;
        host.vendor = vendor;
        QCOMPARE(HardwareAccelerator(host).GetCpuVendor(), code);
    }

    void hostKvmAndDrivers()
    {
        Host fixture;  // points OVM_HOST_DEVICE_DIR at its own folder
        // Created after the fixture, so that the device folder is already in the environment
        // whenever the host reads it.
        std::unique_ptr<AcceleratorHost> host = CreateHostAccelerator();
        QVERIFY(!host->IsHypervisorAvailable());
        QVERIFY(!host->CanOpenDevice("HAX"));
        QVERIFY(!QFileInfo::exists(fixture.DeviceDir() + "/HAX"));  // never created by a look
        QVERIFY(Host::Write(fixture.DeviceDir() + "/kvm", ""));
        // The same object said no a moment ago, so the answer must be looked up anew each time and
        // not kept. An ordinary empty file is enough to count as the device.
        QVERIFY(host->IsHypervisorAvailable());
        QVERIFY(Host::Write(fixture.DeviceDir() + "/gvm", ""));
        QVERIFY(host->CanOpenDevice("gvm"));

        // HAX does not exist yet at this point: a reply that cannot be read comes back as 16 zero
        // bytes, not as an empty array.
        QCOMPARE(host->HaxmCapability(), QByteArray(16, '\0'));
        // The length is given because the bytes include a zero, at which the plain constructor
        // would stop after one byte. The short reply must be filled up with zeros to 16.
        QVERIFY(Host::Write(fixture.DeviceDir() + "/HAX", QByteArray("\x01\x00\x02", 3)));
        QCOMPARE(host->HaxmCapability(), QByteArray("\x01\x00\x02", 3).leftJustified(16, '\0'));
        // 21 bytes, of which only the first 16 may come back.
        const QByteArray full = QByteArray("0123456789abcdefEXTRA");
        QVERIFY(Host::Write(fixture.DeviceDir() + "/HAX", full));
        QCOMPARE(host->HaxmCapability(), full.left(16));

        const QString vendor = host->CpuVendor();
        // This asks the real processor, so only the form can be checked: x86 vendor names have 12
        // characters, and the text is empty where there is none.
        QVERIFY(vendor.isEmpty() || vendor.size() == 12);
    }

    void installerScripts_data()
    {
        QTest::addColumn<QByteArray>("script");  // empty: no script at all
        QTest::addColumn<bool>("started");
        QTest::addColumn<bool>("finished");
        // Compared only when the script finished; the -1 of the missing script is a filler.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("missing script")
            << QByteArray() << false << false << -1 << QByteArray() << QByteArray();
        // One run shows that the argument reaches the script, that the two output streams stay
        // apart, and that a nonzero exit code still counts as finished.
        QTest::newRow("version and warning")
            << QByteArray("echo \"$1\"; echo warn >&2; exit 3\n") << true << true << 3
            << QByteArray("-v\n") << QByteArray("warn\n");
        // The read meets the end of input at once and leaves the answer empty. With an open input
        // the script would wait until the finish limit.
        QTest::newRow("input is closed")
            << QByteArray("read answer; echo \"got:$answer\"\n") << true << true << 0
            << QByteArray("got:\n") << QByteArray();
    }

    void installerScripts()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, started);
        QFETCH(bool, finished);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        // The path without the platform's own ending: InstallerScriptPath gives the file to write,
        // while RunInstallerScript takes the base itself.
        const QString base = dir.filePath("tools/haxm/silent_install");
        if (!script.isEmpty()) {
            QVERIFY(Host::Write(InstallerScriptPath(base), script));
        }
        // Limits for starting and for finishing, both generous, so a slow machine does not fail a
        // row.
        const InstallerRun run = RunInstallerScript(base, {"-v"}, 30000, 30000);
        QCOMPARE(run.started, started);
        QCOMPARE(run.finished, finished);
        if (finished) {
            QCOMPARE(run.exitCode, exitCode);
        }
        QCOMPARE(run.out, out);
        QCOMPARE(run.err, err);
    }

    // A script still running at the finish limit is ended, with what it started.
    void unfinishedScriptIsEnded()
    {
        QTemporaryDir dir;
        const QString base = dir.filePath("silent_install");
        const QString marker = dir.filePath("marker");
        // The background part would create the marker after one second, while the script itself
        // sleeps far beyond the limit of 300 ms. Ending only the shell would leave that part
        // alive, and the marker would appear during the wait of 1300 ms below.
        QVERIFY(Host::Write(InstallerScriptPath(base),
                            "(sleep 1; touch '" + marker.toUtf8() + "') &\nsleep 30\n"));
        const InstallerRun run = RunInstallerScript(base, {}, 30000, 300);
        QVERIFY(run.started);
        // Having started and not finished is a result of its own, which the accelerator check
        // treats as a failed installation.
        QVERIFY(!run.finished);
        QTest::qWait(1300);  // past the time the orphan would have touched the marker
        QVERIFY(!QFileInfo::exists(marker));
    }
};

// The full application is needed, not the one without a GUI, because the check's error boxes are
// widgets.
QTEST_MAIN(TestAccelerator)
#include "tst_accelerator.moc"
