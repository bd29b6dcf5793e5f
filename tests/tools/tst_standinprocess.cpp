// The stand-in engine as the front end meets it: the program in the
// application folder, started on a sample device with the front end's command
// line and environment, and each of its fault switches.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "engine/EmulatorClient.h"
#include "gen/emulator-controller.pb.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/GuestState.h"

namespace {
constexpr int kRunning = 1;

// One engine process on its own sample device.
class EngineProcess {
public:
    explicit EngineProcess(const QMap<QString, QString>& switches = {})
    {
        env_ = device_.Environment();
        env_.insert("OrvaneOS_OVM_HOME", device_.Home());
        for (auto it = switches.begin(); it != switches.end(); ++it) {
            env_.insert(it.key(), it.value());
        }
        // A port of the device's own block, not one the system handed out and
        // took back: until the engine listens, any other listener may be given
        // that one, and WaitRunning would meet its engine instead.
        port_ = device_.FirstPort();
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        client_.SetChannel(EmulatorClient::CreateChannel(port_));
    }
    ~EngineProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    static QString Program()
    {
        return TestSupport::AppDir() + "/qemu/linux-x86_64/qemu-system-x86_64";
    }

    QStringList Arguments(const QStringList& extra = {}) const
    {
        return QStringList{"-writable-system", "-ovm", device_.Name()} + extra +
               QStringList{"-grpc", QString::number(port_)};
    }

    // Takes a variable of the sample layout away before the start.
    void Unset(const QString& name) { env_.remove(name); }
    QProcessEnvironment Environment() const { return env_; }

    bool Start(const QStringList& extra = {}) { return StartWith(Arguments(extra)); }
    bool StartWith(const QStringList& arguments)
    {
        process_.setProcessEnvironment(env_);
        process_.setWorkingDirectory(TestSupport::AppDir());
        clock_.start();
        process_.start(Program(), arguments);
        const bool started = process_.waitForStarted(10000);
        pid_ = process_.processId();  // gone with the process
        return started;
    }

    bool WaitRunning()
    {
        return TestSupport::WaitFor(
            [this] {
                // Answers are this engine's only once it has the port: no
                // other listener can hold it from then on.
                int state = 0;
                return !Events("listening").isEmpty() && client_.GetVmState(state) == 0 &&
                       state == kRunning;
            },
            TestSupport::kComesWithinMs);
    }
    bool WaitFinished()
    {
        return TestSupport::WaitFor([this] { return process_.state() == QProcess::NotRunning; },
                                    TestSupport::kComesWithinMs);
    }
    // Still running after ms.
    bool StaysRunning(int ms)
    {
        QTest::qWait(ms);  // the time itself is what is checked
        return process_.state() == QProcess::Running;
    }

    QString RunFile() const
    {
        return device_.Root() + QString("/localappdata/Temp/ovm/running/pid_%1.ini").arg(pid_);
    }
    QString SnapshotFile() const
    {
        return device_.DevicePath("snapshots/default_boot/textures.bin");
    }
    QList<QJsonObject> Record() const
    {
        return TestSupport::ReadJsonLines(device_.DevicePath("engine-record.jsonl"));
    }
    QList<QJsonObject> Events(const QString& name) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& event : Record()) {
            if (event.value("event").toString() == name) {
                found << event;
            }
        }
        return found;
    }
    Standin::GuestState Guest() const { return Standin::GuestState(device_.Root() + "/standin"); }

    EmulatorClient& Client() { return client_; }
    QProcess& Process() { return process_; }
    const TestSupport::SampleDevice& Device() const { return device_; }
    qint64 Elapsed() const { return clock_.elapsed(); }

private:
    TestSupport::SampleDevice device_;
    QProcessEnvironment env_;
    int port_ = 0;
    qint64 pid_ = 0;
    QProcess process_;
    EmulatorClient client_;
    QElapsedTimer clock_;
};
}  // namespace

