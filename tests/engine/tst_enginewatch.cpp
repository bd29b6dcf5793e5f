// The watchers of a running engine, against the stand-in served in process:
// the heartbeat (first contact, then the front end's state, and the quit once
// the engine is gone), the restart watchdog (the same checks, ending in its
// announcement) and the snapshot-on-exit wait. No engine process belongs to
// this test, so the engine never counts as running here.
#include <QCoreApplication>
#include <QScopeGuard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

#include "app/SignalStation.h"
#include "engine/EmulatorClient.h"
#include "engine/HeartBeatThread.h"
#include "engine/RestartThread.h"
#include "engine/SnapshotTimer.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/LogCapture.h"

using TestSupport::InProcessEngine;

Q_DECLARE_METATYPE(EngineEnd::Service)

namespace {
constexpr int kUnavailable = 14;
constexpr int kNoQuit = 5;
constexpr int kHeld = 6;
constexpr int kWatchdog = 99;

// Runs the event loop until the application is asked to quit (0), until done
// holds (kHeld), or until ms have passed (kNoQuit). A quit also ends the loops
// nested in it. Unlike qWaitFor it keeps a quit that comes meanwhile.
int ExecFor(int ms, const std::function<bool()>& done = {})
{
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(kNoQuit); });
    limit.start(ms);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done()) {
            QCoreApplication::exit(kHeld);
        }
    });
    if (done) {
        check.start(10);
    }
    return QCoreApplication::exec();
}

// The engine served in process: there is no engine process that could run,
// nor a socket of its own to look at.
HeartBeatCheck::Engine EngineWithoutProcess(EmulatorClient* client)
{
    return {client, [] { return false; }, nullptr};
}

// The same, taken for one whose process runs: a busy engine.
HeartBeatCheck::Engine EngineWithProcess(EmulatorClient* client)
{
    return {client, [] { return true; }, nullptr};
}

// The methods of the engine's calls, in the order they arrived.
QStringList CallOrder(const EngineRecord& record)
{
    QStringList methods;
    for (const QJsonObject& call : record.Events("call")) {
        methods << call.value("method").toString();
    }
    return methods;
}
}  // namespace

class TestEngineWatch : public QObject {
    Q_OBJECT

private slots:
    // The process-wide objects belong to the GUI thread, as in the front end,
    // where they exist before any watcher starts.
    void initTestCase() { SignalStation::GetInstance(); }

    // First contact needs a successful getVmState; only then is the state sent,
    // as IsConnected; a busy first contact (its process runs) keeps the first
    // phase.
    void heartbeatContactThenState()
    {
        InProcessEngine engine;
        QVERIFY(engine.IsStarted());
        EmulatorClient client;
        client.SetChannel(EmulatorClient::CreateChannel(engine.Engine().Port()));
        engine.Service().SetCallFault("getVmState", kUnavailable);

        HeartBeatThread heartBeat(EngineWithProcess(&client));
        heartBeat.start();
        QTRY_COMPARE_WITH_TIMEOUT(engine.Record().Calls("getVmState").size(), 1,
                                  TestSupport::kComesWithinMs);
        engine.Service().SetCallFault("getVmState", 0);
        // Contact on the next step, the state on the one after, and no quit.
        QCOMPARE(ExecFor(TestSupport::kComesWithinMs,
                         [&] { return !engine.Record().Calls("sendEmulatorState").isEmpty(); }),
                 kHeld);
        QCOMPARE(engine.Record().Calls("getVmState").size(), 2);
        QCOMPARE(engine.LastRequest("sendEmulatorState").value("emulatorStatus").toInt(), 0);
        heartBeat.quit();
        QVERIFY(heartBeat.wait(TestSupport::kComesWithinMs));
    }

    void heartbeatQuitsWhenEngineGone_data()
    {
        QTest::addColumn<bool>("contactAnswered");
        QTest::newRow("gone after its first answer") << true;
        QTest::newRow("gone before its first answer") << false;
    }

