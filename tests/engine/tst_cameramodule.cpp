// CameraModule against the stand-in engine: the virtual-scene setting, the
// scene keys and mouse-look calls on the wire and in order, the activity
// stream on a thread of its own (it works while the global pool is busy),
// and Stop ending a stream the engine holds open.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "engine/CameraModule.h"
#include "engine/EmulatorClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"

using TestSupport::LogCapture;

using SceneCall = std::function<void(const CameraModule&)>;
// Lets a data-table column hold a callable. The argument is a const CameraModule&, so the rows can
// only call const methods of the module.
Q_DECLARE_METATYPE(SceneCall)

namespace {
// The filter given to CallsOf(). The activity stream's call is not in it, so it cannot shift the
// positions that the order checks compute.
const QStringList kSceneCalls = {"keyDown", "keyUp", "enableWASDInputHandler",
                                 "disableWASDInputHandler", "mouseMove"};
}  // namespace

class TestCameraModule : public QObject {
    Q_OBJECT

private:
    // Rewrites the configuration with this single setting and reloads it, returning false if any
    // step fails. The comma expression closes the file before Load(), because buffered text might
    // otherwise not be on disk when it is read.
    bool WriteCameraBack(const QString& value)
    {
        QFile file(dir_.path() + "/Dev1/config.ini");
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write("hw.camera.back=" + value.toUtf8() + "\n") > 0 &&
               (file.close(), ConfigManager::GetInstance()->Load());
    }

    // Stream values as they reach the GUI thread.
    QList<bool> streamed_;
    // Passing this as the context object makes values emitted on another thread arrive through the
    // event loop of the test's thread. streamed_ therefore needs no lock, but it fills only while
    // events are processed.
    void Watch(EmulatorClient* client)
    {
        connect(client, &EmulatorClient::CameraActiveEvent, this,
                [this](bool active) { streamed_ << active; });
    }

private slots:
    void initTestCase()
    {
        // Test mode moves the standard paths to separate test locations, keeping the run away from
        // the user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(engine_.IsReady());
        QVERIFY(dir_.isValid());
        QVERIFY(QDir().mkpath(dir_.path() + "/Dev1"));
        SetOvmHome(dir_.path());
        // The name must match the Dev1 folder created above, since WriteCameraBack() puts
        // config.ini there for the configuration to be loaded from.
        g_ovmName = QStringLiteral("Dev1");
        Watch(engine_.Client());
    }
    void init()
    {
        engine_.Clear();
        // The watcher stays connected for the whole run, so values from an earlier row would
        // otherwise count towards the next.
        streamed_.clear();
    }
    // Both settings are global and would go on naming a temporary directory that is removed with
    // this object.
    void cleanupTestCase()
    {
        SetOvmHome(QString());
        g_ovmName.clear();
    }