class TestStandinProcess : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void recordsItsStart();
    void refusesUnusableCommandLines_data();
    void refusesUnusableCommandLines();
    void writesRunFileBeforeRunning_data();
    void writesRunFileBeforeRunning();
    void savesSnapshotOnShutdown_data();
    void savesSnapshotOnShutdown();
    void endsOnTermination_data();
    void endsOnTermination();
    void listensLate();
    void neverReachesRunning();
    void misbehavesOnShutdown_data();
    void misbehavesOnShutdown();
    void crashesOnRequest();
    void endsByItselfWithExitCode();
    void failsAndDelaysGivenCalls();
    void meetsTheConnectorWithoutStateFolder();
    void twoDevicesKeepTheirGuestsApart();
};

void TestStandinProcess::initTestCase()
{
    QVERIFY2(QFile::exists(EngineProcess::Program()), qPrintable(EngineProcess::Program()));
}

void TestStandinProcess::recordsItsStart()
{
    EngineProcess engine({{"STANDIN_ENGINE_BOOT_MS", "0"},
                          {"STANDIN_ENGINE_SAVE_MS", "soon"},
                          {"SECRET_TOKEN", "hunter2"}});
    QVERIFY(engine.Device().IsValid());
    QVERIFY(engine.Start({"-gpu", "swiftshader_indirect", "-no-snapshot", "-debug", "1", "-what"}));
    QVERIFY(engine.WaitRunning());

    const QList<QJsonObject> starts = engine.Events("start");
    QCOMPARE(starts.size(), 1);
    const QJsonObject start = starts.first();
    QStringList argv;
    for (const QJsonValue& word : start.value("argv").toArray()) {
        argv << word.toString();
    }
    QCOMPARE(argv.mid(1), engine.Arguments({"-gpu", "swiftshader_indirect", "-no-snapshot",
                                            "-debug", "1", "-what"}));
    QCOMPARE(start.value("unknownWords").toArray(), QJsonArray{"-what"});
    QCOMPARE(start.value("deviceDir").toString(), engine.Device().DeviceDir());
    QCOMPARE(start.value("cwd").toString(), TestSupport::AppDir());
    QCOMPARE(start.value("debug").toString(), QStringLiteral("1"));
    QCOMPARE(start.value("noSnapshot").toBool(), true);
    const QJsonObject env = start.value("env").toObject();
    QCOMPARE(env.value("STANDIN_ENGINE_BOOT_MS").toString(), QStringLiteral("0"));
    QCOMPARE(env.value("OrvaneOS_OVM_HOME").toString(), engine.Device().Home());
    QVERIFY(env.contains("LOCALAPPDATA"));
    // Whatever else the front end's environment holds stays out of the record.
    QVERIFY(!env.contains("SECRET_TOKEN"));
    // A switch that does not parse is named, and its default holds.
    const QJsonArray errors = start.value("configErrors").toArray();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().toString().contains("STANDIN_ENGINE_SAVE_MS"));

    // A call: method, request with every field, the deadline the client gave.
    QCOMPARE(engine.Client().SendMouse(0, 0, 0), 0);
    const QList<QJsonObject> calls = engine.Events("call");
    QVERIFY(!calls.isEmpty());
    const QJsonObject mouse = calls.last();
    QCOMPARE(mouse.value("method").toString(), QStringLiteral("sendMouse"));
    QCOMPARE(mouse.value("request").toObject(),
             (QJsonObject{{"x", 0}, {"y", 0}, {"buttons", 0}, {"device", 0}}));
    QVERIFY(mouse.value("deadlineMs").toDouble() > 2000);
    QVERIFY(mouse.value("time").toDouble() > 0);
}

void TestStandinProcess::refusesUnusableCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no device") << QStringList{"-writable-system", "-grpc", "8554"};
    QTest::newRow("no port") << QStringList{"-writable-system", "-ovm", "Dev1"};
    QTest::newRow("port not a number") << QStringList{"-ovm", "Dev1", "-grpc", "85x4"};
    QTest::newRow("port out of range") << QStringList{"-ovm", "Dev1", "-grpc", "70000"};
    QTest::newRow("name leaves the home") << QStringList{"-ovm", "..", "-grpc", "8554"};
    QTest::newRow("value missing") << QStringList{"-ovm", "Dev1", "-grpc"};
}

