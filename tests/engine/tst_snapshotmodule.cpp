// SnapshotModule over its own client and the stand-in engine served
// in process: the capability gate, the answers in its signals, and the
// caller's record left alone.
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "engine/EmulatorClient.h"
#include "engine/SnapshotModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/TestSupport.h"

using TestSupport::InProcessEngine;

// Drives a SnapshotModule against an engine that the test object keeps running for the whole run,
// and reads the results from signal spies. The engine is started once and must answer before any
// test runs; before each test the capability is switched on and the call record cleared, so a test
// may switch it off or count calls without disturbing the next. Positive results are awaited with
// a time limit, while silence is judged after the thread pool has drained. Each test uses snapshot
// names of its own, because the engine is shared.
Q_DECLARE_METATYPE(std::string)

namespace {
// The values differ from what the engine reports (retValue 42 against its 0, folderSize 7 against
// 4096, "logical" against "known"), so a signal filled from the caller's record instead of the
// answer fails the comparison.
SnapshotParamClient Snapshot(const char* name)
{
    SnapshotParamClient snapshot;
    snapshot.fileName = name;
    snapshot.logicalName = "logical";
    snapshot.description = "described";
    snapshot.retValue = 42;
    snapshot.folderSize = 7;
    return snapshot;
}

// Compares field by field, so a field added to SnapshotParamClient has to be added here too;
// otherwise a module that changes it in the caller's record goes unnoticed.
bool SameRecord(const SnapshotParamClient& a, const SnapshotParamClient& b)
{
    return a.fileName == b.fileName && a.snapshotIsValid == b.snapshotIsValid &&
           a.logicalName == b.logicalName && a.creationTime == b.creationTime &&
           a.displayWidget == b.displayWidget && a.snapshotIsParent == b.snapshotIsParent &&
           a.description == b.description && a.folderSize == b.folderSize &&
           a.imagePath == b.imagePath && a.retValue == b.retValue;
}

// Waits for the global pool only, up to the limit, and drops the result: a timeout does not fail
// the test by itself. It does not run the event loop, so callers that expect queued signals must
// still process events.
void WaitForTasks()
{
    QThreadPool::globalInstance()->waitForDone(TestSupport::kComesWithinMs);
}
}  // namespace

class TestSnapshotModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusesWhileCapabilityIsOff();
    void reportsTakeAndLoad();
    void reportsParamsWithRequestedName();
    void reportsEditsAndDeletes();
    void failedCallEmitsNothing();

private:
    // Built in initTestCase, not in the constructor. The modules are locals of the tests and hold
    // a pointer to its client, so the engine outlives them.
    std::unique_ptr<InProcessEngine> engine_;
    VirtualDeviceCapabilities capabilities_;
};

void TestSnapshotModule::initTestCase()
{
    engine_ = std::make_unique<InProcessEngine>();
    // A failed QVERIFY here makes Qt Test skip all the tests, so none of them runs against an
    // engine that is not up.
    QVERIFY(engine_->IsStarted());
    QVERIFY(engine_->WaitBooted());
    QVERIFY(TestSupport::WaitAnswered(engine_->Client()));
}

void TestSnapshotModule::init()
{
    // Undoes refusesWhileCapabilityIsOff, which leaves the shared object switched off.
    capabilities_.SetSnapshotCapable(true);
    engine_->Record().Clear();
}

void TestSnapshotModule::refusesWhileCapabilityIsOff()
{
    capabilities_.SetSnapshotCapable(false);
    SnapshotModule module(&engine_->Client(), &capabilities_);
    QSignalSpy saved(&module, &SnapshotModule::SaveCompleted);
    SnapshotParamClient snapshot = Snapshot("off");
    // ignoreMessage arms one expected message, and the test fails if it never comes. One is armed
    // before each call, so all three calls have to be refused, not just the first.
    QTest::ignoreMessage(QtInfoMsg, "please wait for connect");
    module.TakeSnapshot(snapshot);
    QTest::ignoreMessage(QtInfoMsg, "please wait for connect");
    module.DelSnapshot(snapshot);
    QTest::ignoreMessage(QtInfoMsg, "please wait for connect");
    module.SetSaveSnapshotOnExit(SaveSnapshotOnExitClient{1, 1});
    // A call that slipped through the gate would run on the pool; draining it first gives such a
    // call time to reach the record before the record is checked for being empty.
    WaitForTasks();
    QCOMPARE(saved.count(), 0);
    QVERIFY(engine_->Record().Events().isEmpty());

    // No capabilities object at all counts as off, not as a crash.
    SnapshotModule orphan(&engine_->Client(), nullptr);
    QTest::ignoreMessage(QtInfoMsg, "please wait for connect");
    orphan.LoadSnapshot(snapshot);
}

void TestSnapshotModule::reportsTakeAndLoad()
{
    SnapshotModule module(&engine_->Client(), &capabilities_);
    QSignalSpy saved(&module, &SnapshotModule::SaveCompleted);
    QSignalSpy loaded(&module, &SnapshotModule::LoadCompleted);
    SnapshotParamClient snapshot = Snapshot("taken");
    const SnapshotParamClient before = snapshot;
    module.TakeSnapshot(snapshot);
    // The save is awaited before the load starts, so the two requests cannot overlap and each spy
    // holds the answer to its own call.
    QVERIFY(TestSupport::WaitForSignals(saved, 1, TestSupport::kComesWithinMs));
    QCOMPARE(saved.first().at(0).toInt(), 0);  // the engine's retValue, not the caller's 42
    QCOMPARE(saved.first().at(1).value<std::string>(), std::string("taken"));
    module.LoadSnapshot(snapshot);
    QVERIFY(TestSupport::WaitForSignals(loaded, 1, TestSupport::kComesWithinMs));
    QCOMPARE(loaded.first().at(1).value<std::string>(), std::string("taken"));
    QVERIFY(SameRecord(snapshot, before));
}

