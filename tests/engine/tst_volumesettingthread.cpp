// The host volume stepper over a fake host volume: the first reading and its
// rounding, the steps and the bounds, counting on from its own value, a
// change of direction picked up by the running stepping, a host without an
// output, the host's own volume without a mixer, and values the host must
// never be asked for.
#include <QMutex>
#include <QTest>

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/VolumeSettingThread.h"
#include "platform/HostVolume.h"
#include "tests/support/LogCapture.h"

namespace {
// What the stepper asked of the host; shared with the test, which keeps it
// after the stepper (its owner) has gone.
struct HostLog {
    QMutex mutex;  // guards everything below
    float level = 0.5f;
    bool readable = true;
    bool settable = true;
    int reads = 0;
    QList<int> sets;  // percent, as the stepper asked

    QList<int> Sets()
    {
        QMutexLocker locker(&mutex);
        return sets;
    }
    int Reads()
    {
        QMutexLocker locker(&mutex);
        return reads;
    }
};

class FakeHostVolume final : public HostVolume {
public:
    explicit FakeHostVolume(std::shared_ptr<HostLog> log) : log_(std::move(log)) {}
    bool GetMasterLevel(float& level) override
    {
        QMutexLocker locker(&log_->mutex);
        ++log_->reads;
        level = log_->level;
        return log_->readable;
    }
    bool SetMasterLevel(float level) override
    {
        QMutexLocker locker(&log_->mutex);
        log_->sets << qRound(level * 100);
        if (log_->settable) {
            log_->level = level;
        }
        return log_->settable;
    }

private:
    std::shared_ptr<HostLog> log_;
};

struct Stepper {
    explicit Stepper(float level, bool readable = true)
        : log(MakeLog(level, readable)), thread(nullptr, std::make_unique<FakeHostVolume>(log))
    {}
    static std::shared_ptr<HostLog> MakeLog(float level, bool readable)
    {
        auto log = std::make_shared<HostLog>();
        log->level = level;
        log->readable = readable;
        return log;
    }
    bool WaitEnded() { return thread.wait(TestSupport::kComesWithinMs); }

    std::shared_ptr<HostLog> log;
    VolumeSettingThread thread;
};
}  // namespace

class TestVolumeSettingThread : public QObject {
    Q_OBJECT

private slots:
    // The host's own volume where no mixer opens (an ALSA setup naming no
    // card, as on a host without an audio device): the reading gives 0, no
    // setting is taken, a press counts from 0, and one warning says why, once
    // in the run, however many steppers go on trying. First of the cases: no
    // other may have met the host's mixer before.
    void hostVolumeWithoutAMixer()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile config(dir.filePath("asound.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.close();
        const QByteArray saved = qgetenv("ALSA_CONFIG_PATH");
        const bool wasSet = qEnvironmentVariableIsSet("ALSA_CONFIG_PATH");
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(config.fileName()));
        TestSupport::LogCapture log;
        int firstReading = -1;
        bool settingTaken = true;
        int afterDown = -1;
        int afterUp = -1;
        // Checked below, once the environment is restored.
        bool ended = true;
        {
            VolumeSettingThread stepper;
            firstReading = stepper.GetMasterVolume();
            settingTaken = stepper.SetMasterVolume(30);
            stepper.StartVolumeDown();
            ended = stepper.wait(TestSupport::kComesWithinMs) && ended;
            afterDown = stepper.Volume();
            stepper.StartVolumeUp();
            // Checked through afterUp.
            const bool stepped =
                QTest::qWaitFor([&] { return stepper.Volume() >= 2; }, TestSupport::kComesWithinMs);
            Q_UNUSED(stepped);
            stepper.Stop();
            ended = stepper.wait(TestSupport::kComesWithinMs) && ended;
            afterUp = stepper.Volume();
        }
        {
            VolumeSettingThread later;
            later.StartVolumeUp();
            later.Stop();
            ended = later.wait(TestSupport::kComesWithinMs) && ended;
            Q_UNUSED(later.GetMasterVolume());
        }
        wasSet ? qputenv("ALSA_CONFIG_PATH", saved) : qunsetenv("ALSA_CONFIG_PATH");

        QVERIFY(ended);
        QCOMPARE(firstReading, 0);
        QVERIFY(!settingTaken);
        QCOMPARE(afterDown, 0);
        QVERIFY2(afterUp >= 2, qPrintable(QString::number(afterUp)));
        QCOMPARE(log.Lines().size(), 1);
        QCOMPARE(log.Lines().first().first, QtWarningMsg);
        QVERIFY2(log.Lines().first().second.contains("the host has no mixer"),
                 qPrintable(log.Dump()));
    }

