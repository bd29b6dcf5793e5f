// EmulatorClient against the stand-in engine served in this process: what each
// operation puts on the wire, what it makes of the answers, and how it fails.
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <grpc/support/log.h>
#include <grpcpp/grpcpp.h>

#include <atomic>
#include <functional>
#include <thread>

#include "engine/EmulatorClient.h"
#include "gen/emulator-controller.grpc.pb.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/LogCapture.h"

using TestSupport::ClosedPort;
using TestSupport::InProcessEngine;

namespace ctl = android::emulation::control;

using Invocation = std::function<int(EmulatorClient&)>;
// True when the call failed and left its out-arguments as they were.
using FailureCheck = std::function<bool(EmulatorClient&)>;
// A call that tells whether the engine answered it within deadlineMs.
using AnsweringCall = std::function<int(EmulatorClient&, int deadlineMs, bool* answered)>;
// What is at the other end of such a call.
enum class Engine { ReplyingWithAnError, ReplyingTooLate, Absent };
// The test tables store these types in named columns, and QTest::addColumn and QFETCH both need a
// registered meta type for that. The macro specialises a Qt template, so it has to stay at global
// scope and cannot move into the anonymous namespace below.
Q_DECLARE_METATYPE(Invocation)
Q_DECLARE_METATYPE(FailureCheck)
Q_DECLARE_METATYPE(AnsweringCall)
Q_DECLARE_METATYPE(Engine)

namespace {
// Turns the text of an expected request into an object, so that whitespace, line breaks and key
// order in the raw strings do not count. Text that does not parse gives an empty object and no
// error: a typo in a row shows up as a mismatch, unless the request received is empty too.
QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Gives a record with just the file name set. Tests that go on to fill other fields rely on the
// rest being at their defaults.
SnapshotParamClient Snapshot(const char* name)
{
    SnapshotParamClient snapshot;
    snapshot.fileName = name;
    return snapshot;
}

// A snapshot request that names snap1 and carries nothing else.
const char kSnap1Request[] =
    R"({"fileName":"snap1","snapshotIsValid":false,"logicalName":"","displayWidget":0,
        "creationTime":"0","snapshotIsParent":false,"description":"","folderSize":"0",
        "imagePath":"","retValue":0})";

// One call of every unary operation, with arguments whose request is known.
struct Row {
    // Labels the row in the test output. Where an operation has two overloads, the form is added
    // in brackets to tell the rows apart.
    const char* name;
    Invocation call;
    // The key under which the engine records the call. Spelling and case are the service's, not
    // the client's: SetGps is looked up as setGps, but EmulatorRotateLeft keeps its capital.
    const char* method;
    const char* request;  // as the service received it, every field printed
};