void TestSnapshotModule::reportsParamsWithRequestedName()
{
    // The size 4096 is the marker for this test: it has to come back both as the second argument
    // of the info signal and as the first of the folder size signal.
    engine_->Service().AddSnapshot("known", 4096);
    SnapshotModule module(&engine_->Client(), &capabilities_);
    QSignalSpy params(&module, &SnapshotModule::GetSnapshotParamSuccess);
    QSignalSpy info(&module, &SnapshotModule::GetInfoAfterSelectSuccess);
    QSignalSpy size(&module, &SnapshotModule::GetFolderSizeSuccess);
    QSignalSpy path(&module, &SnapshotModule::GetImagePath);
    SnapshotParamClient snapshot = Snapshot("known");
    const SnapshotParamClient before = snapshot;
    module.GetSnapshotParam(snapshot);
    module.GetInfoAfterSelectChanged(snapshot);
    module.GetSnapshotFolderSize(snapshot);
    module.GetSnapshotImagePath(snapshot);
    WaitForTasks();
    // The four requests were issued without waiting in between, so their answers may come in any
    // order. Draining the pool ends the tasks; qWaitFor also runs the event loop, which delivers
    // signals still queued for this thread.
    QVERIFY(QTest::qWaitFor(
        [&] { return params.count() && info.count() && size.count() && path.count(); },
        TestSupport::kComesWithinMs));

    const QList<QVariant> p = params.first();
    QVERIFY(p.at(0).toLongLong() > 0);
    QCOMPARE(p.at(1).value<std::string>(), std::string("known"));  // the engine's logical name
    QCOMPARE(p.at(2).toBool(), true);
    QCOMPARE(p.at(3).value<std::string>(), std::string("known"));  // the requested file name
    QCOMPARE(info.first().at(1).toULongLong(), 4096ull);
    QCOMPARE(size.first().at(0).toULongLong(), 4096ull);
    QVERIFY(
        QString::fromStdString(path.first().at(0).value<std::string>()).endsWith("screenshot.png"));
    QVERIFY(SameRecord(snapshot, before));
}

void TestSnapshotModule::reportsEditsAndDeletes()
{
    engine_->Service().AddSnapshot("edited", 1);
    SnapshotModule module(&engine_->Client(), &capabilities_);
    QSignalSpy edited(&module, &SnapshotModule::EditSnapshotComplete);
    QSignalSpy description(&module, &SnapshotModule::GetDescripForEditSuccess);
    QSignalSpy parent(&module, &SnapshotModule::SetSnapshotAsParentComplete);
    QSignalSpy deleted(&module, &SnapshotModule::SnapshotDelSuccess);
    QSignalSpy exitParams(&module, &SnapshotModule::SaveSnapshotOnExitParamComplete);

    SnapshotParamClient snapshot = Snapshot("edited");
    snapshot.description = "new words";
    module.EditSnapshot(snapshot);
    // Each step waits for its signal before the next one starts: the description can be read back
    // as "new words" only after the edit has taken effect, and the delete must come after
    // everything that needs the snapshot.
    QVERIFY(TestSupport::WaitForSignals(edited, 1, TestSupport::kComesWithinMs));
    QCOMPARE(edited.first().at(0).value<std::string>(), std::string("edited"));
    module.GetSnapshotDescription(snapshot);
    QVERIFY(TestSupport::WaitForSignals(description, 1, TestSupport::kComesWithinMs));
    QCOMPARE(description.first().at(0).value<std::string>(), std::string("new words"));
    module.SetSnapshotAsParent(snapshot);
    QVERIFY(TestSupport::WaitForSignals(parent, 1, TestSupport::kComesWithinMs));
    module.DelSnapshot(snapshot);
    QVERIFY(TestSupport::WaitForSignals(deleted, 1, TestSupport::kComesWithinMs));
    // The two values differ, so an exchange of the arguments on the way to the signal would show.
    module.SetSaveSnapshotOnExit(SaveSnapshotOnExitClient{2, 1});
    QVERIFY(TestSupport::WaitForSignals(exitParams, 1, TestSupport::kComesWithinMs));
    QCOMPARE(exitParams.first().at(0).toInt(), 2);
    QCOMPARE(exitParams.first().at(1).toInt(), 1);
}

void TestSnapshotModule::failedCallEmitsNothing()
{
    SnapshotModule module(&engine_->Client(), &capabilities_);
    QSignalSpy saved(&module, &SnapshotModule::SaveCompleted);
    QSignalSpy deleted(&module, &SnapshotModule::SnapshotDelSuccess);
    engine_->Service().SetCallFault("TakeSnapshot", 13);
    SnapshotParamClient snapshot = Snapshot("refused");
    module.TakeSnapshot(snapshot);
    module.DelSnapshot(Snapshot("never-taken"));  // NOT_FOUND
    WaitForTasks();
    // Put back before the first comparison, since a failing QCOMPARE returns at once and would
    // leave the fault set in the engine that later tests share.
    engine_->Service().SetCallFault("TakeSnapshot", 0);
    // Both calls did reach the engine, so the missing signals below come from the failed answers
    // and not from the capability gate.
    QCOMPARE(engine_->Record().Calls("TakeSnapshot").size(), 1);
    QCOMPARE(engine_->Record().Calls("DelSnapshot").size(), 1);
    // Delivers signals that are still queued; without it the zero counts could merely mean that
    // nothing had been delivered yet.
    QCoreApplication::processEvents();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(deleted.count(), 0);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSnapshotModule)
#include "tst_snapshotmodule.moc"
