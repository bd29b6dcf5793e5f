// The generated protocol matches the engine's side: the file's settings, the
// service's methods in their declared order, with their streaming kind and
// types, every message's fields with their numbers and types, every enum's
// values, and the wire details that a hand-edited schema gets wrong most
// easily. The stand-in engine is built from the same schema, so only this
// test sees a wrong number or type.
#include <QHash>
#include <QStringList>
#include <QTest>

#include "gen/emulator-controller.grpc.pb.h"

namespace ctl = android::emulation::control;
using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::MethodDescriptor;
using google::protobuf::ServiceDescriptor;

namespace {
// LocalName strips this prefix, and declaresTheFileSettings compares the file's package with it,
// so both follow from one spelling.
constexpr char kPackage[] = "android.emulation.control";

// Reaches the file through the descriptor of one of its messages; any other message would lead to
// the same file. The descriptor belongs to the protobuf library, so callers must not delete it.
const FileDescriptor* Schema()
{
    return ctl::VmRunState::descriptor()->file();
}

// A message or enum of the schema's own package by its name inside the
// package ("VmRunState.RunState"); one of another package keeps its full name.
QString LocalName(const std::string& fullName)
{
    const QString name = QString::fromStdString(fullName);
    // The dot is part of the prefix, so the cut leaves no leading dot:
    // "android.emulation.control.VmRunState.RunState" becomes "VmRunState.RunState".
    const QString prefix = QLatin1String(kPackage) + QLatin1Char('.');
    return name.startsWith(prefix) ? name.mid(prefix.size()) : name;
}

// "number name type", the type written as the schema's tables write it.
QString DescribeField(const FieldDescriptor* field)
{
    QString type;
    // For enums and messages type_name() says just "enum" or "message", which would hide a field
    // that refers to the wrong type. Their own names are used instead.
    if (field->type() == FieldDescriptor::TYPE_ENUM) {
        type = LocalName(field->enum_type()->full_name());
    } else if (field->type() == FieldDescriptor::TYPE_MESSAGE) {
        type = LocalName(field->message_type()->full_name());
    } else {
        // The scalar's schema name keeps types apart that share a C++ type: int32 and sint32 are
        // both 32-bit integers in C++ but are encoded differently.
        type = QString::fromLatin1(field->type_name());
    }
    // The label goes in front of the type, as in "5 entries repeated LogcatEntry"; the two remarks
    // below go behind it.
    if (field->is_repeated()) {
        type.prepend(QStringLiteral("repeated "));
    }
    // Only the packing the schema states, not proto3's own.
    if (field->options().has_packed()) {
        // ParameterValue.data becomes "repeated float (packed)". Dropping the option from the
        // schema would leave the bytes as they are under proto3, but would change this text and
        // fail the row.
        type +=
            field->options().packed() ? QStringLiteral(" (packed)") : QStringLiteral(" (unpacked)");
    }
    // This also holds for a proto3 field marked optional, since protobuf puts such a field into a
    // oneof of its own. Presence added to a field therefore shows up here.
    if (field->containing_oneof()) {
        type += QStringLiteral(" (oneof)");
    }
    // The number fills %1 first; the two strings then fill %2 and %3 in a single pass.
    return QStringLiteral("%1 %2 %3")
        .arg(field->number())
        .arg(QString::fromStdString(field->name()), type);
}
}  // namespace

// Qt Test runs the slots in the order declared here and calls a slot ending in _data to supply the
// rows of the test it is named after. The class has no members, so a slot or a row can be run
// alone. A failed QCOMPARE or QVERIFY leaves the current slot at once, which the bounds and null
// checks below count on.
class TestProtocol : public QObject {
    Q_OBJECT

private slots:
    void declaresTheFileSettings();
    void declaresEveryMethodInOrder();
    void declaresEveryMessageField_data();
    void declaresEveryMessageField();
    void declaresEveryEnumValue_data();
    void declaresEveryEnumValue();
    void encodesValuesAsTheEngineExpects();
};