    // The state cannot be sent and no engine process runs: two rechecks one
    // second apart, then the quit reaches the event loop. An engine gone
    // before it answered the first contact is checked the same way.
    void heartbeatQuitsWhenEngineGone()
    {
        QFETCH(bool, contactAnswered);
        InProcessEngine engine;
        QVERIFY(engine.IsStarted());
        EmulatorClient client;
        client.SetChannel(EmulatorClient::CreateChannel(engine.Engine().Port()));
        engine.Service().SetCallFault("sendEmulatorState", kUnavailable);
        engine.Service().SetCallFault("getVmState", contactAnswered ? 0 : kUnavailable);
        TestSupport::LogCapture log;

        HeartBeatThread heartBeat(EngineWithoutProcess(&client));
        heartBeat.start();
        QCOMPARE(ExecFor(TestSupport::kComesWithinMs), 0);
        const qint64 quitAt = QDateTime::currentMSecsSinceEpoch();
        const QList<QJsonObject> sends = engine.Record().Calls("sendEmulatorState");
        // The failing send and its two rechecks came before the quit; the next
        // step may have begun since.
        QVERIFY(sends.size() >= 1 + HeartBeatThread::kRechecks);
        const auto time = [&](int i) { return sends.at(i).value("time").toVariant().toLongLong(); };
        QVERIFY(time(2) - time(1) >= HeartBeatThread::kRecheckSleepMs - 50);
        QVERIFY(quitAt - time(0) >=
                HeartBeatThread::kRechecks * HeartBeatThread::kRecheckSleepMs - 50);
        QVERIFY(log.Count(QtWarningMsg, "the heartbeat fail, quit the application") >= 1);
        heartBeat.quit();
        QVERIFY(heartBeat.wait(TestSupport::kComesWithinMs));
        // A step that was under way asked to quit once more: no later test sees it.
        QCoreApplication::sendPostedEvents();
    }

    void restartWatchdogAnnouncesTheEngineGone_data()
    {
        QTest::addColumn<bool>("contactFailsFirst");
        QTest::addColumn<bool>("stateAnsweredFirst");
        QTest::newRow("gone right after the first contact") << false << false;
        QTest::newRow("no contact at first") << true << false;
        QTest::newRow("answering for a while") << false << true;
    }
    // Passes of first contact, then of the state with its rechecks, until the
    // state cannot be sent: then the announcement, once, and the watch ends.
    // Before the first contact no state is sent; an answering engine keeps
    // the watch going.
    void restartWatchdogAnnouncesTheEngineGone()
    {
        QFETCH(bool, contactFailsFirst);
        QFETCH(bool, stateAnsweredFirst);
        InProcessEngine engine;
        QVERIFY(engine.IsStarted());
        EmulatorClient client;
        client.SetChannel(EmulatorClient::CreateChannel(engine.Engine().Port()));
        engine.Service().SetCallFault("getVmState", contactFailsFirst ? kUnavailable : 0);
        engine.Service().SetCallFault("sendEmulatorState", stateAnsweredFirst ? 0 : kUnavailable);
        const auto calls = [&](const char* method) { return engine.Record().Calls(method).size(); };

        TestSupport::LogCapture log;
        RestartThread watchdog(EngineWithoutProcess(&client));
        QSignalSpy restart(&watchdog, &RestartThread::EmulatorRestart);
        watchdog.start();
        if (contactFailsFirst) {
            QVERIFY(QTest::qWaitFor([&] { return calls("getVmState") >= 3; },
                                    TestSupport::kComesWithinMs));
            QVERIFY(watchdog.isRunning());
            QCOMPARE(calls("sendEmulatorState"), 0);
            engine.Service().SetCallFault("getVmState", 0);
        }
        if (stateAnsweredFirst) {
            QVERIFY(QTest::qWaitFor([&] { return calls("sendEmulatorState") >= 3; },
                                    TestSupport::kComesWithinMs));
            QVERIFY(watchdog.isRunning());
            engine.Service().SetCallFault("sendEmulatorState", kUnavailable);
        }
        QVERIFY(watchdog.wait(TestSupport::kComesWithinMs));

        QCOMPARE(restart.size(), 1);
        QCOMPARE(log.Count(QtInfoMsg, "no heartbeat, and emulator will restart now"), 1);
        // First contact, then only the state; the failing send and its rechecks last.
        const QStringList order = CallOrder(engine.Record());
        const int firstSend = order.indexOf("sendEmulatorState");
        QVERIFY(firstSend > 0);
        QCOMPARE(order.lastIndexOf("getVmState"), firstSend - 1);
        const int sends = order.size() - firstSend;
        if (stateAnsweredFirst) {
            QVERIFY2(sends >= 3 + HeartBeatThread::kRechecks, qPrintable(QString::number(sends)));
        } else {
            QCOMPARE(sends, 1 + HeartBeatThread::kRechecks);
        }
    }