void TestStandinProcess::refusesUnusableCommandLines()
{
    QFETCH(QStringList, arguments);
    EngineProcess engine;
    engine.Process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(engine.StartWith(arguments));
    QVERIFY(engine.WaitFinished());
    QCOMPARE(engine.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(engine.Process().exitCode(), 2);
    QVERIFY(engine.Process().readAllStandardError().contains("usage:"));
}

void TestStandinProcess::writesRunFileBeforeRunning_data()
{
    QTest::addColumn<int>("bootMs");
    QTest::addColumn<QString>("serial");  // empty: the default
    QTest::addColumn<int>("expectedSerial");
    QTest::newRow("default serial") << 300 << QString() << 5554;
    QTest::newRow("serial and boot time set") << 900 << QStringLiteral("5600") << 5600;
}

void TestStandinProcess::writesRunFileBeforeRunning()
{
    QFETCH(int, bootMs);
    QFETCH(QString, serial);
    QFETCH(int, expectedSerial);
    QMap<QString, QString> switches{{"STANDIN_ENGINE_BOOT_MS", QString::number(bootMs)}};
    if (!serial.isEmpty()) {
        switches.insert("STANDIN_ENGINE_SERIAL_PORT", serial);
    }
    EngineProcess engine(switches);
    QVERIFY(engine.Start());

    // Poll as the front end does, faster: the first RUNNING finds the run file.
    bool sawBooting = false;
    bool runFileAtRunning = false;
    qint64 runningAfterMs = -1;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        int state = -1;
        if (engine.Client().GetVmState(state) == 0) {
            if (state == kRunning) {
                runningAfterMs = engine.Elapsed();
                runFileAtRunning = QFile::exists(engine.RunFile());
                break;
            }
            // Well before the boot time is up there is no run file yet.
            if (!sawBooting && engine.Elapsed() < bootMs - 150) {
                QVERIFY(!QFile::exists(engine.RunFile()));
            }
            sawBooting = true;
        }
        QTest::qWait(5);  // samples the boot as it goes
    }
    // sawBooting is not required: on a loaded machine the process may only
    // answer once the boot time is over. The record below still shows the
    // order, and the elapsed time that RUNNING never comes early.
    Q_UNUSED(sawBooting);
    QVERIFY(runFileAtRunning);
    QVERIFY2(runningAfterMs >= bootMs, qPrintable(QString::number(runningAfterMs)));
    QStringList order;
    for (const QJsonObject& event : engine.Record()) {
        const QString name = event.value("event").toString();
        if (name == "runfile" || (name == "state" && event.value("name") == "RUNNING")) {
            order << name;
        }
    }
    QCOMPARE(order, (QStringList{"runfile", "state"}));
    QSettings run(engine.RunFile(), QSettings::IniFormat);
    QCOMPARE(run.value("port.serial").toInt(), expectedSerial);

    // The guest boots with its screen on.
    QVERIFY(TestSupport::WaitFor([&] { return engine.Guest().ScreenOn(); },
                                 TestSupport::kComesWithinMs));
    QVERIFY(engine.Guest().BootCompleted());
}

void TestStandinProcess::savesSnapshotOnShutdown_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("saved");
    QTest::newRow("quick boot") << QStringList() << true;
    QTest::newRow("no snapshot") << QStringList{"-gpu", "swiftshader_indirect", "-no-snapshot"}
                                 << false;
}