    // Scene keys run from 0 to 5; 6 is the answer for any key that has no place in the scene.
    void mapsQtKeys_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("sceneKey");
        QTest::newRow("W") << int(Qt::Key_W) << 0;
        QTest::newRow("A") << int(Qt::Key_A) << 1;
        QTest::newRow("S") << int(Qt::Key_S) << 2;
        QTest::newRow("D") << int(Qt::Key_D) << 3;
        QTest::newRow("Q") << int(Qt::Key_Q) << 4;
        QTest::newRow("E") << int(Qt::Key_E) << 5;
        QTest::newRow("F") << int(Qt::Key_F) << 6;
        // Qt::Key_W has the value of the capital letter, 87, while 'w' is 119, so a character code
        // passed in place of a Qt key code is not mapped.
        QTest::newRow("lower-case w") << int('w') << 6;
        QTest::newRow("Up") << int(Qt::Key_Up) << 6;
        QTest::newRow("negative") << -1 << 6;
    }
    void mapsQtKeys()
    {
        QFETCH(int, qtKey);
        QFETCH(int, sceneKey);
        QCOMPARE(int(CameraModule::ToVirtualSceneKey(qtKey)), sceneKey);
    }

    void virtualSceneStaysOnceSeen()
    {
        // Has to stay ahead of the first WriteCameraBack() call: ConfigManager is a single shared
        // instance, and once loaded it cannot show the unloaded case again.
        QVERIFY(!CameraModule(engine_.Client()).IsVirtualScene());  // no configuration loaded yet
        QVERIFY(WriteCameraBack("Emulated"));
        CameraModule module(engine_.Client());
        QVERIFY(!module.IsVirtualScene());
        QVERIFY(WriteCameraBack("virtualscene"));
        // The same module answered false a moment ago, so a negative answer is not remembered and
        // the setting is looked up again.
        QVERIFY(module.IsVirtualScene());
        QVERIFY(WriteCameraBack("Emulated"));
        // Once true, the answer sticks to this module even though the configuration now says
        // otherwise. The fresh module on the next line answers false, so the memory belongs to
        // each object and is not shared.
        QVERIFY(module.IsVirtualScene());
        QVERIFY(!CameraModule(engine_.Client()).IsVirtualScene());
        QVERIFY(WriteCameraBack("VirtualScene"));  // not an allowed value: the default
        QVERIFY(!CameraModule(engine_.Client()).IsVirtualScene());
    }

    // Each row is followed by a W press: had a key outside the table been
    // queued, it would show before it.
    void sendsSceneCalls_data()
    {
        using Call = SceneCall;
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("W press") << Call([](auto& m) { m.HandleVirtualSceneKeyPress(Qt::Key_W); })
                                 << "keyDown" << QByteArray(R"({"key":0})");
        QTest::newRow("E release")
            << Call([](auto& m) { m.HandleVirtualSceneKeyRelease(Qt::Key_E); }) << "keyUp"
            << QByteArray(R"({"key":5})");
        // An empty method name marks a row that must send nothing. F has no scene key, so its
        // press is dropped before it reaches the queue; the Escape row checks the same for a
        // release.
        QTest::newRow("F press") << Call([](auto& m) { m.HandleVirtualSceneKeyPress(Qt::Key_F); })
                                 << QString() << QByteArray();
        QTest::newRow("Escape release")
            << Call([](auto& m) { m.HandleVirtualSceneKeyRelease(Qt::Key_Escape); }) << QString()
            << QByteArray();
        QTest::newRow("mouse look on") << Call([](auto& m) { m.EnableWASDInputHandler(); })
                                       << "enableWASDInputHandler" << QByteArray("{}");
        QTest::newRow("mouse look off") << Call([](auto& m) { m.DisableWASDInputHandler(); })
                                        << "disableWASDInputHandler" << QByteArray("{}");
        // The negative value checks that the sign survives the trip, as mouse movement is relative
        // in both directions.
        QTest::newRow("mouse move") << Call([](auto& m) { m.MouseMove(3, -4); }) << "mouseMove"
                                    << QByteArray(R"({"x":3,"y":-4})");
    }
    void sendsSceneCalls()
    {
        QFETCH(SceneCall, call);
        QFETCH(QString, method);
        QFETCH(QByteArray, request);
        CameraModule module(engine_.Client());
        call(module);  // inactive camera: the module sends all the same
        // The marker call. A is scene key 1, which no row sends, so it cannot be mistaken for the
        // call under test: the "W press" row must record key 0 and then key 1.
        module.HandleVirtualSceneKeyPress(Qt::Key_A);
        // Stop() returns once the queue is drained, so the calls can be read without waiting.
        module.Stop();
        const auto calls = engine_.CallsOf(kSceneCalls);
        QCOMPARE(calls.size(), method.isEmpty() ? 1 : 2);
        if (!method.isEmpty()) {
            QCOMPARE(calls.first().first, method);
            QCOMPARE(calls.first().second, TestSupport::Json(request.constData()));
        }
        QCOMPARE(calls.last().first, QString("keyDown"));
        QCOMPARE(calls.last().second.value("key").toInt(), 1);
    }

    // A key-up that overtook its key-down would leave the walk key held.
    void keysArriveInTurn()
    {
        constexpr int kPairs = 100;
        // The keys are listed in scene-key order, 0 to 3, so i % 4 serves both as the index here
        // and as the expected key on the wire.
        const int keys[] = {Qt::Key_W, Qt::Key_A, Qt::Key_S, Qt::Key_D};
        CameraModule module(engine_.Client());
        module.EnableWASDInputHandler();
        for (int i = 0; i < kPairs; ++i) {
            module.HandleVirtualSceneKeyPress(keys[i % 4]);
            module.MouseMove(i, -i);
            module.HandleVirtualSceneKeyRelease(keys[i % 4]);
        }
        module.DisableWASDInputHandler();
        module.Stop();
        const auto calls = engine_.CallsOf(kSceneCalls);
        // Each pair makes three calls, and switching mouse look on and off adds two: 302 for 100
        // pairs.
        QCOMPARE(calls.size(), 3 * kPairs + 2);
        QCOMPARE(calls.first().first, QString("enableWASDInputHandler"));
        QCOMPARE(calls.last().first, QString("disableWASDInputHandler"));
        for (int i = 0; i < kPairs; ++i) {
            const QString where = QStringLiteral("pair %1").arg(i);
            // Call 0 switches mouse look on, so pair i takes positions 1 + 3i to 3 + 3i. Pair 2,
            // for example, is at 7, 8 and 9: S down with key 2, a move with x 2, S up with key 2.
            QVERIFY2(calls.at(1 + 3 * i).first == "keyDown" &&
                         calls.at(1 + 3 * i).second.value("key").toInt() == i % 4,
                     qPrintable(where));
            QVERIFY2(calls.at(2 + 3 * i).first == "mouseMove" &&
                         calls.at(2 + 3 * i).second.value("x").toInt() == i,
                     qPrintable(where));
            QVERIFY2(calls.at(3 + 3 * i).first == "keyUp" &&
                         calls.at(3 + 3 * i).second.value("key").toInt() == i % 4,
                     qPrintable(where));
        }
    }

    void followsTheStream_data()
    {
        QTest::addColumn<QList<bool>>("events");
        QTest::addColumn<bool>("active");
        QTest::newRow("on") << QList<bool>{true} << true;
        QTest::newRow("on, off") << QList<bool>{true, false} << false;
        QTest::newRow("on, off, on") << QList<bool>{true, false, true} << true;
        QTest::newRow("nothing") << QList<bool>{} << false;
    }
    void followsTheStream()
    {
        QFETCH(QList<bool>, events);
        QFETCH(bool, active);
        // The script has to be in place before the stream is opened, or the engine would answer
        // without it.
        engine_.Service().SetCameraEvents(events);
        CameraModule module(engine_.Client());
        QVERIFY(!module.IsActive());
        module.StreamCameraActiveEvent();
        // Needed for the "nothing" row: with no events expected, the size check below holds at
        // once and would pass even if no stream had been opened.
        QVERIFY(engine_.WaitForCalls("streamCameraActiveEvent", 1));
        QVERIFY(QTest::qWaitFor([&] { return streamed_.size() == events.size(); },
                                TestSupport::kComesWithinMs));
        QCOMPARE(streamed_, events);
        // A full streamed_ does not prove that the module has taken in the last value as well.
        // Processing what is still queued lets it catch up before IsActive() is read.
        QCoreApplication::processEvents();
        QCOMPARE(module.IsActive(), active);
        module.Stop();
    }

    // The stream used to hold a global pool thread for its whole life; with a
    // pool of one, already busy, it never opened and no key went out.
    void worksWhileTheGlobalPoolIsBusy()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore release;
        QSemaphore started;
        // The lambda uses both semaphores by reference, so it must have finished before this
        // function returns.
        QFuture<void> blocker = QtConcurrent::run([&] {
            started.release();
            release.acquire();
        });
        // Waits until the blocker is really running; a task that was merely queued would leave the
        // only pool thread free and prove nothing.
        QVERIFY(started.tryAcquire(1, 10000));

        engine_.Service().SetCameraEvents({true});
        CameraModule module(engine_.Client());
        module.StreamCameraActiveEvent();
        // The results are kept and checked only after the pool is restored. A failing QVERIFY
        // returns at once, which at this point would leave the blocker waiting on semaphores that
        // no longer exist.
        const bool active =
            QTest::qWaitFor([&] { return module.IsActive(); }, TestSupport::kComesWithinMs);
        module.HandleVirtualSceneKeyPress(Qt::Key_W);
        const bool keySent = engine_.WaitForCalls("keyDown", 1);

        // Release first, then wait, then restore the size: waiting before the release would hang,
        // since the blocker ends only when it gets the semaphore.
        release.release();
        blocker.waitForFinished();
        pool->setMaxThreadCount(threads);
        QVERIFY(active);
        QVERIFY(keySent);
        module.Stop();
    }

    // The engine holds the stream open: Stop ends it and joins the thread;
    // a second start while it is open, and any after Stop, open nothing.
    void shutdownEndsAHeldStream()
    {
        TestSupport::ModuleEngine holding;  // unscripted: the current state, then held open
        QVERIFY(holding.IsReady());
        Watch(holding.Client());
        LogCapture log;
        {
            // The inner scope destroys the module while its client still exists, and before the
            // counts and the log are examined, so the destructor's effects are covered too.
            CameraModule module(holding.Client());
            module.StreamCameraActiveEvent();
            QVERIFY(holding.WaitForCalls("streamCameraActiveEvent", 1));
            // Receiving the first value proves that the stream is open and held, so the second
            // start below really meets a running one.
            QVERIFY(QTest::qWaitFor([&] { return streamed_.size() == 1; },
                                    TestSupport::kComesWithinMs));
            QCOMPARE(streamed_.first(), false);
            module.StreamCameraActiveEvent();
            module.Stop();
            module.StreamCameraActiveEvent();
            // The key queue is closed as well as the stream: this press must not appear among the
            // recorded calls.
            module.HandleVirtualSceneKeyPress(Qt::Key_W);
        }
        QCOMPARE(holding.Requests("streamCameraActiveEvent").size(), 1);
        QCOMPARE(holding.Requests("keyDown").size(), 0);
        // Stop() waits for the stream only up to a limit and warns when that runs out. No warning
        // means the held stream was ended and not just given up on.
        QCOMPARE(log.Count(QtWarningMsg, QStringLiteral("camera stream did not end within %1 ms")
                                             .arg(CameraModule::kStreamStopLimitMs)),
                 0);
    }

private:
    TestSupport::ModuleEngine engine_;
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestCameraModule)
#include "tst_cameramodule.moc"