    void snapshotWaitEndsWhenEngineGone_data()
    {
        QTest::addColumn<bool>("endedAfterShutdown");
        QTest::newRow("ended by itself after the shutdown") << true;
        QTest::newRow("ended without saving (killed)") << false;
    }

    // The wait begins once (one loading dialog) and goes on while the engine
    // answers. Once it is gone, and only when it ended by itself after it
    // accepted the shutdown, the success is logged and announced, once, and
    // the application quits; an engine ended without its snapshot gets none.
    void snapshotWaitEndsWhenEngineGone()
    {
        QFETCH(bool, endedAfterShutdown);
        auto engine = std::make_unique<InProcessEngine>();
        QVERIFY(engine->IsStarted());
        EmulatorClient client;
        client.SetChannel(EmulatorClient::CreateChannel(engine->Engine().Port()));
        std::atomic_bool ended{false};
        SnapshotTimer* timer = SnapshotTimer::GetInstance();
        QSignalSpy loading(timer, &SnapshotTimer::StartLoading);
        QSignalSpy finished(SignalStation::GetInstance(), &SignalStation::StopQemuIsFinished);
        TestSupport::LogCapture log;

        // What each poll that did not end the wait heard. The engine served
        // in process has no socket of its own to look at: it serves while it
        // is there.
        std::atomic_int answers{0};
        std::atomic_int silences{0};
        SnapshotTimer::Watch watch;
        watch.ended = [&] { return ended.load(); };
        watch.heard = [&](EngineEnd::Heard heard, qint64) {
            ++(heard == EngineEnd::Heard::Answer ? answers : silences);
        };
        timer->WaitForSnapshotSaved(&client, watch);
        timer->WaitForSnapshotSaved(&client, watch);
        // The worker calls into this function's locals: it ends with it,
        // however the test ends.
        const auto stopWait = qScopeGuard([timer] { timer->StopRepeatWork(); });
        QCOMPARE(loading.size(), 1);
        QVERIFY(timer->IsWaiting());
        QCOMPARE(ExecFor(TestSupport::kComesWithinMs,
                         [&] { return engine->Record().Calls("getVmState").size() >= 2; }),
                 kHeld);
        QCOMPARE(finished.size(), 0);
        QVERIFY(answers >= 1);
        QCOMPARE(silences.load(), 0);

        engine.reset();
        ended = endedAfterShutdown;
        // Time for several failing polls before the GUI thread can stop the
        // worker: each of them sees the engine gone.
        QThread::msleep(4 * SnapshotTimer::kPollIntervalMs);
        if (endedAfterShutdown) {
            QCOMPARE(ExecFor(TestSupport::kComesWithinMs), 0);
            QTRY_VERIFY_WITH_TIMEOUT(!timer->IsWaiting(), TestSupport::kComesWithinMs);
            QCoreApplication::sendPostedEvents();
            QCOMPARE(finished.size(), 1);
            QCOMPARE(log.Count(QtInfoMsg, "Succeeded in saving snapshot!"), 1);
        } else {
            // Long enough for many polls of the gone engine; a quit would come.
            QCOMPARE(ExecFor(1000), kNoQuit);
            QCOMPARE(finished.size(), 0);
            QCOMPARE(log.Count(QtInfoMsg, "Succeeded in saving snapshot!"), 0);
            // The engine's owner hears of its silence, and decides.
            QVERIFY(silences >= 1);
            timer->StopRepeatWork();
        }
    }