void TestStandinProcess::savesSnapshotOnShutdown()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, saved);
    // The save lasts until the calls below have been answered.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestSupport::EngineHold saving(folder.filePath("saving"));
    QVERIFY(saving.IsHeld());
    EngineProcess engine(
        {{"STANDIN_ENGINE_BOOT_MS", "0"}, {"STANDIN_ENGINE_SAVE_WHILE", saving.Path()}});
    QVERIFY(engine.Start(extra));
    QVERIFY(engine.WaitRunning());
    QVERIFY(QFile::exists(engine.RunFile()));

    QCOMPARE(engine.Client().ShutDownQemu(), 0);
    // While it saves, it still answers, but refuses a second shutdown, and the
    // save goes on.
    int state = 0;
    if (saved) {
        QCOMPARE(engine.Client().GetVmState(state), 0);
        QCOMPARE(state, 4);  // SAVE_VM
        QCOMPARE(engine.Client().ShutDownQemu(), -1);
    }
    QVERIFY(saving.Release());
    QVERIFY(engine.WaitFinished());
    QCOMPARE(engine.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(engine.Process().exitCode(), 0);
    QCOMPARE(QFile::exists(engine.SnapshotFile()), saved);
    QVERIFY(!QFile::exists(engine.RunFile()));
    QCOMPARE(engine.Client().GetVmState(state), -1);
    QVERIFY(!engine.Guest().ScreenOn());
    QCOMPARE(engine.Events("exit").last().value("reason").toString(), QStringLiteral("shutdown"));
}

void TestStandinProcess::endsOnTermination_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("running") << true;
    QTest::newRow("before it listens") << false;
}

void TestStandinProcess::endsOnTermination()
{
    QFETCH(bool, listening);
    EngineProcess engine({{"STANDIN_ENGINE_BOOT_MS", "0"},
                          {"STANDIN_ENGINE_LISTEN_DELAY_MS", listening ? "0" : "20000"}});
    QVERIFY(engine.Start());
    if (listening) {
        QVERIFY(engine.WaitRunning());
    } else {
        QVERIFY(TestSupport::WaitFor([&] { return !engine.Events("start").isEmpty(); },
                                     TestSupport::kComesWithinMs));
    }
    engine.Process().terminate();
    QVERIFY(engine.WaitFinished());
    QCOMPARE(engine.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(engine.Process().exitCode(), 0);
    QVERIFY(!QFile::exists(engine.RunFile()));
    QVERIFY(!QFile::exists(engine.SnapshotFile()));
    QCOMPARE(engine.Events("exit").last().value("reason").toString(), QStringLiteral("signal"));
}

void TestStandinProcess::listensLate()
{
    EngineProcess engine(
        {{"STANDIN_ENGINE_LISTEN_DELAY_MS", "800"}, {"STANDIN_ENGINE_BOOT_MS", "0"}});
    QVERIFY(engine.Start());
    int state = 42;
    QCOMPARE(engine.Client().GetVmState(state), -1);
    QVERIFY(TestSupport::WaitFor([&] { return engine.Client().GetVmState(state) == 0; },
                                 TestSupport::kComesWithinMs));
    const qint64 noticedAt = QDateTime::currentMSecsSinceEpoch();
    QVERIFY2(engine.Elapsed() >= 800, qPrintable(QString::number(engine.Elapsed())));
    // The capped reconnect timing notices the engine within about a poll of
    // its listening (gRPC's defaults take seconds more). Counted from the
    // engine's own record: a loaded machine may start the process late.
    const QList<QJsonObject> listening = engine.Events("listening");
    QCOMPARE(listening.size(), 1);
    const qint64 late = noticedAt - static_cast<qint64>(listening.first().value("time").toDouble());
    QVERIFY2(late >= 0 && late < 2500, qPrintable(QString::number(late)));
}

void TestStandinProcess::neverReachesRunning()
{
    EngineProcess engine({{"STANDIN_ENGINE_NEVER_RUNNING", "1"}, {"STANDIN_ENGINE_BOOT_MS", "50"}});
    QVERIFY(engine.Start());
    QVERIFY(TestSupport::WaitFor(
        [&] {
            int state = 0;
            return engine.Client().GetVmState(state) == 0;
        },
        TestSupport::kComesWithinMs));
    QTest::qWait(500);  // room for RUNNING, which must not come
    int state = 42;
    QCOMPARE(engine.Client().GetVmState(state), 0);
    QCOMPARE(state, 0);
    QVERIFY(!QFile::exists(engine.RunFile()));
    QVERIFY(!engine.Guest().BootCompleted());
}

void TestStandinProcess::misbehavesOnShutdown_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("minMs");  // how long the shutdown call takes at least
    QTest::newRow("fail") << "fail" << -1 << 0;
    QTest::newRow("hang") << "hang" << -1 << 2900;
    QTest::newRow("ignore") << "ignore" << 0 << 0;
}