// Compares by position, so a method inserted in the middle is reported at the first place where
// the two lists part.
void TestProtocol::declaresEveryMethodInOrder()
{
    // The type names carry no package, because name() on a descriptor yields the last part alone.
    // Empty and BoolValue are not messages of this schema; they come from the two imports that
    // declaresTheFileSettings checks.
    struct Method {
        const char* name;
        const char* request;
        const char* response;
        bool streams;
    };
    // gRPC calls a method by its path, such as
    // /android.emulation.control.EmulatorController/getStatus, so the mixed capitals (getStatus,
    // but DelSnapshot) are part of the protocol and must not be evened out. The order does not
    // reach the wire; it is compared so that the table can be read side by side with the schema.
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
    // The lookup takes the name without the package and yields null when the file has no such
    // service, hence the check before its first use.
    const ServiceDescriptor* service =
        ctl::VmRunState::descriptor()->file()->FindServiceByName("EmulatorController");
    QVERIFY(service);
    QCOMPARE(QString::fromStdString(service->full_name()),
             QStringLiteral("android.emulation.control.EmulatorController"));
    // Has to come before the loop, which indexes the table by the service's own count: a longer
    // service would read past the table's end.
    QCOMPARE(service->method_count(), int(std::size(expected)));
    for (int i = 0; i < service->method_count(); ++i) {
        const MethodDescriptor* method = service->method(i);
        const Method& want = expected[i];
        // Given two C strings, QCOMPARE compares their text, not their addresses.
        QCOMPARE(method->name().c_str(), want.name);
        QCOMPARE(method->input_type()->name().c_str(), want.request);
        QCOMPARE(method->output_type()->name().c_str(), want.response);
        // True stands for one request answered by a stream of responses. The check after it rules
        // out a stream of requests, so neither client-streaming nor bidirectional methods can slip
        // in.
        QCOMPARE(method->server_streaming(), want.streams);
        QVERIFY(!method->client_streaming());
    }
}

// Besides the file's options this holds the totals that the two table tests rely on to be
// complete.
void TestProtocol::declaresTheFileSettings()
{
    const FileDescriptor* file = Schema();
    QCOMPARE(QString::fromStdString(file->name()), QStringLiteral("emulator-controller.proto"));
    // The wire checks in encodesValuesAsTheEngineExpects rest on proto3: zero values are left out,
    // and unlisted enum values are kept in their field.
    QCOMPARE(int(file->syntax()), int(FileDescriptor::SYNTAX_PROTO3));
    QCOMPARE(QString::fromStdString(file->package()), QLatin1String(kPackage));
    // The imports are compared in their declared order: the first supplies Empty, the second
    // BoolValue.
    QCOMPARE(file->dependency_count(), 2);
    QCOMPARE(QString::fromStdString(file->dependency(0)->name()),
             QStringLiteral("google/protobuf/empty.proto"));
    QCOMPARE(QString::fromStdString(file->dependency(1)->name()),
             QStringLiteral("google/protobuf/wrappers.proto"));
    // The Java package says "emulator" where the protobuf package says "emulation"; the two differ
    // and must not be aligned. These options steer generated Java and Objective-C code and leave
    // the encoded bytes alone.
    QCOMPARE(QString::fromStdString(file->options().java_package()),
             QStringLiteral("com.android.emulator.control"));
    QVERIFY(file->options().java_multiple_files());
    QCOMPARE(QString::fromStdString(file->options().objc_class_prefix()), QStringLiteral("AEC"));

    // 35 messages of 120 fields, 24 enums all nested, nothing else.
    QCOMPARE(file->message_type_count(), 35);
    QCOMPARE(file->enum_type_count(), 0);
    QCOMPARE(file->extension_count(), 0);
    QCOMPARE(file->service_count(), 1);
    // The sums catch an enum added behind the listed ones of its message, which
    // declaresEveryEnumValue would not look at.
    int fields = 0;
    int enums = 0;
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* message = file->message_type(i);
        fields += message->field_count();
        enums += message->enum_type_count();
        // Also rules out map fields, for which protobuf creates a nested entry type. With no
        // nested messages, the enums counted above are all there are inside messages.
        QCOMPARE(message->nested_type_count(), 0);
        QCOMPARE(message->oneof_decl_count(), 0);
        QCOMPARE(message->extension_count(), 0);
    }
    // Equals the fields listed in declaresEveryMessageField_data, from 8 in RecordParam to 2 in
    // Point. A field added to the schema needs both places changed.
    QCOMPARE(fields, 120);
    QCOMPARE(enums, 24);
}