// This table feeds both sendsRequestsFieldByField and failsWithoutStub, so a row added here is
// checked twice: it must return 0 against the engine and -1 on a client with no channel. A row may
// count on what init() prepares, such as snap1 being there.
QList<Row> UnaryRows()
{
    return {
        {"SendEmulatorState",
         [](EmulatorClient& c) {
             ctl::EmulatorState state;
             state.set_emulatorstatus(ctl::EmulatorState::IsConnected);
             int status = -5;
             return c.SendEmulatorState(state, status);
         },
         "sendEmulatorState", R"({"emulatorStatus":0})"},
        {"ShutDownQemu", [](EmulatorClient& c) { return c.ShutDownQemu(); }, "shutDownQemu", "{}"},
        {"EmulatorRotateLeft", [](EmulatorClient& c) { return c.EmulatorRotateLeft(); },
         "EmulatorRotateLeft", "{}"},
        {"EmulatorRotateRight", [](EmulatorClient& c) { return c.EmulatorRotateRight(); },
         "EmulatorRotateRight", "{}"},
        {"EmulatorRefreshSubWind", [](EmulatorClient& c) { return c.EmulatorRefreshSubWind(); },
         "EmulatorRefreshSubWind", "{}"},
        {"Repaint", [](EmulatorClient& c) { return c.Repaint(); }, "repaint", "{}"},
        {"GetVmState",
         [](EmulatorClient& c) {
             int state = -5;
             return c.GetVmState(state);
         },
         "getVmState", "{}"},
        {"SetVmState", [](EmulatorClient& c) { return c.SetVmState(3); }, "setVmState",
         R"({"state":3})"},
        {"SendMouse", [](EmulatorClient& c) { return c.SendMouse(10, -20, 1); }, "sendMouse",
         R"({"x":10,"y":-20,"buttons":1,"device":0})"},
        {"SendKey",
         [](EmulatorClient& c) {
             KeyboardEventClient key;
             key.codeType = 1;
             key.eventType = 2;
             key.keyCode = 7;
             key.key = "GoHome";
             key.text = "t";
             return c.SendKey(key);
         },
         "sendKey", R"({"codeType":1,"eventType":2,"keyCode":7,"key":"GoHome","text":"t"})"},
        {"SetGps",
         [](EmulatorClient& c) {
             // The fractions used here are exact in binary, so they come back from the printed
             // request unchanged and can be compared without a tolerance.
             GpsStateClient gps;
             gps.passiveUpdate = false;
             gps.latitude = 48.5;
             gps.longitude = -2.25;
             gps.speed = 3.5;
             gps.bearing = 90;
             gps.altitude = 120.75;
             gps.satellites = 7;
             gps.accuracy = 1.5;
             return c.SetGps(gps);
         },
         "setGps",
         R"({"passiveUpdate":false,"latitude":48.5,"longitude":-2.25,"speed":3.5,"bearing":90,
             "altitude":120.75,"satellites":7,"accuracy":1.5})"},
        {"GetGps",
         [](EmulatorClient& c) {
             GpsStateClient gps;
             return c.GetGps(gps);
         },
         "getGps", "{}"},
        // hasBattery, isPresent and health are always sent as true, true, GOOD.
        {"SetBattery",
         [](EmulatorClient& c) {
             // Three fields are given values other than those expected in the request: false,
             // false and 3 against true, true and 0. A client that copied them through would fail
             // the comparison.
             BatteryStateClient battery;
             battery.hasBattery = false;
             battery.isPresent = false;
             battery.charger = 2;
             battery.chargeLevel = 42;
             battery.health = 3;
             battery.status = 2;
             return c.SetBattery(battery);
         },
         "setBattery",
         R"({"hasBattery":true,"isPresent":true,"charger":2,"chargeLevel":42,"health":0,
             "status":2})"},
        {"GetBattery",
         [](EmulatorClient& c) {
             BatteryStateClient battery;
             return c.GetBattery(battery);
         },
         "getBattery", "{}"},
        {"SetNetwork",
         [](EmulatorClient& c) {
             NetworkStateClient network;
             network.type = 6;
             network.strength = 3;
             return c.SetNetwork(network);
         },
         "setNetwork", R"({"type":6,"strength":3})"},
        {"GetNetwork",
         [](EmulatorClient& c) {
             NetworkStateClient network;
             return c.GetNetwork(network);
         },
         "getNetwork", "{}"},
        {"SetSensor(vector)",
         [](EmulatorClient& c) {
             SensorValueClient sensor;
             sensor.target = 6;
             sensor.status = -2;  // not sent: the vector form always says OK
             // Must not show up in the request: the vector supplies the values. Of its four
             // numbers the first three are sent and the 8 is dropped.
             sensor.data[0] = 9;
             return c.SetSensor(sensor, {1.5f, 0.0f, -0.25f, 8.0f});
         },
         "setSensor", R"({"target":6,"status":0,"value":{"data":[1.5,0,-0.25]}})"},
        {"SetSensor(record)",
         [](EmulatorClient& c) {
             SensorValueClient sensor;
             sensor.target = 0;
             // Not sent by this form either: the request is expected to carry status 0. The values
             // come from data, all three of them, though dataSize is not set here.
             sensor.status = -2;
             sensor.data[0] = 1;
             sensor.data[1] = 2;
             sensor.data[2] = 3;
             return c.SetSensor(sensor);
         },
         "setSensor", R"({"target":0,"status":0,"value":{"data":[1,2,3]}})"},
        {"GetSensor",
         [](EmulatorClient& c) {
             SensorValueClient sensor;
             sensor.target = 5;
             // The request names the target alone; the status held in the record stays behind and
             // prints as 0.
             sensor.status = -1;
             return c.GetSensor(sensor);
         },
         "getSensor", R"({"target":5,"status":0})"},
        {"SetPhysicalModel(vector)",
         [](EmulatorClient& c) {
             PhysicalModelValueClient model;
             model.status = 0;
             model.target = 1;
             return c.SetPhysicalModel(model, {0, -90, 180});
         },
         "setPhysicalModel", R"({"target":1,"status":0,"value":{"data":[0,-90,180]}})"},
        {"SetPhysicalModel(record)",
         [](EmulatorClient& c) {
             // The record form takes a SensorValueClient, not a PhysicalModelValueClient. One slot
             // is filled and three values still travel, the other two as 0.
             SensorValueClient model;
             model.target = 3;
             model.data[0] = 21.5;
             return c.SetPhysicalModel(model);
         },
         "setPhysicalModel", R"({"target":3,"status":0,"value":{"data":[21.5,0,0]}})"},
        {"GetPhysicalModel(vector)",
         [](EmulatorClient& c) {
             PhysicalModelValueClient model;
             model.target = 1;
             // As with GetSensor, a status set by the caller does not reach the wire, so 0 is
             // expected.
             model.status = -3;
             std::vector<int> values;
             return c.GetPhysicalModel(model, values);
         },
         "getPhysicalModel", R"({"target":1,"status":0})"},
        {"GetPhysicalModel(record)",
         [](EmulatorClient& c) {
             SensorValueClient model;
             model.target = 7;
             return c.GetPhysicalModel(model);
         },
         "getPhysicalModel", R"({"target":7,"status":0})"},
        // Only the format travels; rotation and sizes stay at zero.
        {"GetScreenShot",
         [](EmulatorClient& c) {
             ImageFormatClient format;
             format.format = 0;
             format.width = 100;
             format.height = 200;
             format.display = 1;
             format.rotation.rotation = 2;
             ImageClient image;
             return c.GetScreenShot(format, image);
         },
         "getScreenshot", R"({"format":0,"width":0,"height":0,"display":0})"},
        // Contents never travel; 64-bit numbers print as strings.
        {"GetLogcat",
         [](EmulatorClient& c) {
             LogMessageClient log;
             log.contents = "old";
             log.start = 2;
             log.next = 3;
             log.sort = 1;
             return c.GetLogcat(log);
         },
         "getLogcat", R"({"contents":"","start":"2","next":"3","sort":1,"entries":[]})"},
        {"SendPhone",
         [](EmulatorClient& c) {
             int response = -5;
             return c.SendPhone("5551234", 1, response);
         },
         "sendPhone", R"({"operation":1,"number":"5551234"})"},
        {"SendSms",
         [](EmulatorClient& c) {
             int response = -5;
             return c.SendSms("5550000", "hello", response);
         },
         "sendSms", R"({"srcAddress":"5550000","text":"hello"})"},
        {"SetRecord",
         [](EmulatorClient& c) {
             // SetRecord sends the name and the size but not the end file name. SetSavePath below
             // gets the same record and sends the name and the end file name but not the size.
             RecordParamClient record{"a.mp4", 720, 1280, "end.mp4"};
             return c.SetRecord(record);
         },
         "setRecord",
         R"({"fileName":"a.mp4","width":720,"height":1280,"videoBitrate":0,"timeLimit":0,"fps":0,
             "displayId":0,"endFileName":""})"},
        {"StopRecord", [](EmulatorClient& c) { return c.StopRecord(); }, "stopRecord", "{}"},
        {"SetSavePath",
         [](EmulatorClient& c) {
             RecordParamClient record{"a.mp4", 720, 1280, "end.mp4"};
             return c.SetSavePath(record);
         },
         "setSavePath",
         R"({"fileName":"a.mp4","width":0,"height":0,"videoBitrate":0,"timeLimit":0,"fps":0,
             "displayId":0,"endFileName":"end.mp4"})"},
        {"SetInitialPoster",
         [](EmulatorClient& c) { return c.SetInitialPoster("wall", "wall.png"); },
         "setInitialPoster",
         R"({"posterName":"wall","filename":"wall.png","scale":0,"state":false})"},
        {"LoadPoster", [](EmulatorClient& c) { return c.LoadPoster("wall", ""); }, "loadPoster",
         R"({"posterName":"wall","filename":"","scale":0,"state":false})"},
        {"SetPosterScale", [](EmulatorClient& c) { return c.SetPosterScale("wall", 0.5f); },
         "setPosterScale", R"({"posterName":"wall","filename":"","scale":0.5,"state":false})"},
        {"SetAnimationState", [](EmulatorClient& c) { return c.SetAnimationState(true); },
         "setAnimationState", R"({"posterName":"","filename":"","scale":0,"state":true})"},
        {"GetAnimationState",
         [](EmulatorClient& c) {
             bool state = false;
             return c.GetAnimationState(state);
         },
         "getAnimationState", "{}"},
        {"EnableWASDInputHandler", [](EmulatorClient& c) { return c.EnableWASDInputHandler(); },
         "enableWASDInputHandler", "{}"},
        {"DisableWASDInputHandler", [](EmulatorClient& c) { return c.DisableWASDInputHandler(); },
         "disableWASDInputHandler", "{}"},
        {"MouseMove", [](EmulatorClient& c) { return c.MouseMove(3, -4); }, "mouseMove",
         R"({"x":3,"y":-4})"},
        {"KeyDown", [](EmulatorClient& c) { return c.KeyDown(2); }, "keyDown", R"({"key":2})"},
        {"KeyUp", [](EmulatorClient& c) { return c.KeyUp(5); }, "keyUp", R"({"key":5})"},
        {"GetSnapshotParam",
         [](EmulatorClient& c) {
             SnapshotParamClient s = Snapshot("snap1");
             // A lookup goes by file name alone, so text already in the record must not reach the
             // engine; the expected request has an empty description.
             s.description = "not sent";
             return c.GetSnapshotParam(s);
         },
         "GetSnapshotParam", kSnap1Request},
        {"DelSnapshot", [](EmulatorClient& c) { return c.DelSnapshot(Snapshot("snap1")); },
         "DelSnapshot", kSnap1Request},
        {"TakeSnapshot",
         [](EmulatorClient& c) {
             SnapshotParamClient s = Snapshot("snap2");
             // The result field is for the answer. A value left in it by an earlier use must not
             // travel, so the request shows 0 and not 4.
             s.retValue = 4;
             return c.TakeSnapshot(s);
         },
         "TakeSnapshot",
         R"({"fileName":"snap2","snapshotIsValid":false,"logicalName":"","displayWidget":0,
             "creationTime":"0","snapshotIsParent":false,"description":"","folderSize":"0",
             "imagePath":"","retValue":0})"},
        {"SetSnapshotAsParent",
         [](EmulatorClient& c) { return c.SetSnapshotAsParent(Snapshot("snap1")); },
         "SetSnapshotAsParent", kSnap1Request},
        {"GetSnapshotDescription",
         [](EmulatorClient& c) {
             SnapshotParamClient s = Snapshot("snap1");
             return c.GetSnapshotDescription(s);
         },
         "GetSnapshotDescription", kSnap1Request},
        {"EditSnapshot",
         [](EmulatorClient& c) {
             SnapshotParamClient s = Snapshot("snap1");
             s.logicalName = "Nice";
             s.description = "before the update";
             // An edit sends the file name, the logical name and the description. The folder size
             // and the valid flag are set here to show that they stay behind: 99 and true become 0
             // and false in the request.
             s.folderSize = 99;
             s.snapshotIsValid = true;
             return c.EditSnapshot(s);
         },
         "EditSnapshot",
         R"({"fileName":"snap1","snapshotIsValid":false,"logicalName":"Nice","displayWidget":0,
             "creationTime":"0","snapshotIsParent":false,"description":"before the update",
             "folderSize":"0","imagePath":"","retValue":0})"},
        {"LoadSnapshot",
         [](EmulatorClient& c) {
             SnapshotParamClient s = Snapshot("snap1");
             return c.LoadSnapshot(s);
         },
         "LoadSnapshot", kSnap1Request},
        {"GetSnapshotFolderSize",
         [](EmulatorClient& c) {
             SnapshotParamClient s = Snapshot("snap1");
             return c.GetSnapshotFolderSize(s);
         },
         "GetSnapshotFolderSize", kSnap1Request},
        {"GetSnapshotImagePath",
         [](EmulatorClient& c) {
             SnapshotParamClient s = Snapshot("snap1");
             return c.GetSnapshotImagePath(s);
         },
         "GetSnapshotImagePath", kSnap1Request},
        {"SetSaveSnapshotOnExit",
         [](EmulatorClient& c) {
             SaveSnapshotOnExitClient param{1, 2};
             return c.SetSaveSnapshotOnExit(param);
         },
         "SetSaveSnapshotOnExit", R"({"saveCmd":1,"metricsReport":2})"},
    };
}