    void snapshotWaitTellsWhatItHears_data()
    {
        // What the look at the engine's port says once the engine has answered.
        QTest::addColumn<EngineEnd::Service>("then");
        QTest::addColumn<int>("answerAfterMs");
        const int late = EmulatorClient::kCallDeadlineMs + 500;
        QTest::newRow("answers after a call's usual deadline")
            << EngineEnd::Service::Serves << late;
        QTest::newRow("then its service has closed") << EngineEnd::Service::Closed << late;
        QTest::newRow("then the look decides nothing") << EngineEnd::Service::NotNow << 0;
    }

    // A saving engine is busy: an answer that comes after a call's usual
    // deadline is still an answer. Once its service has closed, nothing more
    // is sent to its port, and the wait tells for how long it has been
    // closed. While the look decides nothing, nothing is sent and nothing is
    // told, and the polls go on after it.
    void snapshotWaitTellsWhatItHears()
    {
        using Service = EngineEnd::Service;
        QFETCH(Service, then);
        QFETCH(int, answerAfterMs);
        EngineFaults faults = InProcessEngine::QuickBoot();
        faults.delayCalls.insert("getVmState", answerAfterMs);
        InProcessEngine engine(faults);
        QVERIFY(engine.IsStarted());
        EmulatorClient client;
        client.SetChannel(EmulatorClient::CreateChannel(engine.Engine().Port()));

        std::mutex mutex;  // guards heard
        QList<QPair<EngineEnd::Heard, qint64>> heard;
        const auto count = [&](EngineEnd::Heard what, qint64 atLeastMs = 0) {
            std::lock_guard<std::mutex> lock(mutex);
            int found = 0;
            for (const auto& poll : heard) {
                found += poll.first == what && poll.second >= atLeastMs ? 1 : 0;
            }
            return found;
        };
        const auto told = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return heard.size();
        };
        std::atomic<Service> service{Service::Serves};
        std::atomic_int looks{0};
        SnapshotTimer::Watch watch;
        watch.ended = [] { return false; };
        watch.service = [&] {
            ++looks;
            return service.load();
        };
        watch.heard = [&](EngineEnd::Heard what, qint64 ms) {
            std::lock_guard<std::mutex> lock(mutex);
            heard.append({what, ms});
        };
        SnapshotTimer* timer = SnapshotTimer::GetInstance();
        timer->WaitForSnapshotSaved(&client, watch);
        // The worker calls into this function's locals: it ends with it,
        // however the test ends.
        const auto stopWait = qScopeGuard([timer] { timer->StopRepeatWork(); });
        QVERIFY(TestSupport::WaitFor([&] { return count(EngineEnd::Heard::Answer) >= 1; },
                                     TestSupport::kComesWithinMs));
        QCOMPARE(count(EngineEnd::Heard::NoAnswer), 0);
        const auto calls = [&] { return engine.Record().Calls("getVmState").size(); };
        service = then;
        if (then == Service::Closed) {
            QVERIFY(
                TestSupport::WaitFor([&] { return count(EngineEnd::Heard::ServiceClosed) >= 1; },
                                     TestSupport::kComesWithinMs));
            const int sent = calls();
            QVERIFY(TestSupport::WaitFor(
                [&] { return count(EngineEnd::Heard::ServiceClosed, 500) >= 1; },
                TestSupport::kComesWithinMs));
            QCOMPARE(calls(), sent);
            QCOMPARE(count(EngineEnd::Heard::NoAnswer), 0);
        } else if (then == Service::NotNow) {
            // Polls run one after another: two looks after the change, the
            // poll under way when it came has been told.
            const int atChange = looks;
            QVERIFY(TestSupport::WaitFor([&] { return looks >= atChange + 2; },
                                         TestSupport::kComesWithinMs));
            const int sent = calls();
            const int toldBefore = told();
            QVERIFY(TestSupport::WaitFor([&] { return looks >= atChange + 12; },
                                         TestSupport::kComesWithinMs));
            QCOMPARE(calls(), sent);
            QCOMPARE(told(), toldBefore);
            service = Service::Serves;
            QVERIFY(TestSupport::WaitFor([&] { return told() > toldBefore; },
                                         TestSupport::kComesWithinMs));
            QCOMPARE(count(EngineEnd::Heard::NoAnswer), 0);
            QCOMPARE(count(EngineEnd::Heard::ServiceClosed), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestEngineWatch)
#include "tst_enginewatch.moc"