// One row per message in the order the schema declares them; its fields in
// their declared order.
void TestProtocol::declaresEveryMessageField_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("fields");
    int index = 0;
    // Numbers the rows as they are added: RecordParam gets 0, VmRunState 1 and Point 34. A row put
    // in the wrong place shifts the index of the rows after it. The row's tag doubles as the
    // expected message name.
    const auto row = [&index](const char* message, const QStringList& fields) {
        QTest::newRow(message) << index++ << fields;
    };
    row("RecordParam",
        {"1 fileName string", "2 width int32", "3 height int32", "4 videoBitrate int32",
         "5 timeLimit int32", "6 fps int32", "7 displayId int32", "8 endFileName string"});
    row("VmRunState", {"1 state VmRunState.RunState"});
    // The one field whose packing the schema states; encodesValuesAsTheEngineExpects checks the
    // bytes it produces.
    row("ParameterValue", {"1 data repeated float (packed)"});
    row("PhysicalModelValue", {"1 target PhysicalModelValue.PhysicalType",
                               "2 status PhysicalModelValue.State", "3 value ParameterValue"});
    row("SensorValue", {"1 target SensorValue.SensorType", "2 status SensorValue.State",
                        "3 value ParameterValue"});
    row("LogMessage", {"1 contents string", "2 start int64", "3 next int64",
                       "4 sort LogMessage.LogType", "5 entries repeated LogcatEntry"});
    row("LogcatEntry", {"1 timestamp uint64", "2 pid uint32", "3 tid uint32",
                        "4 level LogcatEntry.LogLevel", "5 tag string", "6 msg string"});
    row("VmConfiguration", {"1 hypervisorType VmConfiguration.VmHypervisorType",
                            "2 numberOfCpuCores int32", "3 ramSizeBytes int64"});
    row("ClipData", {"1 text string"});
    row("Touch", {"1 x int32", "2 y int32", "3 identifier int32", "4 pressure int32",
                  "5 touch_major int32", "6 touch_minor int32"});
    row("TouchEvent", {"1 touches repeated Touch", "2 device int32"});
    row("MouseEvent", {"1 x int32", "2 y int32", "3 buttons int32", "4 device int32"});
    row("KeyboardEvent",
        {"1 codeType KeyboardEvent.KeyCodeType", "2 eventType KeyboardEvent.KeyEventType",
         "3 keyCode int32", "4 key string", "5 text string"});
    row("Fingerprint", {"1 isTouching bool", "2 touchId int32"});
    row("GpsState",
        {"1 passiveUpdate bool", "2 latitude double", "3 longitude double", "4 speed double",
         "5 bearing double", "6 altitude double", "7 satellites int32", "8 accuracy double"});
    row("BatteryState",
        {"1 hasBattery bool", "2 isPresent bool", "3 charger BatteryState.BatteryCharger",
         "4 chargeLevel int32", "5 health BatteryState.BatteryHealth",
         "6 status BatteryState.BatteryStatus"});
    row("NetworkState",
        {"1 type NetworkState.NetworkType", "2 strength NetworkState.NetworkStrength"});
    // The second field is the message Rotation, not its enum: that message has a field named
    // rotation too, which holds the Rotation.SkinRotation value.
    row("ImageFormat", {"1 format ImageFormat.ImgFormat", "2 rotation Rotation", "3 width uint32",
                        "4 height uint32", "5 display uint32"});
    row("Image", {"1 format ImageFormat", "2 width uint32", "3 height uint32", "4 image bytes",
                  "5 seq uint32"});
    row("Rotation",
        {"1 rotation Rotation.SkinRotation", "2 xAxis double", "3 yAxis double", "4 zAxis double"});
    row("PhoneCall", {"1 operation PhoneCall.Operation", "2 number string"});
    row("PhoneResponse", {"1 response PhoneResponse.Response"});
    row("Entry", {"1 key string", "2 value string"});
    row("EntryList", {"1 entry repeated Entry"});
    // VmConfiguration and EntryList are not the request or response of any method; they travel
    // inside this message.
    row("EmulatorStatus", {"1 version string", "2 uptime uint64", "3 booted bool",
                           "4 vmConfig VmConfiguration", "5 hardwareConfig EntryList"});
    row("AudioFormat", {"1 samplingRate uint64", "2 channels AudioFormat.Channels",
                        "3 format AudioFormat.SampleFormat"});
    row("AudioPacket", {"1 format AudioFormat", "2 timestamp uint64", "3 audio bytes"});
    row("SmsMessage", {"1 srcAddress string", "2 text string"});
    row("EmulatorState", {"1 emulatorStatus EmulatorState.Status"});
    row("QemuState", {"1 qemuStatus QemuState.Status"});
    // Serves as both request and response of several snapshot methods, so one wrong number here
    // would garble both directions.
    row("SnapshotParam",
        {"1 fileName string", "2 snapshotIsValid bool", "3 logicalName string",
         "4 displayWidget int32", "5 creationTime int64", "6 snapshotIsParent bool",
         "7 description string", "8 folderSize uint64", "9 imagePath string", "10 retValue int32"});
    row("SaveSnapshotOnExitParam", {"1 saveCmd int32", "2 metricsReport int32"});
    row("VirtualSceneInfo",
        {"1 posterName string", "2 filename string", "3 scale float", "4 state bool"});
    row("VirtualSceneKey", {"1 key VirtualSceneKey.Key"});
    row("Point", {"1 x int32", "2 y int32"});
}

