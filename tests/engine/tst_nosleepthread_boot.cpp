// The guest-status watcher on a phone booted without the quick-boot snapshot,
// started by the screen widget on the engine connection as the engine manager
// announces it: polls until the guest answers awake, announces the start once,
// sends nothing else, and stops with the widget or once the engine has ended.
// Also what the connection sends the engine, and a failed connection.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "engine/BootSnapshotFlag.h"
#include "engine/NoSleepThread.h"
#include "tests/support/FeatureDevice.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/TestSupport.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"

using Device = TestSupport::FeatureDevice;

class TestNoSleepThreadBoot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        // The screen and its watcher get the device's own client; the
        // process-wide input module, which the connection hands the
        // orientation, reaches the engine through the process-wide one.
        QVERIFY(device_.ServeProcessWideClient());
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
        BootSnapshotFlag::GetInstance()->Set(false);
    }

    // Asleep twice, awake on the third poll: one announcement no sooner than
    // two poll intervals in, then silence.
    void announcesTheStartOnceTheGuestIsAwake()
    {
        const QString awake = NoSleepThread::kAwakeCommand;
        QVERIFY(device_.SetRules(
            {Device::Answer(awake, "    interactiveState=INTERACTIVE_STATE_SLEEP\n", 2)}));
        auto screen = std::make_unique<EmulatorWindowEvent>(device_.Client());
        screen->Setup();
        QSignalSpy started(SignalStation::GetInstance(), &SignalStation::OsStartIsOk);
        QSignalSpy charging(SignalStation::GetInstance(), &SignalStation::PublishChargingState);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(device_.Connect());
        QVERIFY(screen->Watcher());

        QVERIFY(QTest::qWaitFor([&] { return started.count() > 0; }, TestSupport::kComesWithinMs));
        const qint64 at = clock.elapsed();
        // Polls are spaced by the interval; how late a loaded machine runs
        // them is no fault, so only the earliest time is bounded.
        QVERIFY2(at >= 2 * NoSleepThread::kOsStatusIntervalMs, qPrintable(QString::number(at)));
        QCOMPARE(device_.ShellCommands().size(), 3);
        // Two more polls, which must not come.
        QTest::qWait(2 * NoSleepThread::kOsStatusIntervalMs + 500);
        QCOMPARE(started.count(), 1);
        QCOMPARE(charging.count(), 0);
        QCOMPARE(device_.ShellCommands(), (QStringList{awake, awake, awake}));

        // The connection itself: the sub-window refresh and the window's
        // orientation as the physical model, once. Both go out on the
        // thread pool, which a loaded machine may run late.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !device_.Record().Calls("EmulatorRefreshSubWind").isEmpty() &&
                       !device_.Requests("setPhysicalModel").isEmpty();
            },
            TestSupport::kComesWithinMs));
        QCOMPARE(device_.Record().Calls("EmulatorRefreshSubWind").size(), 1);
        QCOMPARE(device_.Requests("setPhysicalModel").size(), 1);
        QCOMPARE(
            device_.Requests("setPhysicalModel").first().value("value").toObject().value("data"),
            QJsonValue(QJsonArray{0, 0, 0}));

        // Another announcement of the connection makes no second watcher.
        NoSleepThread* watcher = screen->Watcher();
        QVERIFY(device_.Connect());
        QCOMPARE(screen->Watcher(), watcher);
    }

    // A watcher still polling stops with its widget: no command after it.
    void stopsWithTheWidget()
    {
        std::unique_ptr<EmulatorWindowEvent> screen = StartPolling();
        QVERIFY(screen);
        screen.reset();
        const int after = device_.ShellCommands().size();
        // Two more polls, which must not come.
        QTest::qWait(NoSleepThread::kOsStatusIntervalMs * 2 + 300);
        QCOMPARE(device_.ShellCommands().size(), after);
    }

    void failedConnectionReportsAndWatchesNothing()
    {
        TestSupport::ModalBoxCloser boxes;
        EmulatorWindowEvent screen(device_.Client());
        screen.Setup();
        QVERIFY(QMetaObject::invokeMethod(&screen, "OnGrpcInit", Q_ARG(bool, false)));
        QCOMPARE(boxes.Count(), 1);
        QVERIFY(!screen.Watcher());
    }

    // Once the engine has ended nothing of the guest answers: a watcher still
    // polling starts no command after it, while its widget stays. Last: the
    // connector client takes the engine for gone from here on too.
    void stopsWhenTheEngineEnds()
    {
        std::unique_ptr<EmulatorWindowEvent> screen = StartPolling();
        QVERIFY(screen);
        emit SignalStation::GetInstance()->EngineEnded();
        const int started = StartedShellCommands();
        // Two more polls, which must not come.
        QTest::qWait(NoSleepThread::kOsStatusIntervalMs * 2 + 300);
        QCOMPARE(StartedShellCommands(), started);
        QVERIFY(screen->Watcher());
    }

private:
    // A widget whose watcher polls a guest that never wakes, once it has
    // polled; null when it does not.
    std::unique_ptr<EmulatorWindowEvent> StartPolling()
    {
        if (!device_.SetRules({Device::Answer(NoSleepThread::kAwakeCommand,
                                              "interactiveState=INTERACTIVE_STATE_SLEEP\n")})) {
            return nullptr;
        }
        auto screen = std::make_unique<EmulatorWindowEvent>(device_.Client());
        screen->Setup();
        const int before = device_.ShellCommands().size();
        if (!device_.Connect() ||
            !QTest::qWaitFor([&] { return device_.ShellCommands().size() > before; },
                             TestSupport::kComesWithinMs)) {
            return nullptr;
        }
        return screen;
    }

    // The guest shell commands the connector has begun, ended or not.
    int StartedShellCommands()
    {
        int count = 0;
        for (const QJsonObject& call : TestSupport::ReadJsonLines(device_.Host().RecordPath())) {
            count += call.value("event") == "start" &&
                             call.value("argv").toArray().contains(QJsonValue("shell"))
                         ? 1
                         : 0;
        }
        return count;
    }

    Device device_;
};

QTEST_MAIN(TestNoSleepThreadBoot)
#include "tst_nosleepthread_boot.moc"