void TestStandinProcess::misbehavesOnShutdown()
{
    QFETCH(QString, mode);
    QFETCH(int, result);
    QFETCH(int, minMs);
    EngineProcess engine({{"STANDIN_ENGINE_SHUTDOWN", mode}, {"STANDIN_ENGINE_BOOT_MS", "0"}});
    QVERIFY(engine.Start());
    QVERIFY(engine.WaitRunning());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(engine.Client().ShutDownQemu(), result);
    QVERIFY(timer.elapsed() >= minMs);
    QVERIFY(timer.elapsed() < 4500);
    // The engine lives on, and still answers.
    QVERIFY(engine.StaysRunning(500));
    int state = 0;
    QCOMPARE(engine.Client().GetVmState(state), 0);
    QCOMPARE(state, kRunning);
    QVERIFY(!QFile::exists(engine.SnapshotFile()));
}

void TestStandinProcess::crashesOnRequest()
{
    EngineProcess engine(
        {{"STANDIN_ENGINE_CRASH_AFTER_MS", "400"}, {"STANDIN_ENGINE_BOOT_MS", "0"}});
    QVERIFY(engine.Start());
    // The crash time counts from the start: a loaded machine may crash the
    // engine before it has served a call, so no RUNNING is waited for.
    QVERIFY(engine.WaitFinished());
    QCOMPARE(engine.Process().exitStatus(), QProcess::CrashExit);
    QVERIFY(engine.Elapsed() >= 400);
    QCOMPARE(engine.Events("crash").size(), 1);
    // A crashed engine leaves its run file behind, as a real one would.
    if (!engine.Events("runfile").isEmpty()) {
        QVERIFY(QFile::exists(engine.RunFile()));
    }
}