// Fetches the message by position and then checks its name, so a moved message fails on the name
// before its fields are compared.
void TestProtocol::declaresEveryMessageField()
{
    QFETCH(int, index);
    QFETCH(QStringList, fields);
    const FileDescriptor* file = Schema();
    // The descriptor must not be asked for an index beyond its count, which would happen if the
    // schema had fewer messages than the table has rows.
    QVERIFY(index < file->message_type_count());
    const Descriptor* message = file->message_type(index);
    QCOMPARE(QString::fromStdString(message->name()), QString::fromLatin1(QTest::currentDataTag()));
    QStringList declared;
    // Walks the fields as the schema declares them, not by number. Comparing the whole list at
    // once catches a field that is added, missing, moved, renumbered or retyped.
    for (int i = 0; i < message->field_count(); ++i) {
        declared << DescribeField(message->field(i));
    }
    QCOMPARE(declared, fields);
}

// One row per enum, each nested in its message in the order given here;
// its values in their declared order.
void TestProtocol::declaresEveryEnumValue_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("values");
    // Counts the enums seen so far for each message. A message not met before starts at 0, the
    // value the hash creates for a new key.
    QHash<QString, int> perMessage;
    const auto row = [&perMessage](const char* name, const QStringList& values) {
        // Takes the part before the first dot: "BatteryState.BatteryHealth" gives "BatteryState".
        const QString message = QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0);
        // The row gets the count before it is raised: PhysicalModelValue.State gets 0,
        // PhysicalModelValue.PhysicalType 1. Rows of one message must therefore keep their
        // declared order, while the messages may come in any order.
        QTest::newRow(name) << perMessage[message]++ << values;
    };
    // The numbers skip 6 and 8. The wire test uses 6 as a state the schema does not list.
    row("VmRunState.RunState", {"UNKNOWN=0", "RUNNING=1", "RESTORE_VM=2", "PAUSED=3", "SAVE_VM=4",
                                "SHUTDOWN=5", "TERMINATE=7", "RESET=9", "INTERNAL_ERROR=10"});
    // OK comes first despite the negative numbers, because proto3 demands that an enum's first
    // value be zero. UNKNOWN is -1 here, unlike the enums where it is 0.
    row("PhysicalModelValue.State", {"OK=0", "NO_SERVICE=-3", "DISABLED=-2", "UNKNOWN=-1"});
    row("PhysicalModelValue.PhysicalType",
        {"POSITION=0", "ROTATION=1", "MAGNETIC_FIELD=2", "TEMPERATURE=3", "PROXIMITY=4", "LIGHT=5",
         "PRESSURE=6", "HUMIDITY=7", "VELOCITY=8", "AMBIENT_MOTION=9", "HINGE_ANGLE0=10",
         "HINGE_ANGLE1=11", "HINGE_ANGLE2=12", "ROLLABLE0=13", "ROLLABLE1=14", "ROLLABLE2=15",
         "POSTURE=16", "HEART_RATE=17", "STEP_COUNTER=18"});
    row("SensorValue.State", {"OK=0", "NO_SERVICE=-3", "DISABLED=-2", "UNKNOWN=-1"});
    // Numbered apart from PhysicalModelValue.PhysicalType although many names are the same:
    // TEMPERATURE is 4 here and 3 there, HEART_RATE 14 and 17. A number of one must not be used
    // for the other.
    row("SensorValue.SensorType",
        {"ACCELERATION=0", "GYROSCOPE=1", "MAGNETIC_FIELD=2", "ORIENTATION=3", "TEMPERATURE=4",
         "PROXIMITY=5", "LIGHT=6", "PRESSURE=7", "HUMIDITY=8", "MAGNETIC_FIELD_UNCALIBRATED=9",
         "GYROSCOPE_UNCALIBRATED=10", "HINGE_ANGLE0=11", "HINGE_ANGLE1=12", "HINGE_ANGLE2=13",
         "HEART_RATE=14", "STEP_COUNTER=15"});
    row("LogMessage.LogType", {"Text=0", "Parsed=1"});
    row("LogcatEntry.LogLevel", {"UNKNOWN=0", "DEFAULT=1", "VERBOSE=2", "DEBUG=3", "INFO=4",
                                 "WARN=5", "ERR=6", "FATAL=7", "SILENT=8"});
    row("VmConfiguration.VmHypervisorType",
        {"UNKNOWN=0", "NONE=1", "KVM=2", "HAXM=3", "HVF=4", "WHPX=5", "GVM=6"});
    row("KeyboardEvent.KeyCodeType", {"Usb=0", "Evdev=1", "XKB=2", "Win=3", "Mac=4"});
    row("KeyboardEvent.KeyEventType", {"keydown=0", "keyup=1", "keypress=2", "keyrotaryInput=3"});
    // The enums are declared as status, charger, health, while the message's fields run charger,
    // health, status. The rows follow the enums.
    row("BatteryState.BatteryStatus",
        {"UNKNOWN=0", "CHARGING=1", "DISCHARGING=2", "NOT_CHARGING=3", "FULL=4"});
    row("BatteryState.BatteryCharger", {"NONE=0", "AC=1", "USB=2", "WIRELESS=3"});
    row("BatteryState.BatteryHealth",
        {"GOOD=0", "FAILED=1", "DEAD=2", "OVERVOLTAGE=3", "OVERHEATED=4"});
    row("NetworkState.NetworkType", {"GSM=0", "HSCSD=1", "GPRS=2", "EDGE=3", "UMTS=4", "HSDPA=5",
                                     "LTE=6", "FULL=7", "FIVEG=8"});
    row("NetworkState.NetworkStrength", {"NONE=0", "POOR=1", "MODERATE=2", "GOOD=3", "GREAT=4"});
    row("ImageFormat.ImgFormat", {"PNG=0", "RGBA8888=1", "RGB888=2"});
    row("Rotation.SkinRotation",
        {"PORTRAIT=0", "LANDSCAPE=1", "REVERSE_PORTRAIT=2", "REVERSE_LANDSCAPE=3"});
    row("PhoneCall.Operation",
        {"InitCall=0", "AcceptCall=1", "RejectCallExplicit=2", "RejectCallBusy=3",
         "DisconnectCall=4", "PlaceCallOnHold=5", "TakeCallOffHold=6"});
    row("PhoneResponse.Response", {"OK=0", "BadOperation=1", "BadNumber=2", "InvalidAction=3",
                                   "ActionFailed=4", "RadioOff=5"});
    row("AudioFormat.SampleFormat", {"AUD_FMT_U8=0", "AUD_FMT_S16=1"});
    row("AudioFormat.Channels", {"Mono=0", "Stereo=1"});
    // IsConnected is zero and so is not sent: an empty EmulatorState reads as IsConnected. The
    // same goes for QemuState below.
    row("EmulatorState.Status", {"IsConnected=0", "IsDisConnected=1"});
    row("QemuState.Status", {"IsConnected=0", "IsDisConnected=1"});
    row("VirtualSceneKey.Key", {"W=0", "A=1", "S=2", "D=3", "Q=4", "E=5", "Count=6"});
}

