// The stand-in engine's own behaviour, served in process: the guest state it
// shares with the stand-in connector, the power key, the window record it
// reads from shared memory, its screenshots and its boot.
#include <QBuffer>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <thread>

#include "gen/emulator-controller.grpc.pb.h"
#include "platform/SharedSegment.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/GuestState.h"

using TestSupport::InProcessEngine;

namespace ctl = android::emulation::control;

namespace {
// Builds one key event as the engine's client sends it. In the power key tests eventType 0 is a
// press, 1 a release and 2 a whole keypress in one event. The key goes by its name, so a caller
// can overwrite that field to send another key with the same event.
KeyboardEventClient PowerKey(int eventType)
{
    KeyboardEventClient key;
    key.codeType = 1;
    key.eventType = eventType;
    key.key = "Power";
    return key;
}

// Lays out a window record field by field with QDataStream, in the order the engine reads it: id,
// x, y, width, height, the second width and height, scale, rotation, flag. The stream writes
// floats in double precision by default, so the size is 7 * 4 + 2 * 8 + 1 = 45 bytes. Changing a
// field's type or order here breaks the match with the reader.
QByteArray WindowRecord(qint32 windowId, qint32 width, qint32 height, double rotation)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream out(&buffer);
    out << windowId << qint32(2) << qint32(3) << width << height << width << height << float(1.0)
        << float(rotation) << true;
    return bytes;
}
}  // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the one it is named after. Each test sets up its own engine, directory or environment,
// so none relies on what an earlier one left behind. As Q_OBJECT stands in a .cpp file, the moc
// output has to be included at the end.
class TestStandinService : public QObject {
    Q_OBJECT

private slots:
    void readsSwitches();
    void namesSwitchesItCannotUse_data();
    void namesSwitchesItCannotUse();
    void guestStateKeepsOtherKeys();
    void guestStateRefusesMalformedFile();
    void guestStateLosesNoConcurrentChange();
    void bootsThenTurnsScreenOn();
    void neverRunningWritesNoRunFile();
    void endsWithTheGuestOffWhereverTheBootIs();
    void powerKeyTurnsScreenOver_data();
    void powerKeyTurnsScreenOver();
    void readsWindowRecord();
    void screenshotFollowsScreenAndFormat();
};

void TestStandinService::readsSwitches()
{
    QProcessEnvironment env;
    // Three ways to give a status in one list: by gRPC name (UNAVAILABLE is 14), left out (13,
    // INTERNAL, is taken), or as a plain number. The blanks around setBattery must be trimmed, or
    // the lookup by bare name below would miss it.
    env.insert("STANDIN_ENGINE_FAIL", "getGps:UNAVAILABLE, setBattery ,sendKey:5");
    env.insert("STANDIN_ENGINE_DELAY", "getVmState:250");
    env.insert("STANDIN_ENGINE_SHUTDOWN", "Hang");
    env.insert("STANDIN_ENGINE_CAMERA_EVENTS", "1,0,true");
    env.insert("STANDIN_ENGINE_SCREEN_ON", "off");
    QStringList errors;
    const EngineFaults faults = EngineFaults::FromEnvironment(env, &errors);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(faults.failCalls.value("getGps"), 14);
    QCOMPARE(faults.failCalls.value("setBattery"), 13);
    QCOMPARE(faults.failCalls.value("sendKey"), 5);
    QCOMPARE(faults.delayCalls.value("getVmState"), 250);
    QVERIFY(faults.shutdown == EngineFaults::Shutdown::Hang);
    QCOMPARE(faults.cameraEvents, (QList<bool>{true, false, true}));
    QVERIFY(!faults.screenOnAtBoot);
    // Neither the boot time nor the port was set above, so these two check that unset switches
    // keep their defaults.
    QCOMPARE(faults.bootMs, 300);
    QCOMPARE(faults.serialPort, 5554);
}