void TestStandinProcess::endsByItselfWithExitCode()
{
    EngineProcess engine({{"STANDIN_ENGINE_EXIT_AFTER_MS", "500"},
                          {"STANDIN_ENGINE_EXIT_CODE", "3"},
                          {"STANDIN_ENGINE_BOOT_MS", "0"}});
    QVERIFY(engine.Start());
    // The exit time counts from the start: a loaded machine may end the engine
    // before it has served a call, so no RUNNING is waited for.
    QVERIFY(engine.WaitFinished());
    QCOMPARE(engine.Process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(engine.Process().exitCode(), 3);
    QVERIFY(engine.Elapsed() >= 500);
    QVERIFY(!QFile::exists(engine.SnapshotFile()));
    QVERIFY(!QFile::exists(engine.RunFile()));
    QCOMPARE(engine.Events("exit").last().value("reason").toString(), QStringLiteral("exit-after"));
}

void TestStandinProcess::failsAndDelaysGivenCalls()
{
    EngineProcess engine({{"STANDIN_ENGINE_BOOT_MS", "0"},
                          {"STANDIN_ENGINE_HEARTBEAT_FAIL", "1"},
                          {"STANDIN_ENGINE_FAIL", "getGps:UNAVAILABLE,setBattery"},
                          {"STANDIN_ENGINE_DELAY", "getNetwork:400"},
                          {"STANDIN_ENGINE_EXIT_CODE", "5"}});
    QVERIFY(engine.Start());
    QVERIFY(engine.WaitRunning());
    EmulatorClient& client = engine.Client();

    android::emulation::control::EmulatorState heartbeat;
    int qemuStatus = 42;
    QCOMPARE(client.SendEmulatorState(heartbeat, qemuStatus), -1);
    GpsStateClient gps;
    QCOMPARE(client.GetGps(gps), -1);
    QCOMPARE(client.SetBattery(BatteryStateClient()), -1);
    QCOMPARE(client.SetGps(gps), 0);  // only the named calls fail

    QElapsedTimer timer;
    timer.start();
    NetworkStateClient network;
    QCOMPARE(client.GetNetwork(network), 0);
    QVERIFY2(timer.elapsed() >= 400, qPrintable(QString::number(timer.elapsed())));

    // The exit code holds for the ordinary end too.
    QCOMPARE(client.ShutDownQemu(), 0);
    QVERIFY(engine.WaitFinished());
    QCOMPARE(engine.Process().exitCode(), 5);
}

// A device home laid out by hand sets no STANDIN_STATE_DIR: the engine and the
// connector must still share one guest, or the guest never turns awake.
void TestStandinProcess::meetsTheConnectorWithoutStateFolder()
{
    EngineProcess engine({{"STANDIN_ENGINE_BOOT_MS", "0"}});
    QVERIFY(engine.Device().IsValid());
    engine.Unset("STANDIN_STATE_DIR");
    QVERIFY(engine.Start());
    QVERIFY(engine.WaitRunning());

    QProcess connector;
    connector.setProcessEnvironment(engine.Environment());
    const auto awake = [&] {
        connector.start(
            TestSupport::AppDir() + "/tools/kup",
            {"-t", "emulator-5554", "shell", "dumpsys window policy | grep interactiveState"});
        return connector.waitForFinished(TestSupport::kComesWithinMs) &&
               connector.readAllStandardOutput().contains("INTERACTIVE_STATE_AWAKE");
    };
    QVERIFY(TestSupport::WaitFor(awake, TestSupport::kComesWithinMs));
    QVERIFY(Standin::GuestState(engine.Device().DevicePath("standin")).BootCompleted());
}

// Two devices laid out by hand under one temporary folder, run at once: each
// engine keeps its guest in its own device folder, and the connector answers
// each caller from the guest of its target, also after the other has ended.
void TestStandinProcess::twoDevicesKeepTheirGuestsApart()
{
    EngineProcess first({{"STANDIN_ENGINE_BOOT_MS", "0"}, {"STANDIN_ENGINE_SERIAL_PORT", "5554"}});
    QVERIFY(first.Device().IsValid());
    first.Unset("STANDIN_STATE_DIR");
    const QProcessEnvironment shared = first.Environment();
    EngineProcess second({{"STANDIN_ENGINE_BOOT_MS", "0"},
                          {"STANDIN_ENGINE_SERIAL_PORT", "5556"},
                          {"TMPDIR", shared.value("TMPDIR")},
                          {"LOCALAPPDATA", shared.value("LOCALAPPDATA")}});
    QVERIFY(second.Device().IsValid());
    second.Unset("STANDIN_STATE_DIR");
    QVERIFY(first.Start());
    QVERIFY(second.Start());
    QVERIFY(first.WaitRunning());
    QVERIFY(second.WaitRunning());

    const auto awake = [&](const QString& target) {
        QProcess connector;
        connector.setProcessEnvironment(shared);
        connector.start(TestSupport::AppDir() + "/tools/kup",
                        {"-t", target, "shell", "dumpsys window policy | grep interactiveState"});
        return connector.waitForFinished(TestSupport::kComesWithinMs) &&
               connector.readAllStandardOutput().contains("INTERACTIVE_STATE_AWAKE");
    };
    QVERIFY(
        TestSupport::WaitFor([&] { return awake("emulator-5554"); }, TestSupport::kComesWithinMs));
    QVERIFY(
        TestSupport::WaitFor([&] { return awake("emulator-5556"); }, TestSupport::kComesWithinMs));
    QCOMPARE(second.Client().ShutDownQemu(), 0);
    QVERIFY(second.WaitFinished());
    QVERIFY(awake("emulator-5554"));

    // Each guest in its own device folder.
    const Standin::GuestState firstGuest(first.Device().DevicePath("standin"));
    const Standin::GuestState secondGuest(second.Device().DevicePath("standin"));
    QVERIFY(firstGuest.BootCompleted());
    QVERIFY(firstGuest.ScreenOn());
    QVERIFY(QFileInfo::exists(secondGuest.FilePath()));
    QVERIFY(!secondGuest.BootCompleted());
    QVERIFY(!QFileInfo::exists(shared.value("TMPDIR") + "/standin/guest.json"));
}

QTEST_GUILESS_MAIN(TestStandinProcess)
#include "tst_standinprocess.moc"
