// The connector client against the stand-in connector: finding the device
// after the connection (also only after a server restart), the refusals of
// guest commands, the drop table, overlapping drops, the failure texts, and
// ending hung commands when the client goes.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "app/ConfigManager.h"
#include "app/SignalStation.h"
#include "engine/KupClient.h"
#include "tests/support/Host.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/TestSupport.h"

using TestSupport::Host;
using TestSupport::LogCapture;
using TestSupport::ModalBoxCloser;

namespace {
// The number and the name below stand for the same device: the run file is given 5556, and the
// client is expected to make "emulator-5556" of it. Change one and the other must follow.
constexpr int kSerial = 5556;
const QString kTarget = QStringLiteral("emulator-5556");

// The test process poses as the engine: the run file is written under its own pid, and the same
// pid is handed to LoadRuntimeConfig.
qint64 OwnPid()
{
    return QCoreApplication::applicationPid();
}

// The arguments of one listing as the host records them, for comparing whole call sequences with
// EndedCalls().
QStringList List()
{
    return {"list", "targets"};
}

// A file of the given size that costs nothing on disk.
bool MakeSparse(const QString& path, qint64 size)
{
    // QFile::open does not create folders, so the parent has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // resize() sets the length without writing the bytes, so a size of 3 GiB takes no time and
    // next to no space on a file system that supports holes. If the open fails, resize is not
    // tried.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Files are handed to AppFileProcess as local file URLs. They need not exist, which lets the drop
// table name a missing one.
QList<QUrl> Urls(const QString& root, const QStringList& names)
{
    QList<QUrl> urls;
    for (const QString& name : names) {
        urls << QUrl::fromLocalFile(root + "/" + name);
    }
    return urls;
}

// Guest paths of the ended pushes. A push has "file" at index 2 and its guest path at index 5;
// value() gives an empty string past the end, so short calls such as {"kill"} drop out without an
// index check. A push that is still running is not counted.
QStringList Sends(const Host& host)
{
    QStringList sends;
    for (const QStringList& call : host.EndedCalls()) {
        if (call.value(2) == "file") {
            sends << call.value(5);
        }
    }
    // Pushes may end in a different order from the one they were started in. Sorting makes the
    // result comparable, so the expected lists must be in sorted order too.
    sends.sort();
    return sends;
}

// Counts ended installs, whose calls read {"-t", target, "app", "install", path}, so index 2 tells
// them from the pushes.
int Installs(const Host& host)
{
    int count = 0;
    for (const QStringList& call : host.EndedCalls()) {
        count += call.value(2) == "app" ? 1 : 0;
    }
    return count;
}
}  // namespace

// Fixture without members: a test builds the Host and KupClient it needs, so recorded calls and
// rules do not carry over. Where both are used the host is declared first and so destroyed last,
// and the client never outlives the connector it runs. SignalStation and ConfigManager are
// process-wide, which is why tests that go through them load the config again before emitting.
class TestKupClient : public QObject {
    Q_OBJECT

private:
    // A host with the connector in the SDK and an engine run file naming the
    // device; the client has found it.
    bool FoundDevice(Host& host, KupClient& client)
    {
        // Both steps must succeed before the client looks: the SDK holds the tool, the run file
        // makes the device appear in the listing.
        if (!host.MakeSdk() || !host.WriteRunFile(OwnPid(), kSerial)) {
            return false;
        }
        // The serial is set by hand because this path goes round OnGrpcInit and the loaded config.
        // FindDevice gives its answer on return, so callers can count the calls made so far
        // straight afterwards.
        client.SetSerial(kTarget);
        return client.FindDevice();
    }

private slots:
    // When initTestCase fails, Qt Test runs none of the test functions, so a connector that was
    // not built shows as one failure here and not as a timeout in each test.
    void initTestCase() { QVERIFY(QFileInfo::exists(Host::ConnectorProgram())); }