void TestStandinService::namesSwitchesItCannotUse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("negative time") << "STANDIN_ENGINE_BOOT_MS"
                                   << "-5";
    QTest::newRow("not a number") << "STANDIN_ENGINE_CRASH_AFTER_MS"
                                  << "soon";
    QTest::newRow("not a mode") << "STANDIN_ENGINE_SHUTDOWN"
                                << "maybe";
    QTest::newRow("not a yes or no") << "STANDIN_ENGINE_HEARTBEAT_FAIL"
                                     << "perhaps";
    QTest::newRow("unknown status") << "STANDIN_ENGINE_FAIL"
                                    << "getGps:BOGUS";
    // Status 0 means success in gRPC, so a call told to fail with OK would not fail at all. It is
    // refused just as an unknown name is.
    QTest::newRow("OK is no fault") << "STANDIN_ENGINE_FAIL"
                                    << "getGps:OK";
    // A bare call name is enough for the FAIL switch, which has a status to fall back on, but a
    // delay has no default time.
    QTest::newRow("delay without time") << "STANDIN_ENGINE_DELAY"
                                        << "getGps";
    QTest::newRow("camera word") << "STANDIN_ENGINE_CAMERA_EVENTS"
                                 << "1,yes";
}

void TestStandinService::namesSwitchesItCannotUse()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QProcessEnvironment env;
    env.insert(name, value);
    QStringList errors;
    const EngineFaults faults = EngineFaults::FromEnvironment(env, &errors);
    // One bad switch gives exactly one message, and that message names the variable so the user
    // can find it.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(name));
    // The defaults hold.
    QCOMPARE(faults.bootMs, 300);
    QCOMPARE(faults.crashAfterMs, -1);
    QVERIFY(faults.shutdown == EngineFaults::Shutdown::Normal);
    QVERIFY(!faults.heartbeatFails);
    QVERIFY(faults.failCalls.isEmpty());
    QVERIFY(faults.delayCalls.isEmpty());
}

void TestStandinService::guestStateKeepsOtherKeys()
{
    QTemporaryDir dir;
    // The directory does not exist yet, so the first write succeeding below also shows that it
    // gets created on the way.
    Standin::GuestState state(dir.path() + "/state");
    // Nothing written yet: the guest has not booted.
    QCOMPARE(state.Read(), Standin::GuestState::Defaults());
    QVERIFY(!state.ScreenOn());

    QVERIFY(state.SetValue("focusedWindow", "com.example/.Main"));
    // The second write has to carry over the key set by the first, which is read back below.
    // BootCompleted stays false because turning the screen on does not imply it.
    QVERIFY(state.SetValue(Standin::GuestState::kScreenOn, true));
    const QJsonObject read = state.Read();
    QCOMPARE(read.value("focusedWindow").toString(), QStringLiteral("com.example/.Main"));
    QVERIFY(state.ScreenOn());
    QVERIFY(!state.BootCompleted());
}