    // Held until the stepping ends at a bound on its own.
    void stepsToTheBound_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QList<int>>("sets");
        QTest::addColumn<int>("volume");
        QTest::newRow("97.9 percent, up: reads 97, then 98, 99, 100")
            << 0.979f << true << QList<int>{98, 99, 100} << 100;
        QTest::newRow("98 percent reads as 98 despite the float")
            << 0.98f << true << QList<int>{99, 100} << 100;
        QTest::newRow("3 percent, down: 2, 1, 0, then the end")
            << 0.03f << false << QList<int>{2, 1, 0} << 0;
        QTest::newRow("at 100, up: nothing set") << 1.0f << true << QList<int>{} << 100;
        QTest::newRow("at 0, down: nothing set") << 0.0f << false << QList<int>{} << 0;
        QTest::newRow("a reading above full counts as 100") << 1.7f << true << QList<int>{} << 100;
    }
    void stepsToTheBound()
    {
        QFETCH(float, level);
        QFETCH(bool, up);
        QFETCH(QList<int>, sets);
        QFETCH(int, volume);
        Stepper stepper(level);
        up ? stepper.thread.StartVolumeUp() : stepper.thread.StartVolumeDown();
        QVERIFY(stepper.WaitEnded());
        QCOMPARE(stepper.log->Sets(), sets);
        QCOMPARE(stepper.thread.Volume(), volume);
        QCOMPARE(stepper.log->Reads(), 1);
    }

    void releaseStopsAndTheNextPressCountsOnFromItsOwnValue()
    {
        Stepper stepper(0.5f);
        stepper.thread.StartVolumeUp();
        QVERIFY(QTest::qWaitFor([&] { return stepper.log->Sets().size() >= 2; },
                                TestSupport::kComesWithinMs));
        stepper.thread.Stop();
        QVERIFY(stepper.WaitEnded());
        const int reached = stepper.thread.Volume();
        QVERIFY(reached >= 52);
        QCOMPARE(stepper.log->Sets().last(), reached);

        // The host's mixer moves the volume meanwhile: the stepper does not look.
        {
            QMutexLocker locker(&stepper.log->mutex);
            stepper.log->level = 0.2f;
        }
        const int before = stepper.log->Sets().size();
        stepper.thread.StartVolumeUp();
        QVERIFY(QTest::qWaitFor([&] { return stepper.log->Sets().size() > before; },
                                TestSupport::kComesWithinMs));
        stepper.thread.Stop();
        QVERIFY(stepper.WaitEnded());
        QCOMPARE(stepper.log->Sets().at(before), reached + 1);
        QCOMPARE(stepper.log->Reads(), 1);
    }

    // Released and pressed the other way before the next step: the stepping
    // that runs turns round instead of ending.
    void directionChangeWhileStepping()
    {
        Stepper stepper(0.5f);
        stepper.thread.StartVolumeUp();
        QVERIFY(QTest::qWaitFor([&] { return !stepper.log->Sets().isEmpty(); },
                                TestSupport::kComesWithinMs));
        stepper.thread.Stop();
        stepper.thread.StartVolumeDown();
        QVERIFY(QTest::qWaitFor([&] { return stepper.log->Sets().size() >= 4; },
                                TestSupport::kComesWithinMs));
        stepper.thread.Stop();
        QVERIFY(stepper.WaitEnded());
        const QList<int> sets = stepper.log->Sets();
        // Up by one at first, then down one at a time from wherever it was.
        QCOMPARE(sets.first(), 51);
        const int top = sets.indexOf(*std::max_element(sets.begin(), sets.end()));
        for (int i = top + 1; i < sets.size(); ++i) {
            QCOMPARE(sets.at(i), sets.at(i - 1) - 1);
        }
        QVERIFY(sets.last() < sets.at(top));
    }

    // No output device: the reading gives 0 and the stepper counts from there.
    void hostWithoutOutput()
    {
        Stepper down(0.7f, false);
        down.thread.StartVolumeDown();
        QVERIFY(down.WaitEnded());
        QCOMPARE(down.log->Sets(), QList<int>{});
        QCOMPARE(down.thread.Volume(), 0);

        Stepper up(0.7f, false);
        {
            QMutexLocker locker(&up.log->mutex);
            up.log->settable = false;
        }
        up.thread.StartVolumeUp();
        QVERIFY(QTest::qWaitFor([&] { return up.log->Sets().size() >= 2; },
                                TestSupport::kComesWithinMs));
        up.thread.Stop();
        QVERIFY(up.WaitEnded());
        QCOMPARE(up.log->Sets().mid(0, 2), (QList<int>{1, 2}));
    }

    void valuesOutsideTheRangeNeverReachTheHost_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("-1") << -1 << false;
        QTest::newRow("0") << 0 << true;
        QTest::newRow("100") << 100 << true;
        QTest::newRow("101") << 101 << false;
        QTest::newRow("INT_MIN") << INT_MIN << false;
    }
    void valuesOutsideTheRangeNeverReachTheHost()
    {
        QFETCH(int, percent);
        QFETCH(bool, accepted);
        Stepper stepper(0.5f);
        QCOMPARE(stepper.thread.SetMasterVolume(percent), accepted);
        QCOMPARE(stepper.log->Sets(), accepted ? QList<int>{percent} : QList<int>{});
    }

    // The host's own volume reads a level in range when it has a mixer;
    // nothing is set on the real host.
    void hostVolumeReads()
    {
        const std::unique_ptr<HostVolume> host = CreateHostVolume();
        QVERIFY(host);
        float level = -1;
        if (host->GetMasterLevel(level)) {
            QVERIFY2(level >= 0.0f && level <= 1.0f, qPrintable(QString::number(level)));
        }
    }

    // Going away mid-stepping stops the thread first.
    void destroyedWhileStepping()
    {
        auto log = std::make_shared<HostLog>();
        {
            VolumeSettingThread thread(nullptr, std::make_unique<FakeHostVolume>(log));
            thread.StartVolumeUp();
            QVERIFY(QTest::qWaitFor([&] { return !log->Sets().isEmpty(); },
                                    TestSupport::kComesWithinMs));
        }
        const int count = log->Sets().size();
        // Room for steps after the end, which must not come.
        QTest::qWait(3 * VolumeSettingThread::kStepIntervalMs);
        QCOMPARE(log->Sets().size(), count);
    }
};

QTEST_GUILESS_MAIN(TestVolumeSettingThread)
#include "tst_volumesettingthread.moc"