// The raw stub, for answers that no client operation would make the engine hold.
std::unique_ptr<ctl::EmulatorController::Stub> RawStub(int port)
{
    // Needed because the client refuses vectors of fewer than three values and sends status OK
    // whatever the record says. The stub shares ownership of the channel, so nobody else has to
    // keep the channel alive.
    return ctl::EmulatorController::NewStub(EmulatorClient::CreateChannel(port));
}

// The context is made afresh because gRPC allows a ClientContext to serve one call only. No
// deadline is set, so this waits for as long as the engine takes. The status is left for the
// caller to check.
grpc::Status RawSet(ctl::EmulatorController::Stub& stub, const ctl::SensorValue& value)
{
    grpc::ClientContext context;
    google::protobuf::Empty reply;
    return stub.setSensor(&context, value, &reply);
}
// Takes each connection at once but passes it on to the engine only after
// holdMs: an engine too busy to answer a new connection on a loaded machine.
// Runs its own thread, as the calls under test block the test's.
class SlowDoor : public QThread {
public:
    // Stores the settings and nothing more. The caller must call start() before Port(), which
    // otherwise blocks for good.
    SlowDoor(int enginePort, int holdMs) : enginePort_(enginePort), holdMs_(holdMs) {}
    ~SlowDoor() override
    {
        // quit() ends the event loop in run() and wait() blocks until run() has returned. Without
        // the wait the QThread would be destroyed while its thread still runs, which Qt treats as
        // a fatal error.
        quit();
        wait();
    }

    // Once it listens.
    int Port()
    {
        // Blocks until run() has released the semaphore, then gives the permit back so that later
        // calls pass as well. The pair also orders the threads: port_ is written before the
        // release, so reading it after the acquire needs no lock.
        ready_.acquire();
        ready_.release();
        return port_;
    }
    int Connections() const { return connections_; }

protected:
    void run() override
    {
        // Made inside run() so that the server and its sockets belong to this thread and get their
        // events from its loop. As a member it would belong to the thread that built the SlowDoor.
        QTcpServer server;
        // Port 0 lets the system pick a free port, which is why the number has to be read back and
        // handed out through Port().
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        // There is no context object, so the lambda runs directly on the emitting thread, which is
        // this one. Capturing the local server by reference is fine because it lives until exec()
        // returns.
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time. The sockets are children of the server and go when it does.
            while (QTcpSocket* client = server.nextPendingConnection()) {
                ++connections_;
                // During the hold the peer has an open TCP connection and no byte of an HTTP/2
                // reply. What it sends meanwhile waits in the socket's buffer. With the socket as
                // context, the timer does not fire for a socket that has been deleted.
                QTimer::singleShot(holdMs_, client, [this, client] { PassOn(client); });
            }
        });
        ready_.release();
        exec();
    }

private:
    void PassOn(QTcpSocket* client)
    {
        // The outgoing socket is a child of the incoming one, so the two are freed together.
        auto* engine = new QTcpSocket(client);
        // Serves two signals. Bytes that arrive before the engine side is connected stay unread in
        // the client socket; the connected signal then runs this once more and sends them all.
        // Without the state check they would be read and lost.
        const auto forward = [client, engine] {
            if (engine->state() == QAbstractSocket::ConnectedState) {
                engine->write(client->readAll());
            }
        };
        QObject::connect(engine, &QTcpSocket::connected, client, forward);
        QObject::connect(client, &QTcpSocket::readyRead, engine, forward);
        // The way back needs no such check of the engine's state, since the engine can only send
        // once that connection stands.
        QObject::connect(engine, &QTcpSocket::readyRead, client,
                         [client, engine] { client->write(engine->readAll()); });
        // A close on either side is passed on to the other. disconnectFromHost() first sends what
        // is still to be written, so the last bytes of an answer are not cut off.
        QObject::connect(client, &QTcpSocket::disconnected, engine,
                         &QTcpSocket::disconnectFromHost);
        QObject::connect(engine, &QTcpSocket::disconnected, client,
                         &QTcpSocket::disconnectFromHost);
        // Comes last, so that every handler is in place before the connection can succeed, fail or
        // deliver data.
        engine->connectToHost(QHostAddress::LocalHost, quint16(enginePort_));
    }

    const int enginePort_;
    const int holdMs_;
    // A plain int, as run() writes it once before it releases ready_ and Port() reads it only
    // after acquiring.
    int port_ = 0;
    // Counted on the door's thread and read from the test's while the door is still running, hence
    // atomic.
    std::atomic_int connections_{0};
    // Starts with no permit, so Port() waits until the server listens.
    QSemaphore ready_;
};
}  // namespace

class TestEmulatorClient : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds these two by name: initTestCase runs once before the first test, init before
    // each test function and again before each row of a table.
    void initTestCase();
    void init();

    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row. Renaming one without the other leaves the test without its
    // rows.
    void sendsRequestsFieldByField_data();
    void sendsRequestsFieldByField();
    void failsWithoutStub_data();
    void failsWithoutStub();
    void failsOnErrorStatus_data();
    void failsOnErrorStatus();
    void failsAtDeadline();
    void answeredByAnyReply_data();
    void answeredByAnyReply();
    void refusesShortVectors_data();
    void refusesShortVectors();

    void readsStateBack();
    void readsSensorAnswers();
    void readsScreenshotSizeFromNestedFormat();
    void readsLogcat();
    void readsSnapshotAnswers();

    void streamsCameraEventsInOrder();
    void streamsLogcatEntries();
    void streamEndsWhenEngineStops();
    void swapsChannelWhileCallsRun();
    void waitsForAnEngineSlowToConnect();
    void libraryLinesGoToTheLog();

