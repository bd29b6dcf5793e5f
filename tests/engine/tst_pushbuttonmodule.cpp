// PushButtonModule against the stand-in engine: the crown's key events on the
// wire and in order, the sleep check after each release (asked only once the
// release has reached the engine), the capped re-wake of a guest that stays
// asleep, and the check through the real connector client and stand-in tool.
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"
#include "engine/PushButtonModule.h"
#include "tests/support/Host.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"

using TestSupport::LogCapture;

Q_DECLARE_METATYPE(CommandResult)

namespace {
const QString kAwake = QStringLiteral("    interactiveState=INTERACTIVE_STATE_AWAKE\n");
const QString kAsleep = QStringLiteral("    interactiveState=INTERACTIVE_STATE_SLEEP\n");
const QString kCapWarning =
    QStringLiteral("guest still asleep after %1 wake presses; no more until the next press")
        .arg(PushButtonModule::kMaxWakeAttempts);

// A guest shell that answers from a script (the last answer repeats) and
// notes, per command, how many Power key-ups the engine had seen by then.
class FakeShell {
public:
    FakeShell(TestSupport::ModuleEngine& engine, QList<CommandResult> answers)
        : engine_(engine), answers_(std::move(answers))
    {}

    PushButtonModule::ShellRunner Runner()
    {
        return [this](const QString& command, int limitMs) {
            int keyUps = 0;
            for (const QJsonObject& request : engine_.Requests("sendKey")) {
                keyUps += request.value("eventType").toInt() == 1 ? 1 : 0;
            }
            QMutexLocker lock(&mutex_);
            commands_ << command;
            limits_ << limitMs;
            keyUpsSeen_ << keyUps;
            return answers_.size() > 1 ? answers_.takeFirst() : answers_.first();
        };
    }
    int Count() const
    {
        QMutexLocker lock(&mutex_);
        return commands_.size();
    }
    QStringList Commands() const
    {
        QMutexLocker lock(&mutex_);
        return commands_;
    }
    QList<int> Limits() const
    {
        QMutexLocker lock(&mutex_);
        return limits_;
    }
    QList<int> KeyUpsSeen() const
    {
        QMutexLocker lock(&mutex_);
        return keyUpsSeen_;
    }

private:
    TestSupport::ModuleEngine& engine_;
    mutable QMutex mutex_;  // guards everything below
    QList<CommandResult> answers_;
    QStringList commands_;
    QList<int> limits_;
    QList<int> keyUpsSeen_;
};

CommandResult Answer(const QString& out, int exitCode = 0)
{
    CommandResult result;
    result.exitCode = exitCode;
    result.out = out;
    return result;
}

// (codeType, eventType, keyCode, key, text) of every sendKey the engine saw, in order.
QList<QList<QVariant>> Keys(const TestSupport::ModuleEngine& engine)
{
    QList<QList<QVariant>> keys;
    for (const QJsonObject& r : engine.Requests("sendKey")) {
        keys << QList<QVariant>{r.value("codeType").toInt(), r.value("eventType").toInt(),
                                r.value("keyCode").toInt(), r.value("key").toString(),
                                r.value("text").toString()};
    }
    return keys;
}

const QList<QVariant> kDown{1, 0, 0, QStringLiteral("Power"), QString()};
const QList<QVariant> kUp{1, 1, 0, QStringLiteral("Power"), QString()};
QList<QVariant> Rotary(int steps)
{
    return {1, 3, steps, QString(), QString()};
}
}  // namespace

class TestPushButtonModule : public QObject {
    Q_OBJECT

private:
    // Until the module has run every check it will run and sent every key.
    void Settle(PushButtonModule& module, const FakeShell& shell, int checks)
    {
        QVERIFY(
            QTest::qWaitFor([&] { return shell.Count() >= checks; }, TestSupport::kComesWithinMs));
        module.Stop();
        QCOMPARE(shell.Count(), checks);
    }

private slots:
    void initTestCase() { QVERIFY(engine_.IsReady()); }
    void init() { engine_.Clear(); }