void TestProtocol::declaresEveryEnumValue()
{
    QFETCH(int, index);
    QFETCH(QStringList, values);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // The message is found by name, its enum by position; the enum's own name is then compared
    // with the row's tag.
    const Descriptor* message =
        Schema()->FindMessageTypeByName(name.section(QLatin1Char('.'), 0, 0).toStdString());
    QVERIFY(message);
    // Guards the index as in the message test: a message that lost an enum fails here instead of
    // being asked for one it lacks.
    QVERIFY(index < message->enum_type_count());
    const EnumDescriptor* type = message->enum_type(index);
    QCOMPARE(LocalName(type->full_name()), name);
    QStringList declared;
    for (int i = 0; i < type->value_count(); ++i) {
        // Yields texts such as "NO_SERVICE=-3", in declared order. The numbers are what travels;
        // the names matter to the code generated from the schema.
        declared << QStringLiteral("%1=%2")
                        .arg(QString::fromStdString(type->value(i)->name()))
                        .arg(type->value(i)->number());
    }
    QCOMPARE(declared, values);
}

// Works on real encoded bytes, where the tests above read the schema's description.
void TestProtocol::encodesValuesAsTheEngineExpects()
{
    // Zero values travel as nothing at all.
    ctl::MouseEvent mouse;
    // The receiver cannot tell a zero coordinate from one that was not set; both arrive as zero.
    QCOMPARE(mouse.SerializeAsString().size(), size_t(0));

    // Three floats: one packed field, tag 0x0a, length 12.
    ctl::ParameterValue values;
    values.add_data(1);
    values.add_data(2);
    values.add_data(3);
    const std::string packed = values.SerializeAsString();
    // Three floats of 4 bytes make 12, plus one byte each for tag and length: 14. Unpacked, each
    // float would carry its own tag, giving 15.
    QCOMPARE(packed.size(), size_t(14));
    // The tag is field number 1 shifted left by 3, plus wire type 2 for length-delimited data: 10,
    // or 0x0a. The cast to uint8_t keeps a byte above 0x7f from turning negative where char is
    // signed.
    QCOMPARE(int(uint8_t(packed[0])), 0x0a);
    QCOMPARE(int(uint8_t(packed[1])), 12);

    // Negative states survive the wire.
    ctl::SensorValue sensor;
    // A negative enum value is sign-extended to 64 bits and takes ten bytes as a varint. The round
    // trip shows that it comes back as -3.
    sensor.set_status(ctl::SensorValue::NO_SERVICE);
    ctl::SensorValue back;
    QVERIFY(back.ParseFromString(sensor.SerializeAsString()));
    QCOMPARE(int(back.status()), -3);

    // A state the schema does not list is kept, and is not RUNNING.
    ctl::VmRunState state;
    // Written by hand, since the schema has no name for this value: 0x08 is field 1 with wire type
    // 0, a varint, and 0x06 is its value.
    QVERIFY(state.ParseFromString(std::string("\x08\x06", 2)));
    // Under proto2 rules an unlisted value would be set aside as an unknown field and state()
    // would return the default.
    QCOMPARE(int(state.state()), 6);
    QVERIFY(state.state() != ctl::VmRunState::RUNNING);

    // Field numbers that differ from the message's order on purpose.
    const auto* snapshot = ctl::SnapshotParam::descriptor();
    // Looks the numbers up by field name, independent of the position the tables above compare.
    QCOMPARE(snapshot->FindFieldByName("creationTime")->number(), 5);
    QCOMPARE(snapshot->FindFieldByName("displayWidget")->number(), 4);
    QCOMPARE(ctl::Touch::descriptor()->FindFieldByName("touch_major")->number(), 5);
    // Checks the generated C++ constants themselves. Numbering the states without gaps would make
    // TERMINATE 6 and INTERNAL_ERROR 8.
    QCOMPARE(int(ctl::VmRunState::TERMINATE), 7);
    QCOMPARE(int(ctl::VmRunState::INTERNAL_ERROR), 10);
}

// Runs with a core application and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