private:
    // One engine serves all tests, so what a test changes in it is still there for the next, apart
    // from what init() resets. Tests that stop an engine or swap channels therefore use a client
    // or an engine of their own.
    std::unique_ptr<InProcessEngine> engine_;
};

// The engine must have started, booted and reached its running state, in that order, before a test
// may use it. When a check fails here Qt Test skips the tests, so none of them meets a missing
// engine.
void TestEmulatorClient::initTestCase()
{
    engine_ = std::make_unique<InProcessEngine>();
    QVERIFY(engine_->IsStarted());
    QVERIFY(engine_->WaitBooted());
    QVERIFY(engine_->WaitRunning());
}

void TestEmulatorClient::init()
{
    // State 1 is RUNNING. The SetVmState row and others leave the engine at 3, and a later test
    // that expects RUNNING would fail without this.
    engine_->Service().SetVmState(1);
    // Tests count recorded calls exactly, or expect none, so whatever the previous test or row
    // left has to go. Log lines are not cleared, which is why the logcat tests count back from the
    // end of the log.
    engine_->Record().Clear();
    engine_->Service().AddSnapshot("snap1", 1000);
}

void TestEmulatorClient::sendsRequestsFieldByField_data()
{
    // Column names and types must match the QFETCH lines of the test exactly; Qt Test checks both
    // at run time, not when compiling.
    QTest::addColumn<Invocation>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QJsonObject>("request");
    for (const Row& row : UnaryRows()) {
        QTest::newRow(row.name) << row.call << QString::fromLatin1(row.method) << Json(row.request);
    }
}

void TestEmulatorClient::sendsRequestsFieldByField()
{
    QFETCH(Invocation, call);
    QFETCH(QString, method);
    QFETCH(QJsonObject, request);

    // A return of 0 means the answer has arrived, so the engine has seen the request by the time
    // the record is read.
    QCOMPARE(call(engine_->Client()), 0);

    const QList<QJsonObject> calls = engine_->Record().Calls(method);
    // Exactly one: a hidden retry or a second request for the same operation would fail here.
    QCOMPARE(calls.size(), 1);
    // Compares whole objects, so a field too many or too few fails just as a wrong value does.
    QCOMPARE(calls.first().value("request").toObject(), request);
    // The deadline is 3000 ms from the moment of the call (gRPC rounds the
    // timeout it sends up, by a few milliseconds).
    const double deadline = calls.first().value("deadlineMs").toDouble(-1);
    // A call recorded without a deadline reads as -1 and fails the lower bound. A value of 2990
    // passes, as does 3004 after rounding up; 3100 would mean a longer deadline than intended.
    QVERIFY2(deadline > 2000 && deadline <= 3050, qPrintable(QString::number(deadline)));
}

void TestEmulatorClient::failsWithoutStub_data()
{
    QTest::addColumn<Invocation>("call");
    for (const Row& row : UnaryRows()) {
        QTest::newRow(row.name) << row.call;
    }
}

void TestEmulatorClient::failsWithoutStub()
{
    QFETCH(Invocation, call);
    // A client of its own that never got a channel. The shared client has one and could not show
    // this case.
    EmulatorClient client;
    QVERIFY(!client.HasChannel());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(call(client), -1);
    // Without waiting out a call's deadline.
    QVERIFY(timer.elapsed() < EmulatorClient::kCallDeadlineMs);
    // init() emptied the record, so any event here would have come from this call reaching the
    // engine after all.
    QVERIFY(engine_->Record().Events().isEmpty());

    // The readers return at once as well, the log reader with -1.
    QSignalSpy events(&client, &EmulatorClient::CameraActiveEvent);
    client.StreamCameraActiveEvent();
    QCOMPARE(events.count(), 0);
    LogMessageClient log;
    QCOMPARE(client.StreamLogcat(log), -1);
    // A fresh LogMessageClient already holds one default entry. A size of 1 therefore means that
    // nothing was appended.
    QCOMPARE(log.entries.size(), size_t(1));
}

// Each getter against an error status: -1, and its out-arguments as they were.
void TestEmulatorClient::failsOnErrorStatus_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<FailureCheck>("untouched");

    // The conversion to FailureCheck has to be spelled out: the stream operator wants the column's
    // exact type, and a bare lambda has a type of its own.
    QTest::newRow("getVmState") << "getVmState" << FailureCheck([](EmulatorClient& c) {
        // 42 serves as a marker. After a failed call the reply message is still empty, so a client
        // that copied it anyway would leave 0 here.
        int state = 42;
        return c.GetVmState(state) == -1 && state == 42;
    });
    QTest::newRow("sendEmulatorState")
        << "sendEmulatorState" << FailureCheck([](EmulatorClient& c) {
               ctl::EmulatorState state;
               int status = 42;
               return c.SendEmulatorState(state, status) == -1 && status == 42;
           });
    QTest::newRow("getGps") << "getGps" << FailureCheck([](EmulatorClient& c) {
        GpsStateClient gps;
        gps.latitude = 1.25;
        gps.satellites = 9;
        return c.GetGps(gps) == -1 && gps.latitude == 1.25 && gps.satellites == 9;
    });
    QTest::newRow("getBattery") << "getBattery" << FailureCheck([](EmulatorClient& c) {
        BatteryStateClient battery;
        battery.chargeLevel = 7;
        return c.GetBattery(battery) == -1 && battery.chargeLevel == 7;
    });
    QTest::newRow("getSensor") << "getSensor" << FailureCheck([](EmulatorClient& c) {
        SensorValueClient sensor;
        sensor.data[0] = 5;
        sensor.dataSize = 3;
        return c.GetSensor(sensor) == -1 && sensor.data[0] == 5 && sensor.dataSize == 3;
    });
    QTest::newRow("getPhysicalModel") << "getPhysicalModel" << FailureCheck([](EmulatorClient& c) {
        PhysicalModelValueClient model;
        // This getter appends to the vector, so a reply taken by mistake would show as extra
        // elements after the 1.
        std::vector<int> values{1};
        return c.GetPhysicalModel(model, values) == -1 && values == std::vector<int>{1};
    });
    QTest::newRow("getScreenshot") << "getScreenshot" << FailureCheck([](EmulatorClient& c) {
        ImageClient image;
        image.image = "kept";
        image.width = 3;
        return c.GetScreenShot(ImageFormatClient(), image) == -1 && image.image == "kept" &&
               image.width == 3;
    });
    QTest::newRow("getLogcat") << "getLogcat" << FailureCheck([](EmulatorClient& c) {
        LogMessageClient log;
        // Sort 1 is the form that appends parsed entries, so this is where a failed call could add
        // some. The single entry expected is the default one.
        log.sort = 1;
        log.next = 8;
        return c.GetLogcat(log) == -1 && log.entries.size() == 1 && log.next == 8;
    });
    QTest::newRow("sendPhone") << "sendPhone" << FailureCheck([](EmulatorClient& c) {
        int response = 42;
        return c.SendPhone("1", 0, response) == -1 && response == 42;
    });
    QTest::newRow("getAnimationState")
        << "getAnimationState" << FailureCheck([](EmulatorClient& c) {
               // Starts as true because an empty BoolValue reads as false; a false start could not
               // tell an overwrite from no change.
               bool state = true;
               return c.GetAnimationState(state) == -1 && state;
           });
    QTest::newRow("GetSnapshotParam") << "GetSnapshotParam" << FailureCheck([](EmulatorClient& c) {
        SnapshotParamClient s = Snapshot("snap1");
        s.description = "kept";
        return c.GetSnapshotParam(s) == -1 && s.description == "kept";
    });
    QTest::newRow("TakeSnapshot") << "TakeSnapshot" << FailureCheck([](EmulatorClient& c) {
        SnapshotParamClient s = Snapshot("snap3");
        s.retValue = 42;
        return c.TakeSnapshot(s) == -1 && s.retValue == 42;
    });
    QTest::newRow("setBattery") << "setBattery" << FailureCheck([](EmulatorClient& c) {
        // There is no out-argument to look at, so the return value is the whole check.
        return c.SetBattery(BatteryStateClient()) == -1;
    });
}