    void pressesAndReleases()
    {
        FakeShell shell(engine_, {Answer(kAwake)});
        PushButtonModule module(engine_.Client(), shell.Runner());
        QSignalSpy released(&module, &PushButtonModule::PowerIsRelease);
        module.PowerRelease();  // not pressed: nothing, no check
        QCOMPARE(released.count(), 0);
        module.PowerPress();
        module.PowerPress();  // already pressed: no second keydown
        module.PowerRelease();
        module.PowerRelease();
        QCOMPARE(released.count(), 1);
        Settle(module, shell, 1);
        QCOMPARE(Keys(engine_), (QList<QList<QVariant>>{kDown, kUp}));
        QCOMPARE(shell.Commands(), QStringList{"dumpsys window policy | grep interactiveState"});
        QCOMPARE(shell.Limits(), QList<int>{3000});
        // The guest was asked only after the release had reached the engine.
        QCOMPARE(shell.KeyUpsSeen(), QList<int>{1});
    }

    void turnsTheCrown_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("checks");
        QTest::newRow("forward, not held") << false << 1 << 0;
        QTest::newRow("backward, not held") << false << -3 << 0;
        QTest::newRow("held") << true << 2 << 2;
        QTest::newRow("held, backward") << true << -1 << 2;
    }
    void turnsTheCrown()
    {
        QFETCH(bool, held);
        QFETCH(int, steps);
        QFETCH(int, checks);
        FakeShell shell(engine_, {Answer(kAwake)});
        PushButtonModule module(engine_.Client(), shell.Runner());
        if (held) {
            module.PowerPress();
        }
        module.OnPowerButtonChanged(steps);
        Settle(module, shell, checks);
        QList<QList<QVariant>> expected;
        if (held) {
            expected << kDown << kUp << kDown << kUp;
        }
        expected << Rotary(steps);
        QCOMPARE(Keys(engine_), expected);
        if (held) {
            module.PowerRelease();  // released by the turn already
            QCOMPARE(Keys(engine_).size(), expected.size());
        }
    }

    // Answers of the guest after the user's release, and what follows.
    void wakesASleepingGuest_data()
    {
        QTest::addColumn<QList<CommandResult>>("answers");
        QTest::addColumn<int>("wakePresses");
        QTest::addColumn<bool>("warned");
        QTest::newRow("awake") << QList<CommandResult>{Answer(kAwake)} << 0 << false;
        QTest::newRow("waking") << QList<CommandResult>{Answer(
                                       "interactiveState=INTERACTIVE_STATE_WAKING")}
                                << 0 << false;
        QTest::newRow("command did not run")
            << QList<CommandResult>{Answer("failed", -1)} << 0 << false;
        QTest::newRow("case differs")
            << QList<CommandResult>{Answer("interactive_state_sleep")} << 0 << false;
        QTest::newRow("asleep once")
            << QList<CommandResult>{Answer(kAsleep), Answer(kAwake)} << 1 << false;
        QTest::newRow("asleep twice")
            << QList<CommandResult>{Answer(kAsleep), Answer(kAsleep), Answer(kAwake)} << 2 << false;
        QTest::newRow("stays asleep")
            << QList<CommandResult>{Answer(kAsleep)} << PushButtonModule::kMaxWakeAttempts << true;
    }
    void wakesASleepingGuest()
    {
        QFETCH(QList<CommandResult>, answers);
        QFETCH(int, wakePresses);
        QFETCH(bool, warned);
        LogCapture log;
        FakeShell shell(engine_, answers);
        PushButtonModule module(engine_.Client(), shell.Runner());
        module.PowerPress();
        module.PowerRelease();
        if (warned) {
            // The last check gives up; it must have done so before Stop.
            QVERIFY(log.WaitFor(QtWarningMsg, kCapWarning));
        }
        // One check after the user's release and one after each wake press.
        Settle(module, shell, 1 + wakePresses);
        QList<QList<QVariant>> expected;
        for (int i = 0; i <= wakePresses; ++i) {
            expected << kDown << kUp;
        }
        QCOMPARE(Keys(engine_), expected);
        QList<int> keyUps;
        for (int i = 1; i <= 1 + wakePresses; ++i) {
            keyUps << i;
        }
        QCOMPARE(shell.KeyUpsSeen(), keyUps);
        QCOMPARE(log.Count(QtWarningMsg, kCapWarning), warned ? 1 : 0);
    }

    // After the cap the module stops; the user's next press starts a fresh round.
    void userPressStartsAFreshRound()
    {
        LogCapture log;
        FakeShell shell(engine_, {Answer(kAsleep)});
        PushButtonModule module(engine_.Client(), shell.Runner());
        const int round = 1 + PushButtonModule::kMaxWakeAttempts;
        module.PowerPress();
        module.PowerRelease();
        QVERIFY(
            QTest::qWaitFor([&] { return shell.Count() == round; }, TestSupport::kComesWithinMs));
        QVERIFY(log.WaitFor(QtWarningMsg, kCapWarning));
        module.PowerPress();
        module.PowerRelease();
        QVERIFY(QTest::qWaitFor([&] { return log.Count(QtWarningMsg, kCapWarning) == 2; },
                                TestSupport::kComesWithinMs));
        Settle(module, shell, 2 * round);
        QCOMPARE(Keys(engine_).size(), 2 * 2 * round);
        QCOMPARE(log.Count(QtWarningMsg, kCapWarning), 2);
    }

    // The process-wide connector client and the stand-in tool: the exact
    // command reaches the guest, whose screen stays off whatever is pressed.
    void checksThroughTheConnector()
    {
        TestSupport::Host host;
        QVERIFY(host.MakeSdk());
        QVERIFY(host.WriteRunFile(QCoreApplication::applicationPid(), 5556));
        QVERIFY(host.SetState({{"bootCompleted", true}, {"screenOn", false}}));
        KupClient* kup = KupClient::GetInstance();
        kup->SetSerial(QStringLiteral("emulator-5556"));
        QVERIFY(kup->FindDevice());

        LogCapture log;
        PushButtonModule module(engine_.Client(), PushButtonModule::ConnectorShell(kup));
        module.PowerPress();
        module.PowerRelease();
        const QStringList shellCall{"-t", "emulator-5556", "shell",
                                    "dumpsys window policy | grep interactiveState"};
        const int round = 1 + PushButtonModule::kMaxWakeAttempts;
        QVERIFY(log.WaitFor(QtWarningMsg, kCapWarning));
        module.Stop();
        QCOMPARE(host.EndedCalls().count(shellCall), round);
        QCOMPARE(Keys(engine_).size(), 2 * round);
        kup->Stop();
    }

    // Stop sends the keys already made and then refuses: a release made
    // before it is never lost, none made after it goes out.
    void shutdownSendsWhatCameBefore()
    {
        engine_.Service().SetCallDelay("sendKey", 20);
        FakeShell shell(engine_, {Answer(kAwake)});
        PushButtonModule module(engine_.Client(), shell.Runner());
        module.PowerPress();
        module.OnPowerButtonChanged(5);
        module.PowerRelease();
        module.Stop();
        engine_.Service().SetCallDelay("sendKey", -1);
        QCOMPARE(Keys(engine_), (QList<QList<QVariant>>{kDown, kUp, kDown, kUp, Rotary(5)}));
        module.PowerPress();
        module.Stop();
        QCOMPARE(Keys(engine_).size(), 5);
        QCOMPARE(shell.Count(), 0);  // checks that were still due are dropped
    }

private:
    TestSupport::ModuleEngine engine_;
};

QTEST_MAIN(TestPushButtonModule)
#include "tst_pushbuttonmodule.moc"