    void deviceFoundAfterTheConnection()
    {
        Host host;
        QVERIFY(host.MakeSdk());
        QVERIFY(host.WriteRunFile(OwnPid(), kSerial));
        // Comes after the run file has been written and before the announcement, since the client
        // takes the serial from what is loaded here.
        QVERIFY(ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(OwnPid())));
        QVERIFY(host.SetState({{"bootCompleted", true}, {"screenOn", true}}));
        ModalBoxCloser boxes;
        LogCapture log;
        KupClient client;
        // The spy has to be in place before the announcement; a signal sent earlier would not be
        // counted.
        QSignalSpy errors(&client, &KupClient::KupProcessError);

        // Stands in for the engine connection coming up. The client must already exist, because a
        // signal reaches just the receivers connected when it is emitted.
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        QVERIFY(TestSupport::WaitFor([&] { return client.IsDeviceFound(); },
                                     TestSupport::kComesWithinMs));
        QCOMPARE(client.Serial(), kTarget);
        // A device listed at the first try costs a single listing, with no "kill" and no repeat.
        QCOMPARE(host.EndedCalls(), QList<QStringList>{List()});
        QCOMPARE(log.Count("kup find device"), 1);

        const CommandResult awake = client.ExecuteShell(
            "dumpsys window policy | grep interactiveState", TestSupport::kComesWithinMs);
        QCOMPARE(awake.exitCode, 0);
        QVERIFY(awake.out.contains("interactiveState=INTERACTIVE_STATE_AWAKE"));
        // The whole command line, pipe included, travels as one argument, so it is the guest's
        // shell that splits it and not the host.
        QCOMPARE(
            host.EndedCalls().last(),
            (QStringList{"-t", kTarget, "shell", "dumpsys window policy | grep interactiveState"}));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(boxes.Count(), 0);
    }

