// The generated protocol matches the engine's side: the service's methods in
// their declared order, with their streaming kind and types, and the wire
// details that a hand-edited schema gets wrong most easily.
#include <QTest>

#include "gen/emulator-controller.grpc.pb.h"

namespace ctl = android::emulation::control;
using google::protobuf::MethodDescriptor;
using google::protobuf::ServiceDescriptor;

class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    void declaresEveryMethodInOrder();
    void encodesValuesAsTheEngineExpects();
};

void TestProtocol::declaresEveryMethodInOrder()
{
    struct Method {
        const char* name;
        const char* request;
        const char* response;
        bool streams;
    };
    const Method expected[] = {
        {"streamSensor", "SensorValue", "SensorValue", true},
        {"getSensor", "SensorValue", "SensorValue", false},
        {"setSensor", "SensorValue", "Empty", false},
        {"setPhysicalModel", "PhysicalModelValue", "Empty", false},
        {"getPhysicalModel", "PhysicalModelValue", "PhysicalModelValue", false},
        {"streamPhysicalModel", "PhysicalModelValue", "PhysicalModelValue", true},
        {"setClipboard", "ClipData", "Empty", false},
        {"getClipboard", "Empty", "ClipData", false},
        {"streamClipboard", "Empty", "ClipData", true},
        {"setBattery", "BatteryState", "Empty", false},
        {"getBattery", "Empty", "BatteryState", false},
        {"setNetwork", "NetworkState", "Empty", false},
        {"getNetwork", "Empty", "NetworkState", false},
        {"setGps", "GpsState", "Empty", false},
        {"getGps", "Empty", "GpsState", false},
        {"sendFingerprint", "Fingerprint", "Empty", false},
        {"sendKey", "KeyboardEvent", "Empty", false},
        {"sendTouch", "TouchEvent", "Empty", false},
        {"sendMouse", "MouseEvent", "Empty", false},
        {"sendPhone", "PhoneCall", "PhoneResponse", false},
        {"sendSms", "SmsMessage", "PhoneResponse", false},
        {"sendEmulatorState", "EmulatorState", "QemuState", false},
        {"shutDownQemu", "Empty", "Empty", false},
        {"EmulatorRotateLeft", "Empty", "Empty", false},
        {"EmulatorRotateRight", "Empty", "Empty", false},
        {"EmulatorRefreshSubWind", "Empty", "Empty", false},
        {"getStatus", "Empty", "EmulatorStatus", false},
        {"getScreenshot", "ImageFormat", "Image", false},
        {"streamScreenshot", "ImageFormat", "Image", true},
        {"streamAudio", "AudioFormat", "AudioPacket", true},
        {"getLogcat", "LogMessage", "LogMessage", false},
        {"streamLogcat", "LogMessage", "LogMessage", true},
        {"setVmState", "VmRunState", "Empty", false},
        {"getVmState", "Empty", "VmRunState", false},
        {"repaint", "Empty", "Empty", false},
        {"GetSnapshotParam", "SnapshotParam", "SnapshotParam", false},
        {"DelSnapshot", "SnapshotParam", "Empty", false},
        {"TakeSnapshot", "SnapshotParam", "SnapshotParam", false},
        {"SetSnapshotAsParent", "SnapshotParam", "Empty", false},
        {"GetSnapshotDescription", "SnapshotParam", "SnapshotParam", false},
        {"EditSnapshot", "SnapshotParam", "Empty", false},
        {"LoadSnapshot", "SnapshotParam", "SnapshotParam", false},
        {"GetSnapshotFolderSize", "SnapshotParam", "SnapshotParam", false},
        {"GetSnapshotImagePath", "SnapshotParam", "SnapshotParam", false},
        {"SetSaveSnapshotOnExit", "SaveSnapshotOnExitParam", "Empty", false},
        {"setRecord", "RecordParam", "Empty", false},
        {"stopRecord", "Empty", "Empty", false},
        {"setSavePath", "RecordParam", "Empty", false},
        {"setInitialPoster", "VirtualSceneInfo", "Empty", false},
        {"loadPoster", "VirtualSceneInfo", "BoolValue", false},
        {"setPosterScale", "VirtualSceneInfo", "Empty", false},
        {"setAnimationState", "VirtualSceneInfo", "Empty", false},
        {"getAnimationState", "Empty", "BoolValue", false},
        {"enableWASDInputHandler", "Empty", "Empty", false},
        {"disableWASDInputHandler", "Empty", "Empty", false},
        {"mouseMove", "Point", "Empty", false},
        {"keyDown", "VirtualSceneKey", "Empty", false},
        {"keyUp", "VirtualSceneKey", "Empty", false},
        {"streamCameraActiveEvent", "Empty", "BoolValue", true},
    };
    const ServiceDescriptor* service =
        ctl::VmRunState::descriptor()->file()->FindServiceByName("EmulatorController");
    QVERIFY(service);
    QCOMPARE(QString::fromStdString(service->full_name()),
             QStringLiteral("android.emulation.control.EmulatorController"));
    QCOMPARE(service->method_count(), int(std::size(expected)));
    for (int i = 0; i < service->method_count(); ++i) {
        const MethodDescriptor* method = service->method(i);
        const Method& want = expected[i];
        QCOMPARE(method->name().c_str(), want.name);
        QCOMPARE(method->input_type()->name().c_str(), want.request);
        QCOMPARE(method->output_type()->name().c_str(), want.response);
        QCOMPARE(method->server_streaming(), want.streams);
        QVERIFY(!method->client_streaming());
    }
}

void TestProtocol::encodesValuesAsTheEngineExpects()
{
    // Zero values travel as nothing at all.
    ctl::MouseEvent mouse;
    QCOMPARE(mouse.SerializeAsString().size(), size_t(0));

    // Three floats: one packed field, tag 0x0a, length 12.
    ctl::ParameterValue values;
    values.add_data(1);
    values.add_data(2);
    values.add_data(3);
    const std::string packed = values.SerializeAsString();
    QCOMPARE(packed.size(), size_t(14));
    QCOMPARE(int(uint8_t(packed[0])), 0x0a);
    QCOMPARE(int(uint8_t(packed[1])), 12);

    // Negative states survive the wire.
    ctl::SensorValue sensor;
    sensor.set_status(ctl::SensorValue::NO_SERVICE);
    ctl::SensorValue back;
    QVERIFY(back.ParseFromString(sensor.SerializeAsString()));
    QCOMPARE(int(back.status()), -3);

    // A state the schema does not list is kept, and is not RUNNING.
    ctl::VmRunState state;
    QVERIFY(state.ParseFromString(std::string("\x08\x06", 2)));
    QCOMPARE(int(state.state()), 6);
    QVERIFY(state.state() != ctl::VmRunState::RUNNING);

    // Field numbers that differ from the message's order on purpose.
    const auto* snapshot = ctl::SnapshotParam::descriptor();
    QCOMPARE(snapshot->FindFieldByName("creationTime")->number(), 5);
    QCOMPARE(snapshot->FindFieldByName("displayWidget")->number(), 4);
    QCOMPARE(ctl::Touch::descriptor()->FindFieldByName("touch_major")->number(), 5);
    QCOMPARE(int(ctl::VmRunState::TERMINATE), 7);
    QCOMPARE(int(ctl::VmRunState::INTERNAL_ERROR), 10);
}

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