void TestEmulatorClient::failsOnErrorStatus()
{
    QFETCH(QString, method);
    QFETCH(FailureCheck, untouched);
    // The fault applies to the one method by name, so the name in the table must be the operation
    // that the check calls. Otherwise the call succeeds and the row fails.
    engine_->Service().SetCallFault(method, static_cast<int>(grpc::StatusCode::UNAVAILABLE));
    // The result is kept and checked only after the fault is lifted. QVERIFY leaves the function
    // when it fails, and the shared engine would go on refusing this method in later tests.
    const bool kept = untouched(engine_->Client());
    engine_->Service().SetCallFault(method, 0);
    QVERIFY(kept);
    // The refused call is recorded too. One entry shows that the client does not try again on
    // UNAVAILABLE, a status that is often retried.
    QCOMPARE(engine_->Record().Calls(method).size(), 1);
}

void TestEmulatorClient::failsAtDeadline()
{
    // The answer comes at twice the deadline, which leaves a wide window to tell the two apart.
    // With a deadline of 3000 ms the call must end between 2900 and 6000 ms.
    constexpr int kAnswerAfterMs = 2 * EmulatorClient::kCallDeadlineMs;
    engine_->Service().SetCallDelay("getVmState", kAnswerAfterMs);
    int state = 42;
    QElapsedTimer timer;
    timer.start();
    const int result = engine_->Client().GetVmState(state);
    // Read before the delay is lifted and before any comparison, so that it covers the call alone.
    const qint64 elapsed = timer.elapsed();
    // -1 takes the delay off again. It comes before the comparisons, since a failing one would
    // return and leave the shared engine slow.
    engine_->Service().SetCallDelay("getVmState", -1);
    QCOMPARE(result, -1);
    QCOMPARE(state, 42);
    // At the deadline, before the engine's late answer.
    QVERIFY2(elapsed >= EmulatorClient::kCallDeadlineMs - 100 && elapsed < kAnswerAfterMs,
             qPrintable(QString::number(elapsed)));
}

void TestEmulatorClient::answeredByAnyReply_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<AnsweringCall>("call");
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("answered");
    const QList<QPair<QString, AnsweringCall>> calls{
        {"getVmState",
         [](EmulatorClient& c, int deadlineMs, bool* answered) {
             int state = 0;
             return c.GetVmState(state, deadlineMs, answered);
         }},
        {"shutDownQemu", [](EmulatorClient& c, int deadlineMs,
                            bool* answered) { return c.ShutDownQemu(deadlineMs, answered); }},
    };
    // Two calls against three kinds of engine make six rows, named for example "getVmState, late
    // answer".
    for (const auto& call : calls) {
        const QByteArray name = call.first.toUtf8();
        QTest::addRow("%s, error status", name.constData())
            << call.first << call.second << Engine::ReplyingWithAnError << true;
        QTest::addRow("%s, late answer", name.constData())
            << call.first << call.second << Engine::ReplyingTooLate << false;
        QTest::addRow("%s, no engine", name.constData())
            << call.first << call.second << Engine::Absent << false;
    }
}

// An engine that replied has answered, though it refused; one that did not
// reply within the deadline, or could not be reached, has not. The call fails
// all the same.
void TestEmulatorClient::answeredByAnyReply()
{
    QFETCH(QString, method);
    QFETCH(AnsweringCall, call);
    QFETCH(Engine, engine);
    QFETCH(bool, answered);
    // A reply that comes, comes well within it; a late one ends the call at
    // a deadline that is short beside its delay.
    constexpr int kShortDeadlineMs = 200;
    // The long default suits the case where the engine replies with an error: the reply ends the
    // call, so a generous deadline costs no time and allows for a loaded machine.
    int deadlineMs = TestSupport::kComesWithinMs;
    EmulatorClient* client = &engine_->Client();
    // Declared outside the switch because client may point to it until the call is over.
    EmulatorClient unreachable;
    switch (engine) {
    case Engine::ReplyingWithAnError:
        // INTERNAL keeps this case apart from an engine that cannot be reached, for which gRPC
        // itself reports UNAVAILABLE.
        engine_->Service().SetCallFault(method, static_cast<int>(grpc::StatusCode::INTERNAL));
        break;
    case Engine::ReplyingTooLate:
        deadlineMs = kShortDeadlineMs;
        // The delay is as long as the other case's deadline, far beyond the 200 ms allowed here,
        // so the deadline ends the call.
        engine_->Service().SetCallDelay(method, TestSupport::kComesWithinMs);
        break;
    case Engine::Absent: {
        const int port = ClosedPort();
        // A failure here returns before the cleanup below, which does no harm: this case sets no
        // fault and no delay on the shared engine.
        QVERIFY(port > 0);
        unreachable.SetChannel(EmulatorClient::CreateChannel(port));
        client = &unreachable;
        deadlineMs = EmulatorClient::kCallDeadlineMs;
        break;
    }
    }
    // Starts as the opposite of what is expected. A call that never writes the flag therefore
    // fails the comparison, whichever way the row goes.
    bool told = !answered;
    const int result = call(*client, deadlineMs, &told);
    // Both settings are taken back whichever case ran, and before the comparisons, so a failing
    // row leaves the engine as it was.
    engine_->Service().SetCallFault(method, 0);
    engine_->Service().SetCallDelay(method, -1);
    QCOMPARE(result, -1);
    QCOMPARE(told, answered);
}

void TestEmulatorClient::refusesShortVectors_data()
{
    QTest::addColumn<Invocation>("call");
    QTest::newRow("sensor, none") << Invocation(
        [](EmulatorClient& c) { return c.SetSensor(SensorValueClient(), {}); });
    // One value short of the three that are needed. The rows cover lengths 0 and 2 for the sensor
    // and 1 for the physical model.
    QTest::newRow("sensor, two") << Invocation([](EmulatorClient& c) {
        return c.SetSensor(SensorValueClient(), {1.0f, 2.0f});
    });
    QTest::newRow("physical model, one") << Invocation(
        [](EmulatorClient& c) { return c.SetPhysicalModel(PhysicalModelValueClient(), {90}); });
}

void TestEmulatorClient::refusesShortVectors()
{
    QFETCH(Invocation, call);
    QCOMPARE(call(engine_->Client()), -1);
    // The refusal happens in the client: -1 alone could also be an error from the engine, but then
    // the call would be in the record.
    QVERIFY(engine_->Record().Events().isEmpty());
}