void TestStandinService::guestStateRefusesMalformedFile()
{
    QTemporaryDir dir;
    Standin::GuestState state(dir.path());
    QFile file(state.FilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"screenOn\": tru");
    // Closing flushes the text to disk before the state reads it, and lets the same QFile be
    // opened again for the last check.
    file.close();

    QJsonObject read;
    QString error;
    // A failed read still fills the object with the defaults, so a caller that ignores the result
    // gets a usable guest state.
    QVERIFY(!state.Read(&read, &error));
    QCOMPARE(read, Standin::GuestState::Defaults());
    QVERIFY(error.contains("guest.json"));
    // A change is refused and the file stays as it was, for someone to look at.
    QVERIFY(!state.SetValue(Standin::GuestState::kScreenOn, true, &error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{\"screenOn\": tru"));
}

// Read-modify-write from many writers at once: every increment lands.
void TestStandinService::guestStateLosesNoConcurrentChange()
{
    QTemporaryDir dir;
    constexpr int kWriters = 4;
    constexpr int kIncrements = 25;
    QList<QFuture<bool>> writers;
    for (int w = 0; w < kWriters; ++w) {
        // Every writer makes its own GuestState on the same path, so the exclusion must work
        // between separate objects; a lock held inside one object would not be enough.
        writers << QtConcurrent::run([path = dir.path()] {
            Standin::GuestState state(path);
            for (int i = 0; i < kIncrements; ++i) {
                // Update has to cover the read, the change and the write as one step. With a
                // separate Read and SetValue two writers could both see 7 and both store 8, losing
                // one increment. The missing key counts as 0 the first time.
                const bool ok = state.Update(
                    [](QJsonObject& s) { s.insert("count", s.value("count").toInt() + 1); });
                if (!ok) {
                    return false;
                }
            }
            return true;
        });
    }
    for (QFuture<bool>& writer : writers) {
        QVERIFY(writer.result());
    }
    // Every result was waited for above, so nothing writes any more and the count must be 4 * 25 =
    // 100.
    QCOMPARE(Standin::GuestState(dir.path()).Read().value("count").toInt(), kWriters * kIncrements);
}

void TestStandinService::bootsThenTurnsScreenOn()
{
    EngineFaults faults = InProcessEngine::QuickBoot();
    // A port other than the default 5554, so the run file can only match if it is written from the
    // setting.
    faults.serialPort = 5560;
    InProcessEngine engine(faults);
    QVERIFY(engine.IsStarted());
    // The guest off, booting, the run file, RUNNING, then the screen, in the
    // record. The state while booting is asked live where the boot never ends:
    // a loaded machine may ask here only after the boot time.
    const auto order = [&] {
        // Rebuilt from the whole record on each call, since the wait below polls it while the boot
        // goes on. Events of other kinds are skipped, so new ones can be recorded without
        // upsetting the order checked here.
        QStringList steps;
        for (const QJsonObject& event : engine.Record().Events()) {
            const QString name = event.value("event").toString();
            if (name == "runfile") {
                steps << name;
            } else if (name == "state") {
                steps << name + " " + event.value("name").toString();
            } else if (name == "screen") {
                steps << name + (event.value("screenOn").toBool() ? " on" : " off");
            }
        }
        return steps;
    };
    // Waits for the number of steps and only then compares, so a wrong order shows up as a
    // readable difference in the lists instead of a timeout.
    QVERIFY(QTest::qWaitFor([&] { return order().size() >= 5; }, TestSupport::kComesWithinMs));
    QCOMPARE(order(),
             (QStringList{"screen off", "state UNKNOWN", "runfile", "state RUNNING", "screen on"}));
    QVERIFY(engine.Service().Guest().BootCompleted());
    QFile run(engine.Settings().runFilePath);
    QVERIFY(run.open(QIODevice::ReadOnly));
    QCOMPARE(run.readAll(), QByteArray("port.serial=5560\n"));

    // Ending: snapshot saved, run file gone, guest off.
    engine.Engine().Finish(true);
    QVERIFY(QFile::exists(engine.Settings().deviceDir + "/snapshots/default_boot/textures.bin"));
    QVERIFY(!QFile::exists(engine.Settings().runFilePath));
    QVERIFY(!engine.Service().Guest().ScreenOn());
    QVERIFY(!engine.Service().Guest().BootCompleted());
}

void TestStandinService::neverRunningWritesNoRunFile()
{
    EngineFaults faults = InProcessEngine::QuickBoot();
    faults.neverRunning = true;
    InProcessEngine engine(faults);
    QVERIFY(engine.IsStarted());
    QTest::qWait(300);  // room for RUNNING, which must not come
    // A value the engine would not give, so the 0 checked below must have been written by the
    // call. The 0 compared with the call itself is its status, not the state.
    int state = 42;
    QCOMPARE(engine.Client().GetVmState(state), 0);
    QCOMPARE(state, 0);
    QVERIFY(!QFile::exists(engine.Settings().runFilePath));
    QVERIFY(!engine.Service().Guest().BootCompleted());
}

// An end that comes while the boot is still turning the guest on leaves the
// guest off: the boot never undoes it. Ended right as RUNNING comes, the boot
// is then at its busiest; many rounds, since each meets it at another step.
void TestStandinService::endsWithTheGuestOffWhereverTheBootIs()
{
    for (int round = 0; round < 40; ++round) {
        InProcessEngine engine;
        QVERIFY(engine.IsStarted());
        const QDeadlineTimer deadline(TestSupport::kComesWithinMs);
        // Spins without sleeping, because a polling wait such as qWaitFor would notice RUNNING
        // only some milliseconds later, when the boot may have passed the steps this test is
        // after. The deadline ends the loop if RUNNING never comes, and the comparison after it
        // reports that.
        while (engine.Service().VmState() != 1 && !deadline.hasExpired()) {
            std::this_thread::yield();
        }
        QCOMPARE(engine.Service().VmState(), 1);
        engine.Engine().Finish(false);
        QVERIFY2(!engine.Service().Guest().ScreenOn(), qPrintable(QString::number(round)));
        QVERIFY2(!engine.Service().Guest().BootCompleted(), qPrintable(QString::number(round)));
    }
}

void TestStandinService::powerKeyTurnsScreenOver_data()
{
    QTest::addColumn<QList<int>>("events");  // event types, in order
    QTest::addColumn<int>("holdMs");         // before the last event
    QTest::addColumn<bool>("screenOn");      // starting from on

    QTest::newRow("press and release") << QList<int>{0, 1} << 0 << false;
    QTest::newRow("two presses") << QList<int>{0, 1, 0, 1} << 0 << true;
    QTest::newRow("keypress") << QList<int>{2} << 0 << false;
    // Order does not matter within a pair: a release that arrives ahead of its press still makes
    // one key press, so the screen goes from on to off.
    QTest::newRow("release before press") << QList<int>{1, 0} << 0 << false;
    // Held beyond the long press limit, the key leaves the screen as it was. The extra 100 ms
    // keeps the hold clearly past the limit.
    QTest::newRow("long press") << QList<int>{0, 1} << EngineControl::kLongPressMs + 100 << true;
}

void TestStandinService::powerKeyTurnsScreenOver()
{
    QFETCH(QList<int>, events);
    QFETCH(int, holdMs);
    QFETCH(bool, screenOn);
    InProcessEngine engine;
    QVERIFY(engine.IsStarted());
    // The boot itself turns the screen on, so a key sent sooner would not start from the lit
    // screen the rows assume.
    QVERIFY(engine.WaitBooted());

    for (int i = 0; i < events.size(); ++i) {
        if (i == events.size() - 1 && holdMs > 0) {
            QTest::qWait(holdMs);  // the key is held this long
        }
        QCOMPARE(engine.Client().SendKey(PowerKey(events.at(i))), 0);
    }
    // Read without waiting, so a key's effect on the guest state must be in place before SendKey
    // returns.
    QCOMPARE(engine.Service().Guest().ScreenOn(), screenOn);
    // Other keys leave the screen alone.
    KeyboardEventClient home = PowerKey(2);
    home.key = "GoHome";
    QCOMPARE(engine.Client().SendKey(home), 0);
    QCOMPARE(engine.Service().Guest().ScreenOn(), screenOn);
}

void TestStandinService::readsWindowRecord()
{
    InProcessEngine engine;
    QVERIFY(engine.IsStarted());

    QCOMPARE(engine.Client().EmulatorRefreshSubWind(), 0);
    // The fallback is true, so a record without the "found" entry fails too: the engine must say
    // outright that it found nothing. The call still succeeds without a segment.
    QCOMPARE(engine.Service().LastWindowRecord().value("found").toBool(true), false);

    // The id is close to the lowest qint32, which shows that the sign and all 32 bits survive the
    // trip. Width and height differ, so swapped fields would be noticed.
    const QByteArray bytes = WindowRecord(-2147482414, 1080, 2340, 270);
    QCOMPARE(bytes.size(), EngineControl::kWindowRecordBytes);
    const QString key = EngineControl::kWindowRecordKeyPrefix + engine.Settings().ovmName;
    SharedSegment segment(key);
    QVERIFY2(segment.Create(bytes.size()), qPrintable(segment.ErrorString()));
    // The lock is held over the whole copy, so nobody who also takes it can see a half-written
    // record.
    segment.Lock();
    memcpy(segment.Data(), bytes.constData(), size_t(bytes.size()));
    segment.Unlock();

    QCOMPARE(engine.Client().EmulatorRefreshSubWind(), 0);
    const QJsonObject read = engine.Service().LastWindowRecord();
    QCOMPARE(read.value("found").toBool(), true);
    QCOMPARE(read.value("windowId").toInt(), -2147482414);
    QCOMPARE(read.value("x").toInt(), 2);
    QCOMPARE(read.value("y").toInt(), 3);
    QCOMPARE(read.value("width").toInt(), 1080);
    QCOMPARE(read.value("height2").toInt(), 2340);
    QCOMPARE(read.value("scale").toDouble(), 1.0);
    QCOMPARE(read.value("rotation").toDouble(), 270.0);
    QCOMPARE(read.value("flag").toBool(), true);
    QList<QJsonObject> recorded;
    for (const QJsonObject& event : engine.Record().Events()) {
        if (event.value("event") == "subwind") {
            recorded << event;
        }
    }
    // Both refreshes are recorded, the one that found no segment as well as the one that read it.
    QCOMPARE(recorded.size(), 2);
    QCOMPARE(recorded.last().value("windowId").toInt(), -2147482414);

    // Lets go of this test's own mapping first, then removes the segment by its key so that it
    // does not linger under that name.
    segment.Detach();
    SharedSegment::Remove(key);
}

void TestStandinService::screenshotFollowsScreenAndFormat()
{
    InProcessEngine engine(InProcessEngine::QuickBoot(), 320, 480);
    QVERIFY(engine.IsStarted());
    QVERIFY(engine.WaitBooted());

    ImageClient image;
    // A default format asks for PNG, which is why the bytes are decoded as such below.
    QCOMPARE(engine.Client().GetScreenShot(ImageFormatClient(), image), 0);
    QImage on = QImage::fromData(reinterpret_cast<const uchar*>(image.image.data()),
                                 int(image.image.size()), "png");
    QCOMPARE(on.size(), QSize(320, 480));
    // The point lies inside the 320 by 480 picture; the same one is sampled again with the screen
    // off, so the two shots can be compared.
    QVERIFY(on.pixelColor(160, 400) != QColor(Qt::black));

    QCOMPARE(engine.Client().SendKey(PowerKey(2)), 0);
    QCOMPARE(engine.Client().GetScreenShot(ImageFormatClient(), image), 0);
    QImage off = QImage::fromData(reinterpret_cast<const uchar*>(image.image.data()),
                                  int(image.image.size()), "png");
    QCOMPARE(off.pixelColor(160, 400), QColor(Qt::black));

    ImageFormatClient raw;
    raw.format = ctl::ImageFormat::RGBA8888;
    // A quarter turn swaps the sides, so the 320 by 480 screen comes back as 480 by 320.
    QCOMPARE(engine.Client().EmulatorRotateRight(), 0);
    QCOMPARE(engine.Client().GetScreenShot(raw, image), 0);
    QCOMPARE(image.width, 480u);
    QCOMPARE(image.height, 320u);
    // Raw pixels take four bytes each with no header or row padding: 480 * 320 * 4 = 614400.
    QCOMPARE(image.image.size(), size_t(480 * 320 * 4));
}

// Runs on a QCoreApplication, so no display is needed; QImage and QColor work without one.
QTEST_GUILESS_MAIN(TestStandinService)
#include "tst_standinservice.moc"