    // 5 listings, one "kill", then the device is listed at the next one.
    void deviceListedOnlyAfterARestart()
    {
        Host host;
        QVERIFY(host.MakeSdk());
        QVERIFY(host.WriteRunFile(OwnPid(), kSerial));
        // Until a "kill" has been run, a listing shows the bare heading. After it the rule no
        // longer applies and the host's normal listing, with the device from the run file, comes
        // through.
        QVERIFY(host.SetRules({QJsonObject{{"command", "list"},
                                           {"untilKill", true},
                                           {"action", "print"},
                                           {"stdout", "List of targets attached\n"}}}));
        QVERIFY(ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(OwnPid())));
        ModalBoxCloser boxes;
        KupClient client;
        QSignalSpy errors(&client, &KupClient::KupProcessError);
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        QVERIFY(TestSupport::WaitFor([&] { return client.IsDeviceFound(); },
                                     TestSupport::kComesWithinMs));
        // The sixth listing, the first after the restart, finds the device, and the search stops
        // there.
        const QList<QStringList> expected{List(), List(), List(), List(), List(), {"kill"}, List()};
        QCOMPARE(host.EndedCalls(), expected);
        QTest::qWait(200);  // room for a late error, which must not come
        QCOMPARE(errors.count(), 0);
    }

    void deviceNeverListed()
    {
        Host host;
        QVERIFY(host.MakeSdk());
        QVERIFY(host.WriteRunFile(OwnPid(), kSerial));
        // Without "untilKill" the rule outlasts the restart, so the search has to give up. The
        // listed name is the target with one more digit: a search by prefix or substring would
        // wrongly take "emulator-55561" for "emulator-5556".
        QVERIFY(host.SetRules(
            {QJsonObject{{"command", "list"},
                         {"action", "print"},
                         {"stdout", "List of targets attached\nemulator-55561\tdevice\n"}}}));
        QVERIFY(ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(OwnPid())));
        ModalBoxCloser boxes;
        KupClient client;
        QSignalSpy errors(&client, &KupClient::KupProcessError);
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        // The error marks the end of the search, so the calls can be counted once it has come.
        QVERIFY(TestSupport::WaitForSignals(errors, 1, TestSupport::kComesWithinMs));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0), (QVariantList{"ERROR", "KUP_RUN_ABNORMAL"}));
        QCOMPARE(host.EndedCalls().size(), 8);  // 5 listings, kill, 2 listings
        QVERIFY(!client.IsDeviceFound());
        // The box opens later than the signal. Waiting for it keeps it from turning up in a later
        // test.
        QVERIFY(TestSupport::WaitFor([&] { return boxes.Shown("kup_run_abnormal"); },
                                     TestSupport::kComesWithinMs));
    }

    void runFileWithoutSerial()
    {
        Host host;
        QVERIFY(host.MakeSdk());
        // The run file is there under the right pid but has no serial entry, so the client has
        // nothing to look for.
        QVERIFY(Host::Write(
            host.LocalAppData() + QStringLiteral("/Temp/ovm/running/pid_%1.ini").arg(OwnPid()),
            "other=1\n"));
        QVERIFY(ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(OwnPid())));
        ModalBoxCloser boxes;
        LogCapture log;
        KupClient client;
        QSignalSpy errors(&client, &KupClient::KupProcessError);
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        // Checked with no wait: the error is raised while the announcement is still being handled,
        // before emit returns.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0), (QVariantList{"ERROR", "KUP_RUN_ABNORMAL"}));
        // The missing entry is read as 0, and that is the number the warning carries.
        QVERIFY2(log.Texts().contains("[Warning] Get kup port failed: 0 ."),
                 qPrintable(log.Texts().join('\n')));
        QTest::qWait(300);                 // room for a discovery, which must not come
        QVERIFY(host.Record().isEmpty());  // no discovery
    }

    void endedEngineBringsNoConnectorBox_data()
    {
        QTest::addColumn<bool>("endedFirst");
        // Its run file already gone when the announcement is read.
        QTest::newRow("announced after the end") << true;
        // The device goes with the engine while the client looks for it.
        QTest::newRow("ended during the search") << false;
    }

    // An engine that has ended takes the device with it: the connector's
    // failure to reach it is no fault to show, the engine's own box says it.
    void endedEngineBringsNoConnectorBox()
    {
        // Both rows set up a situation that brings KUP_RUN_ABNORMAL in the tests above; the one
        // difference is that EngineEnded is emitted, and that must keep the error and the box
        // away.
        QFETCH(bool, endedFirst);
        Host host;
        QVERIFY(host.MakeSdk());
        if (endedFirst) {
            // The same run file as in runFileWithoutSerial, where the announcement alone raises
            // the error at once.
            QVERIFY(Host::Write(
                host.LocalAppData() + QStringLiteral("/Temp/ovm/running/pid_%1.ini").arg(OwnPid()),
                "other=1\n"));
        } else {
            QVERIFY(host.WriteRunFile(OwnPid(), kSerial));
            QVERIFY(host.SetRules({QJsonObject{{"command", "list"},
                                               {"action", "print"},
                                               {"stdout", "List of targets attached\n"}}}));
        }
        QVERIFY(ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(OwnPid())));
        ModalBoxCloser boxes;
        KupClient client;
        QSignalSpy errors(&client, &KupClient::KupProcessError);
        SignalStation* station = SignalStation::GetInstance();
        if (endedFirst) {
            // The order is the point of this row: the end is known before the announcement is
            // handled.
            emit station->EngineEnded();
            emit station->OnGrpcInit(true);
        } else {
            emit station->OnGrpcInit(true);
            // One ended listing proves that the search is under way, so the end of the engine
            // falls in the middle of it.
            QVERIFY(TestSupport::WaitFor([&] { return host.EndedCalls().size() >= 1; },
                                         TestSupport::kComesWithinMs));
            emit station->EngineEnded();
            // 5 listings, kill, 2 listings: the search has given up.
            QVERIFY(TestSupport::WaitFor([&] { return host.EndedCalls().size() == 8; },
                                         TestSupport::kComesWithinMs));
        }
        QTest::qWait(300);  // room for a late error, which must not come
        QCOMPARE(errors.count(), 0);
        QCOMPARE(boxes.Count(), 0);
    }

    // Rows differ from the target by one feature each: a digit more, another number, a capital
    // letter. Whole names are compared, with case, and other lines in the listing do no harm.
    void targetsMatchWholeNames_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<bool>("found");
        QTest::newRow("listed") << "List of targets attached\nemulator-5556\tdevice\n" << true;
        QTest::newRow("among others") << "emulator-5554\tdevice\nemulator-5556\tdevice\n" << true;
        QTest::newRow("one more digit") << "emulator-55561\tdevice\n" << false;
        QTest::newRow("other target") << "emulator-5554\tdevice\n" << false;
        QTest::newRow("nothing") << "List of targets attached\n" << false;
        QTest::newRow("case differs") << "Emulator-5556\tdevice\n" << false;
    }

    void targetsMatchWholeNames()
    {
        QFETCH(QString, listing);
        QFETCH(bool, found);
        KupClient client;
        client.SetSerial(kTarget);
        // Sets the flag to true first. Without this the "false" rows would pass on a flag that had
        // never been set, and a parser that forgets to clear it would go unnoticed.
        client.ParseTargets("emulator-5556\tdevice\n");
        client.ParseTargets(listing);  // a later listing replaces the flag
        QCOMPARE(client.IsDeviceFound(), found);
    }

    void shellRefusedWithoutDevice()
    {
        Host host;
        QVERIFY(host.MakeSdk());
        KupClient client;
        client.SetSerial(kTarget);
        // The SDK is in place, but this client has not looked for the tool yet, so it refuses with
        // the text for the missing tool.
        CommandResult result = client.ExecuteShell("service check settings", 3000);
        QCOMPARE(result.exitCode, -1);
        QCOMPARE(result.out, QString("failed"));
        QCOMPARE(result.err, QString("Failure [ Can't Find Kup ]"));

        // No run file was written, so the listing is without the target and FindDevice fails. It
        // still leaves the tool path set, which moves the next refusal on to its second reason.
        QVERIFY(!client.FindDevice());  // the tool is known now, the device is not listed
        QVERIFY(!client.ToolPath().isEmpty());
        // Taken after FindDevice, whose own listings would otherwise be counted against the
        // refused command.
        const int calls = host.EndedCalls().size();
        result = client.ExecuteShell("service check settings", 3000);
        QCOMPARE(result.exitCode, -1);
        QCOMPARE(result.out, QString("failed"));
        QCOMPARE(result.err,
                 QString("Failure [ Can't Find Device, May Be Kup Is Not Normal Running "));
        QCOMPARE(host.EndedCalls().size(), calls);  // the tool was not started
    }

    void dropTable_data()
    {
        QTest::addColumn<QStringList>("items");  // "name", "name/" for a folder, "name=size" sparse
        QTest::addColumn<QString>("error");      // KupProcessError code, or empty
        QTest::addColumn<QStringList>("opened");  // OpenProcessDlg texts
        QTest::addColumn<QStringList>("sends");   // guest paths sent
        QTest::addColumn<int>("installs");
        QTest::addColumn<int>("pendingPushes");  // as the check left them

        // Nothing dropped is an error of its own; no dialog opens.
        QTest::newRow("empty") << QStringList{} << "DRAG_FILE_EMPTY" << QStringList{}
                               << QStringList{} << 0 << 0;
        // Both suffixes count as packages. They are installed under the "APP" dialog and add
        // nothing to the pending pushes.
        QTest::newRow("packages") << QStringList{"a.apk", "b.bnd"} << "" << QStringList{"APP"}
                                  << QStringList{} << 2 << 0;
        // The suffix is compared with its case, so "C.APK" is pushed to the download folder like
        // an ordinary file.
        QTest::newRow("capital APK is a file") << QStringList{"C.APK"} << "" << QStringList{"File"}
                                               << QStringList{"/sdcard/Download/C.APK"} << 0 << 1;
        // One package among files refuses the whole drop: "a.bnd" is not installed and "t.txt" is
        // not sent.
        QTest::newRow("mixed") << QStringList{"a.bnd", "t.txt"} << "SELECT_FILES_ERR"
                               << QStringList{} << QStringList{} << 0 << 0;
        // A folder is one push, not one for each file in it, so two items leave a count of 2.
        QTest::newRow("folder and file")
            << QStringList{"dir/", "f.txt"} << "" << QStringList{"File"}
            << QStringList{"/sdcard/Download/dir", "/sdcard/Download/f.txt"} << 0 << 2;
        // 3221225472 is 3 * 1024 * 1024 * 1024, and a file of just that size is still taken. The
        // next row has one byte more and is refused.
        QTest::newRow("exactly the limit")
            << QStringList{"limit.img=3221225472"} << "" << QStringList{"File"}
            << QStringList{"/sdcard/Download/limit.img"} << 0 << 1;
        // The check ends at the second item: the count stays at 2, and "missing.txt" brings no
        // error of its own. "a.txt" was fine by itself but is not sent either, as nothing starts
        // before all items have passed.
        QTest::newRow("second too large")
            << QStringList{"a.txt", "big.img=3221225473", "missing.txt"} << "DRAG_FILE_TOO_LARGE"
            << QStringList{} << QStringList{} << 0 << 2;
    }

    void dropTable()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, error);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, sends);
        QFETCH(int, installs);
        QFETCH(int, pendingPushes);

        Host host;
        ModalBoxCloser boxes;
        KupClient client;
        QVERIFY(FoundDevice(host, client));
        // The listing made by FoundDevice is already recorded, so a refused drop is measured
        // against this count and not against zero.
        const int callsBefore = host.EndedCalls().size();

        const QString files = host.Root() + "/drop";
        QStringList names;
        for (const QString& item : items) {
            if (item.endsWith('/')) {
                // Writing a file two levels down creates the folder on the way, and later shows
                // that the push took the tree along.
                QVERIFY(Host::Write(files + "/" + item + "inner/note.txt", "inside\n"));
                // The slash is just the table's mark for a folder. "dir/" becomes "dir", so the
                // guest path ends in the folder's name.
                names << item.chopped(1);
            } else if (item.contains('=')) {
                const QString name = item.section('=', 0, 0);
                if (name != "missing.txt") {
                    // "limit.img=3221225472" splits into the name and the size. The size is above
                    // 2147483647, the largest 32-bit int, so it is read as a 64-bit number.
                    QVERIFY(MakeSparse(files + "/" + name, item.section('=', 1).toLongLong()));
                }
                names << name;
            } else {
                // A missing file keeps its place in the drop while nothing is written for it.
                if (item != "missing.txt") {
                    QVERIFY(Host::Write(files + "/" + item, "content of " + item.toUtf8()));
                }
                names << item;
            }
        }
        QSignalSpy errors(&client, &KupClient::KupProcessError);
        QSignalSpy extra(&client, &KupClient::KupExtraError);
        QSignalSpy open(&client, &KupClient::OpenProcessDlg);
        QSignalSpy close(&client, &KupClient::DragProcessDlgClose);

        // The check and the opening of the dialog happen inside this call, so the texts and the
        // refusal can be read right after it. The transfers themselves end later.
        client.AppFileProcess(Urls(files, names));
        QStringList openedTexts;
        for (const QList<QVariant>& signal : open) {
            openedTexts << signal.at(0).toString();
        }
        QCOMPARE(openedTexts, opened);
        if (!error.isEmpty()) {
            QCOMPARE(errors.count(), 1);
            QCOMPARE(errors.at(0), (QVariantList{"ERROR", error}));
            // The count is left standing after a refusal, which shows how far the check had come.
            QCOMPARE(client.PendingPushes(), pendingPushes);
            QTest::qWait(200);  // room for a close, which must not come
            QCOMPARE(close.count(), 0);
            QCOMPARE(host.EndedCalls().size(), callsBefore);  // nothing started
            return;
        }
        // The close signal comes after the last transfer, so from here on the recorded calls are
        // complete.
        QVERIFY(TestSupport::WaitForSignals(close, 1, TestSupport::kComesWithinMs));
        QCOMPARE(close.count(), 1);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(extra.count(), 0);
        QCOMPARE(Sends(host), sends);
        QCOMPARE(Installs(host), installs);
        // The count is not run down as pushes end: "folder and file" still reads 2 after the
        // dialog has closed.
        QCOMPARE(client.PendingPushes(), pendingPushes);
        for (const QString& guest : sends) {
            // A recorded call shows merely that the tool was started with the right path; the file
            // in the guest folder shows that it arrived.
            QVERIFY2(QFileInfo::exists(host.StateDir() + "/guest-files" + guest),
                     qPrintable(guest));
        }
        if (items.contains("dir/")) {
            QFile note(host.StateDir() + "/guest-files/sdcard/Download/dir/inner/note.txt");
            QVERIFY(note.open(QIODevice::ReadOnly));
            QCOMPARE(note.readAll(), QByteArray("inside\n"));
        }
        if (installs > 0) {
            QCOMPARE(host.State().value("installedPackages").toArray().size(), installs);
        }
        QCOMPARE(boxes.Count(), 0);
    }

    // A second drop while the first still runs: neither resets the other, the
    // dialog closes once, after both.
    void overlappingDropsCloseOnceAfterBoth()
    {
        Host host;
        ModalBoxCloser boxes;
        KupClient client;
        QVERIFY(FoundDevice(host, client));
        // Set after the device has been found, and limited to "slow.txt": that push takes 3000 ms,
        // while the others run at normal speed.
        QVERIFY(host.SetRules({QJsonObject{
            {"command", "send"}, {"contains", "slow.txt"}, {"action", "delay"}, {"ms", 3000}}}));
        const QString files = host.Root() + "/drop";
        for (const char* name : {"slow.txt", "fast.txt", "later.txt"}) {
            QVERIFY(Host::Write(files + "/" + name, name));
        }
        QSignalSpy close(&client, &KupClient::DragProcessDlgClose);
        client.AppFileProcess(Urls(files, {"slow.txt"}));
        // Sent with no event loop turn in between, so the first drop is still open when the second
        // arrives.
        client.AppFileProcess(Urls(files, {"fast.txt"}));

        // Ended pushes are what is counted, so the first to appear is "fast.txt" while the slow
        // one sleeps. Its end must not close the dialog; the 300 ms below fit well within the 3000
        // ms delay.
        QVERIFY(TestSupport::WaitFor([&] { return Sends(host).size() == 1; },
                                     TestSupport::kComesWithinMs));
        QTest::qWait(300);           // room for an early close, which must not come
        QCOMPARE(close.count(), 0);  // the slow push is still running
        QVERIFY(TestSupport::WaitForSignals(close, 1, TestSupport::kComesWithinMs));
        QCOMPARE(Sends(host).size(), 2);
        QTest::qWait(300);  // room for a second close, which must not come
        QCOMPARE(close.count(), 1);

        // After both have ended the client must start afresh: a third drop brings a second close,
        // and the pending count is 1, not 3.
        client.AppFileProcess(Urls(files, {"later.txt"}));
        QVERIFY(TestSupport::WaitForSignals(close, 2, TestSupport::kComesWithinMs));
        QCOMPARE(close.count(), 2);
        QCOMPARE(client.PendingPushes(), 1);
        QCOMPARE(boxes.Count(), 0);
    }

    void failureTexts_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("code");   // empty: no error at all
        QTest::addColumn<QString>("extra");  // empty: KupProcessError

        QTest::newRow("success") << 0 << "Success\n"
                                 << ""
                                 << ""
                                 << "";
        // The text is cut from "Failure" up to its last colon and " ]" is put after it: "Failure
        // [INSTALL_FAILED_OLDER_SDK" + " ]". The reason in words is dropped, the code stays.
        QTest::newRow("failure code and reason")
            << 1 << ""
            << "Failure [INSTALL_FAILED_OLDER_SDK: needs a newer guest]"
            << "KUP_EXECUTE_FAIL"
            << "Failure [INSTALL_FAILED_OLDER_SDK ]";
        // What stands before "Failure" is dropped, with the colon in "kup:".
        QTest::newRow("text before the failure") << 1 << ""
                                                 << "kup: Failure [CODE: reason]"
                                                 << "KUP_EXECUTE_FAIL"
                                                 << "Failure [CODE ]";
        // The last colon decides, not the first, so "CODE: a" is kept and just "b" is lost.
        QTest::newRow("last colon inside the reason") << 1 << ""
                                                      << "Failure [CODE: a: b]"
                                                      << "KUP_EXECUTE_FAIL"
                                                      << "Failure [CODE: a ]";
        // The one colon stands before "Failure" and must not be used as the cut. The text is kept
        // to its end, and " ]" follows the bracket already there.
        QTest::newRow("colon only before the failure") << 1 << ""
                                                       << "kup: Failure [CODE]"
                                                       << "KUP_EXECUTE_FAIL"
                                                       << "Failure [CODE] ]";
        // The failure text goes before the word "failed" on standard output, which alone would
        // give FILE_PATH_ERR. With no colon nothing is cut, and the text's own last space plus "
        // ]" makes two spaces.
        QTest::newRow("empty install path") << -1 << "failed"
                                            << "Failure [ EMPTY FILE "
                                            << "KUP_EXECUTE_FAIL"
                                            << "Failure [ EMPTY FILE  ]";
        QTest::newRow("empty send path") << -1 << "failed"
                                         << "Failure [ EMPTY FILE ]"
                                         << "KUP_EXECUTE_FAIL"
                                         << "Failure [ EMPTY FILE ] ]";
        // Exit code 0 is not taken as success by itself. The text from "error:" on is shown as it
        // is, newline included, with no bracket added.
        QTest::newRow("error on standard output with exit 0") << 0 << "pushing\nerror: disk full\n"
                                                              << ""
                                                              << "KUP_EXECUTE_FAIL"
                                                              << "error: disk full\n";
        // The bare word "failed" is enough for an error but gives no reason to show, so the
        // general signal is used.
        QTest::newRow("failed word with exit 0") << 0 << "push failed"
                                                 << ""
                                                 << "FILE_PATH_ERR"
                                                 << "";
        // A non-zero exit is an error even without a word of output.
        QTest::newRow("exit 1 and nothing said") << 1 << ""
                                                 << ""
                                                 << "FILE_PATH_ERR"
                                                 << "";
        QTest::newRow("did not start") << -1 << ""
                                       << ""
                                       << "FILE_PATH_ERR"
                                       << "";
    }

    void failureTexts()
    {
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QString, code);
        QFETCH(QString, extra);
        ModalBoxCloser boxes;
        KupClient client;
        QSignalSpy process(&client, &KupClient::KupProcessError);
        QSignalSpy extraErrors(&client, &KupClient::KupExtraError);
        // The result is handed in directly, with no host or tool, and the signals are sent before
        // the call returns.
        client.HandleResult({exitCode, out, err});
        if (code.isEmpty()) {
            QCOMPARE(process.count() + extraErrors.count(), 0);
        } else if (extra.isEmpty()) {
            // An error goes out through one of the two signals, not both, or the user would be
            // told twice.
            QCOMPARE(extraErrors.count(), 0);
            QCOMPARE(process.count(), 1);
            QCOMPARE(process.at(0), (QVariantList{"ERROR", code}));
        } else {
            QCOMPARE(process.count(), 0);
            QCOMPARE(extraErrors.count(), 1);
            QCOMPARE(extraErrors.at(0), (QVariantList{"ERROR", code, extra}));
        }
    }

    // The tool's own failure text reaches the user's box.
    void failedInstallShowsTheToolsReason()
    {
        Host host;
        ModalBoxCloser boxes;
        KupClient client;
        QVERIFY(FoundDevice(host, client));
        // An empty file still counts as a package by its name, so it reaches the tool, and the
        // tool is what refuses it.
        QVERIFY(Host::Write(host.Root() + "/drop/empty.apk", ""));
        QSignalSpy close(&client, &KupClient::DragProcessDlgClose);
        client.AppFileProcess(Urls(host.Root() + "/drop", {"empty.apk"}));
        // The dialog closes after a failed install too; the box comes separately and may be later.
        QVERIFY(TestSupport::WaitForSignals(close, 1, TestSupport::kComesWithinMs));
        QVERIFY(
            TestSupport::WaitFor([&] { return boxes.Count() == 1; }, TestSupport::kComesWithinMs));
        QVERIFY2(boxes.Shown("Failure [INSTALL_PARSE_FAILED_NOT_APK ]"),
                 qPrintable(boxes.Boxes().value(0).join('|')));
    }

    // Without the tool the install reports it, and the dialog still closes.
    void installWithoutTheTool()
    {
        Host host;
        QVERIFY(Host::Write(host.Root() + "/drop/a.apk", "pkg"));
        ModalBoxCloser boxes;
        KupClient client;
        QSignalSpy extra(&client, &KupClient::KupExtraError);
        QSignalSpy close(&client, &KupClient::DragProcessDlgClose);
        // No SDK was made here, so the install fails before any tool is started.
        client.AppFileProcess(Urls(host.Root() + "/drop", {"a.apk"}));
        QVERIFY(TestSupport::WaitForSignals(close, 1, TestSupport::kComesWithinMs));
        QCOMPARE(extra.count(), 1);
        // Two spaces stand before the bracket, as in the "empty install path" row: the failure
        // text ends in a space and " ]" is added to it.
        QCOMPARE(extra.at(0),
                 (QVariantList{"ERROR", "KUP_EXECUTE_FAIL", "Failure [ Can't Find Kup  ]"}));
        // The error travels to the box queued: a test that ends before the box
        // has shown leaves it to open, with nobody to close it, in a later test.
        QVERIFY(TestSupport::WaitFor([&] { return boxes.Shown("Failure [ Can't Find Kup  ]"); },
                                     TestSupport::kComesWithinMs));
    }

    // An install found later (device check at install time) still goes through.
    void installChecksTheDeviceOnce()
    {
        Host host;
        QVERIFY(host.MakeSdk());
        QVERIFY(host.WriteRunFile(OwnPid(), kSerial));
        QVERIFY(Host::Write(host.Root() + "/drop/a.apk", "pkg"));
        KupClient client;
        client.SetSerial(kTarget);
        // Running "kill" makes the client find the tool without listing anything, so the install
        // below has to check for the device itself.
        client.KillKup();  // the tool is known, the device not yet
        QVERIFY(!client.IsDeviceFound());
        const CommandResult result = client.InstallApp(host.Root() + "/drop/a.apk");
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.contains("Success"));
        QVERIFY(client.IsDeviceFound());
        // Exactly one listing stands between the "kill" and the install: the device check is made
        // once and its answer is used.
        const QList<QStringList> expected{
            {"kill"}, List(), {"-t", kTarget, "app", "install", host.Root() + "/drop/a.apk"}};
        QCOMPARE(host.EndedCalls(), expected);
    }

    // The client's hung commands end with it; nothing waits for ever.
    void destroyingTheClientEndsHungCommands()
    {
        Host host;
        // Held by pointer so that the client can be destroyed at a chosen moment while the host
        // and the hung command still exist.
        auto client = std::make_unique<KupClient>();
        QVERIFY(FoundDevice(host, *client));
        // Comes after FoundDevice and matches "install", so the listing has gone through and just
        // the install hangs.
        QVERIFY(host.SetRules({QJsonObject{{"command", "install"}, {"action", "hang"}}}));
        QVERIFY(Host::Write(host.Root() + "/drop/a.apk", "pkg"));
        client->AppFileProcess(Urls(host.Root() + "/drop", {"a.apk"}));
        // A hung command does not end and so does not show in EndedCalls(); the "hang" line in the
        // raw record is the proof that it is running. Destroying the client earlier might miss it.
        QVERIFY(TestSupport::WaitFor(
            [&] {
                for (const QJsonObject& line : host.Record()) {
                    if (line.value("event").toString() == "hang") {
                        return true;
                    }
                }
                return false;
            },
            TestSupport::kComesWithinMs));
        // This is the real check: a destructor that waited for the hung install to finish by
        // itself would not return, and the line below would not be reached.
        client.reset();
        QVERIFY(client == nullptr);
    }
};

QTEST_MAIN(TestKupClient)
#include "tst_kupclient.moc"