void TestEmulatorClient::readsStateBack()
{
    EmulatorClient& client = engine_->Client();

    GpsStateClient gps;
    gps.passiveUpdate = false;
    gps.latitude = -33.875;
    gps.longitude = 151.25;
    gps.speed = 2;
    gps.bearing = 45;
    gps.altitude = 12;
    gps.satellites = 11;
    gps.accuracy = 3;
    QCOMPARE(client.SetGps(gps), 0);
    // A fresh record, so the values compared below are those the engine returned and not those set
    // above.
    GpsStateClient gpsBack;
    QCOMPARE(client.GetGps(gpsBack), 0);
    QCOMPARE(gpsBack.passiveUpdate, false);
    QCOMPARE(gpsBack.latitude, -33.875);
    QCOMPARE(gpsBack.longitude, 151.25);
    QCOMPARE(gpsBack.speed, 2.0);
    QCOMPARE(gpsBack.bearing, 45.0);
    QCOMPARE(gpsBack.altitude, 12.0);
    QCOMPARE(gpsBack.satellites, 11);
    QCOMPARE(gpsBack.accuracy, 3.0);

    BatteryStateClient battery;
    battery.hasBattery = false;
    // Health 4 and hasBattery false do not survive the trip: SetBattery sends its fixed values, so
    // 0 and true are read back below.
    battery.charger = 0;
    battery.chargeLevel = 17;
    battery.health = 4;
    battery.status = 2;
    QCOMPARE(client.SetBattery(battery), 0);
    BatteryStateClient batteryBack;
    // Set to false first, so that the true found afterwards must come from the answer.
    batteryBack.hasBattery = false;
    batteryBack.isPresent = false;
    QCOMPARE(client.GetBattery(batteryBack), 0);
    QCOMPARE(batteryBack.hasBattery, true);
    QCOMPARE(batteryBack.isPresent, true);
    QCOMPARE(batteryBack.charger, 0);
    QCOMPARE(batteryBack.chargeLevel, 17);
    QCOMPARE(batteryBack.health, 0);
    QCOMPARE(batteryBack.status, 2);

    // The braces build a NetworkStateClient with type 2 and strength 1.
    QCOMPARE(client.SetNetwork({2, 1}), 0);
    NetworkStateClient network;
    QCOMPARE(client.GetNetwork(network), 0);
    QCOMPARE(network.type, 2);
    QCOMPARE(network.strength, 1);

    // A state other than RUNNING is still an answer.
    QCOMPARE(client.SetVmState(3), 0);
    int state = 42;
    QCOMPARE(client.GetVmState(state), 0);
    QCOMPARE(state, 3);
    QCOMPARE(client.SetVmState(1), 0);

    ctl::EmulatorState heartbeat;
    int qemuStatus = 42;
    QCOMPARE(client.SendEmulatorState(heartbeat, qemuStatus), 0);
    QCOMPARE(qemuStatus, 0);

    int response = 42;
    // An empty number is turned down by the engine, yet the call returns 0. The return value says
    // whether the engine answered; the response argument says what it answered.
    QCOMPARE(client.SendPhone("", 0, response), 0);
    QCOMPARE(response, static_cast<int>(ctl::PhoneResponse::BadNumber));
    // Reuses response, which still holds BadNumber, so reading OK afterwards proves that it was
    // written.
    QCOMPARE(client.SendSms("5550000", "hi", response), 0);
    QCOMPARE(response, static_cast<int>(ctl::PhoneResponse::OK));

    bool animation = false;
    QCOMPARE(client.SetAnimationState(true), 0);
    QCOMPARE(client.GetAnimationState(animation), 0);
    QVERIFY(animation);
    // The BoolValue answer of loadPoster decides nothing.
    QCOMPARE(client.LoadPoster("wall", ""), 0);
}

void TestEmulatorClient::readsSensorAnswers()
{
    auto stub = RawStub(engine_->Engine().Port());
    ctl::SensorValue one;
    one.set_target(ctl::SensorValue::LIGHT);
    one.set_status(ctl::SensorValue::DISABLED);
    // One value where the client sends three, with a status the client would not send. 300.5 is
    // exact as a float and can be compared directly.
    one.mutable_value()->add_data(300.5f);
    QVERIFY(RawSet(*stub, one).ok());

    SensorValueClient sensor;
    sensor.target = ctl::SensorValue::LIGHT;
    // Leftovers in the slots the engine does not fill. They must be cleared to 0, or a reader
    // would take 7 for a current value.
    sensor.data[1] = 7;
    sensor.data[2] = 7;
    QCOMPARE(engine_->Client().GetSensor(sensor), 0);
    QCOMPARE(sensor.dataSize, 1);
    // DISABLED is read back as -2. A status held in the record is dropped when sending, but the
    // engine's own is passed on when reading.
    QCOMPARE(sensor.status, -2);
    QCOMPARE(sensor.data[0], 300.5f);
    QCOMPARE(sensor.data[1], 0.0f);
    QCOMPARE(sensor.data[2], 0.0f);

    // Physical-model values are truncated towards zero and appended, a missing
    // third one as 0.
    ctl::PhysicalModelValue two;
    two.set_target(ctl::PhysicalModelValue::ROTATION);
    // -90.7 has to become -90, where rounding down would give -91. 2.9 has to become 2, where
    // rounding to nearest would give 3.
    two.mutable_value()->add_data(-90.7f);
    two.mutable_value()->add_data(2.9f);
    {
        grpc::ClientContext context;
        google::protobuf::Empty reply;
        QVERIFY(stub->setPhysicalModel(&context, two, &reply).ok());
    }
    PhysicalModelValueClient model;
    model.target = ctl::PhysicalModelValue::ROTATION;
    // The 7 must stay in front, which shows that the values are appended: {7} becomes {7, -90, 2,
    // 0}.
    std::vector<int> values{7};
    QCOMPARE(engine_->Client().GetPhysicalModel(model, values), 0);
    QCOMPARE(values, (std::vector<int>{7, -90, 2, 0}));

    // Far beyond int: clamped, not undefined.
    ctl::PhysicalModelValue huge;
    huge.set_target(ctl::PhysicalModelValue::PRESSURE);
    // Converting a float outside the range of int is undefined behaviour in C++, so the client has
    // to limit the value first. The expected results are the largest and the smallest int.
    huge.mutable_value()->add_data(1e20f);
    huge.mutable_value()->add_data(-1e20f);
    {
        grpc::ClientContext context;
        google::protobuf::Empty reply;
        QVERIFY(stub->setPhysicalModel(&context, huge, &reply).ok());
    }
    model.target = ctl::PhysicalModelValue::PRESSURE;
    // Needed because the getter appends; otherwise the numbers of the earlier read would come
    // first.
    values.clear();
    QCOMPARE(engine_->Client().GetPhysicalModel(model, values), 0);
    QCOMPARE(values, (std::vector<int>{std::numeric_limits<int>::max(),
                                       std::numeric_limits<int>::min(), 0}));

    SensorValueClient asRecord;
    asRecord.target = ctl::PhysicalModelValue::ROTATION;
    QCOMPARE(engine_->Client().GetPhysicalModel(asRecord), 0);
    // The record form keeps floats and counts the values received. ROTATION still holds the two
    // set above, as the huge ones went to PRESSURE, so the size is 2 and the third slot is 0.
    QCOMPARE(asRecord.dataSize, 2);
    QCOMPARE(asRecord.data[0], -90.7f);
    QCOMPARE(asRecord.data[2], 0.0f);
}

void TestEmulatorClient::readsScreenshotSizeFromNestedFormat()
{
    ImageClient image;
    QCOMPARE(engine_->Client().GetScreenShot(ImageFormatClient(), image), 0);
    QCOMPARE(image.width, 1080u);
    QCOMPARE(image.height, 2340u);
    // Decodes the bytes as well, so the size reported in the answer is checked against the picture
    // itself.
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(image.image.data()),
                                            int(image.image.size()), "png");
    QCOMPARE(picture.size(), QSize(1080, 2340));
    // Saved now, because the next screenshot is read into the same image record.
    const unsigned seq = image.seq;

    // Turned a quarter, the display is landscape.
    QCOMPARE(engine_->Client().EmulatorRotateLeft(), 0);
    QCOMPARE(engine_->Client().GetScreenShot(ImageFormatClient(), image), 0);
    // Turned back before the sizes are compared, so that a mismatch does not leave the shared
    // engine in landscape for later tests.
    QCOMPARE(engine_->Client().EmulatorRotateRight(), 0);
    QCOMPARE(image.width, 2340u);
    QCOMPARE(image.height, 1080u);
    QCOMPARE(image.seq, seq + 1);

    // An engine that fills only the image's own size fields: the size read is
    // that of the nested format, zero, and the bytes come through.
    class OwnSizeOnly final : public ctl::EmulatorController::Service {
        // The one method this service implements. The generated base class answers the others with
        // UNIMPLEMENTED, which the getVmState check further down relies on.
        grpc::Status getScreenshot(grpc::ServerContext*, const ctl::ImageFormat*,
                                   ctl::Image* response) override
        {
            // Sets the outer size and leaves the nested format alone. An unset message reads as
            // its defaults, so the client is expected to report 0 by 0 and not 640 by 480.
            response->set_width(640);
            response->set_height(480);
            response->set_image("png bytes");
            response->set_seq(12);
            return grpc::Status::OK;
        }
    } service;
    grpc::ServerBuilder builder;
    int port = 0;
    // gRPC picks a free port and writes it to port once BuildAndStart() has run; it stays 0 when
    // binding fails.
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
    builder.RegisterService(&service);
    // Declared after service, so it is destroyed before it. The server keeps a bare pointer to the
    // service and must not outlive it.
    const std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
    QVERIFY(server && port > 0);
    EmulatorClient client;
    client.SetChannel(EmulatorClient::CreateChannel(port));
    ImageClient own;
    QCOMPARE(client.GetScreenShot(ImageFormatClient(), own), 0);
    QCOMPARE(own.width, 0u);
    QCOMPARE(own.height, 0u);
    QCOMPARE(own.image, std::string("png bytes"));
    QCOMPARE(own.seq, 12u);
    // What the engine does not serve is a failure like any other.
    int state = 42;
    QCOMPARE(client.GetVmState(state), -1);
    QCOMPARE(state, 42);
    server->Shutdown();
}

void TestEmulatorClient::readsLogcat()
{
    // Each line gets its own level, so the parsed entries below can be told apart by level as well
    // as by text.
    engine_->Service().AddLogcat(4, "Tag", "first");
    engine_->Service().AddLogcat(5, "Tag", "second");
    engine_->Service().AddLogcat(6, "Tag", "third");

    // Text: contents, start and next; the entries stay as they were.
    LogMessageClient text;
    QCOMPARE(engine_->Client().GetLogcat(text), 0);
    QVERIFY(QString::fromStdString(text.contents).contains("third"));
    QCOMPARE(text.entries.size(), size_t(1));
    QCOMPARE(text.start, 0);
    // At least 3 and not exactly 3, because the log keeps lines added by other tests.
    QVERIFY(text.next >= 3);

    // Parsed from the third-last on: three entries after the default one.
    LogMessageClient parsed;
    parsed.sort = 1;
    parsed.start = text.next - 3;
    parsed.contents = "kept";
    QCOMPARE(engine_->Client().GetLogcat(parsed), 0);
    // Four, since the default entry stays at index 0 and the three parsed ones follow it.
    QCOMPARE(parsed.entries.size(), size_t(4));
    QCOMPARE(parsed.entries[0].pid, 0u);
    QCOMPARE(parsed.entries[0].msg, std::string());
    QCOMPARE(parsed.entries[1].msg, std::string("first"));
    QCOMPARE(parsed.entries[2].level, 5);
    QCOMPARE(parsed.entries[3].tag, std::string("Tag"));
    QCOMPARE(parsed.contents, std::string("kept"));
    // Nothing was added between the two reads, so both must end at the same position.
    QCOMPARE(parsed.next, text.next);
}

void TestEmulatorClient::readsSnapshotAnswers()
{
    EmulatorClient& client = engine_->Client();
    SnapshotParamClient taken = Snapshot("mine");
    // Differs from the expected result of 0, so the check below shows that the answer was stored.
    taken.retValue = 9;
    QCOMPARE(client.TakeSnapshot(taken), 0);
    QCOMPARE(taken.retValue, 0);

    SnapshotParamClient edit = Snapshot("mine");
    edit.logicalName = "Before update";
    edit.description = "with apps";
    QCOMPARE(client.EditSnapshot(edit), 0);

    // Neither the name, the image path nor the result is overwritten.
    SnapshotParamClient param = Snapshot("mine");
    // Marks two fields that this getter must leave alone. The image path has a call of its own,
    // and the result belongs to TakeSnapshot.
    param.imagePath = "kept";
    param.retValue = 5;
    QCOMPARE(client.GetSnapshotParam(param), 0);
    QCOMPARE(param.fileName, std::string("mine"));
    QCOMPARE(param.logicalName, std::string("Before update"));
    QCOMPARE(param.description, std::string("with apps"));
    QVERIFY(param.snapshotIsValid);
    QVERIFY(param.creationTime > 0);
    QVERIFY(param.folderSize > 0);
    QCOMPARE(param.imagePath, std::string("kept"));
    QCOMPARE(param.retValue, 5);

    SnapshotParamClient path = Snapshot("mine");
    QCOMPARE(client.GetSnapshotImagePath(path), 0);
    QVERIFY(QString::fromStdString(path.imagePath).endsWith("/snapshots/mine/screenshot.png"));
    // The snapshot has a description by now. That it stays empty here shows that the call fills in
    // its own field and no other.
    QCOMPARE(path.description, std::string());
    SnapshotParamClient size = Snapshot("mine");
    QCOMPARE(client.GetSnapshotFolderSize(size), 0);
    // The folder size is offered by two calls, and both must agree.
    QCOMPARE(size.folderSize, param.folderSize);
    SnapshotParamClient description = Snapshot("mine");
    QCOMPARE(client.GetSnapshotDescription(description), 0);
    QCOMPARE(description.description, std::string("with apps"));
    QCOMPARE(description.logicalName, std::string());

    QCOMPARE(client.SetSnapshotAsParent(Snapshot("mine")), 0);
    QCOMPARE(client.GetSnapshotParam(param), 0);
    QVERIFY(param.snapshotIsParent);

    // Also removes the snapshot from the shared engine. The calls that follow show that a missing
    // snapshot is reported as -1 both when reading and when loading.
    QCOMPARE(client.DelSnapshot(Snapshot("mine")), 0);
    QCOMPARE(client.GetSnapshotParam(param), -1);
    QCOMPARE(client.LoadSnapshot(param), -1);
}

void TestEmulatorClient::streamsCameraEventsInOrder()
{
    // With a fixed list the engine ends the stream after the last event. Without one it holds the
    // stream open, and the blocking call below would not return.
    engine_->Service().SetCameraEvents({true, false, true});
    QSignalSpy events(&engine_->Client(), &EmulatorClient::CameraActiveEvent);
    engine_->Client().StreamCameraActiveEvent();
    // The reader returns only when the stream has ended, so all events have been emitted by now
    // and no waiting is needed.
    QCOMPARE(events.count(), 3);
    QCOMPARE(events.at(0).at(0).toBool(), true);
    QCOMPARE(events.at(1).at(0).toBool(), false);
    QCOMPARE(events.at(2).at(0).toBool(), true);
    // A stream may stay open for long, so it must carry no deadline. The record holds an explicit
    // null for that; a missing key would read as undefined and would not compare equal.
    QCOMPARE(engine_->Record().Calls("streamCameraActiveEvent").first().value("deadlineMs"),
             QJsonValue());
}

void TestEmulatorClient::streamsLogcatEntries()
{
    engine_->Service().AddLogcat(3, "A", "one");
    engine_->Service().AddLogcat(4, "B", "two");
    LogMessageClient count;
    QCOMPARE(engine_->Client().GetLogcat(count), 0);

    // Whatever the sort, every message's entries are appended; nothing else.
    LogMessageClient log;
    // Skips what earlier tests logged: if next were 12, the stream would start at 10 and deliver
    // the two lines added above.
    log.start = count.next - 2;
    // A marker: streaming hands over entries but must not move the caller's position.
    log.next = 77;
    QCOMPARE(engine_->Client().StreamLogcat(log), 0);
    // The default entry and the two streamed ones. The sort was left at its default, for which
    // GetLogcat would have appended none.
    QCOMPARE(log.entries.size(), size_t(3));
    QCOMPARE(log.entries[1].msg, std::string("one"));
    QCOMPARE(log.entries[2].msg, std::string("two"));
    QCOMPARE(log.next, 77);

    engine_->Service().SetCallFault("streamLogcat", static_cast<int>(grpc::StatusCode::INTERNAL));
    QCOMPARE(engine_->Client().StreamLogcat(log), -1);
    engine_->Service().SetCallFault("streamLogcat", 0);
}

void TestEmulatorClient::streamEndsWhenEngineStops()
{
    // An engine of its own, because this test stops it and the shared one must go on serving the
    // others.
    InProcessEngine own;
    QVERIFY(own.IsStarted());
    QSignalSpy events(&own.Client(), &EmulatorClient::CameraActiveEvent);
    std::atomic_bool returned{false};
    // StreamCameraActiveEvent blocks until the stream ends, so it needs a thread of its own while
    // this one watches and then stops the engine.
    std::thread reader([&] {
        own.Client().StreamCameraActiveEvent();
        returned = true;
    });
    // The engine holds the stream open after the current state.
    QVERIFY(QTest::qWaitFor([&] { return events.count() == 1; }, TestSupport::kComesWithinMs));
    QTest::qWait(100);  // room for the stream to end early, which it must not
    QVERIFY(!returned);
    // Stopping the engine is what ends the stream and frees the reader, so it has to come before
    // the join.
    own.Engine().Finish(false);
    QVERIFY(QTest::qWaitFor([&] { return returned.load(); }, TestSupport::kComesWithinMs));
    reader.join();
    // Still one event: the end of the stream is not reported as a change of the camera.
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.at(0).at(0).toBool(), false);
    // The engine is gone: calls fail, promptly.
    int state = 42;
    QCOMPARE(own.Client().GetVmState(state), -1);
    QCOMPARE(state, 42);
}

// Calls from other threads while the status thread hands over a channel see
// no stub or a whole one, never a torn one.
void TestEmulatorClient::swapsChannelWhileCallsRun()
{
    // Declared before the threads that use it, and joined with them before it goes out of scope.
    EmulatorClient client;
    std::atomic_bool stop{false};
    std::atomic_int succeeded{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            while (!stop) {
                int state = 0;
                // Failures are expected while there is no channel, so they are not counted as
                // errors. What the loop looks for is a crash or a hang during the swap.
                if (client.GetVmState(state) == 0) {
                    ++succeeded;
                }
            }
        });
    }
    for (int i = 0; i < 20; ++i) {
        client.SetChannel(EmulatorClient::CreateChannel(engine_->Engine().Port()));
        QTest::qWait(5);  // calls in flight meet the swap
        // A null channel takes the stub away again, so each of the 20 rounds swaps in both
        // directions under running calls.
        client.SetChannel(nullptr);
    }
    // A channel in the loop lives for about 5 ms, perhaps too short for any call to succeed. This
    // last one stays, so a success must come in the end.
    client.SetChannel(EmulatorClient::CreateChannel(engine_->Engine().Port()));
    QVERIFY(QTest::qWaitFor([&] { return succeeded.load() > 0; }, TestSupport::kComesWithinMs));
    // Has to be set before the joins, as the callers loop until they see it.
    stop = true;
    for (std::thread& caller : callers) {
        caller.join();
    }
}

// What gRPC itself reports while a client lives (its pollers' complaints at a
// shutdown, say) goes to the device log, not to the user's standard error.
void TestEmulatorClient::libraryLinesGoToTheLog()
{
    // Must exist before the line is written, since the redirection of gRPC's output is tied to a
    // living client.
    EmulatorClient client;
    TestSupport::LogCapture log;
    gpr_log(GPR_ERROR, "%s", "a line of the library's own");
    // The prefix is added on the way to the log. A count of 1 also rules out the line being
    // written twice.
    QCOMPARE(log.Count("grpc: a line of the library's own"), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. Timers and waits still work,
// and QImage can decode without a GUI application.
QTEST_GUILESS_MAIN(TestEmulatorClient)
// The channel gives a connection the engine is slow to answer its time, and
// the call its answer, instead of giving the attempt up and failing at once
// every call made meanwhile. The call's own deadline is kept out of it: the
// channel's patience is what is asked.
void TestEmulatorClient::waitsForAnEngineSlowToConnect()
{
    // Four times the reconnect backoff: a channel that gave up an attempt after that time would
    // have tried several more before the door lets the first one through.
    constexpr int kHoldMs = 4 * EmulatorClient::kReconnectBackoffMs;
    SlowDoor door(engine_->Engine().Port(), kHoldMs);
    // Must come before Port(), which waits for the thread to be listening.
    door.start();
    // Uses the client's own channel settings, as those are what is tested. Declared after door, so
    // the channel is gone before the door stops.
    const auto stub = ctl::EmulatorController::NewStub(EmulatorClient::CreateChannel(door.Port()));
    grpc::ClientContext context;
    // Long enough to outlast the hold, so a failure here means that the channel gave up and not
    // that the call ran out of time.
    context.set_deadline(std::chrono::system_clock::now() +
                         std::chrono::milliseconds(TestSupport::kComesWithinMs));
    ctl::VmRunState state;
    const grpc::Status status = stub->getVmState(&context, google::protobuf::Empty(), &state);
    QVERIFY2(status.ok(), status.error_message().c_str());
    QCOMPARE(state.state(), ctl::VmRunState::RUNNING);
    // One attempt, held until it was answered.
    QCOMPARE(door.Connections(), 1);
}

#include "tst_emulatorclient.moc"
