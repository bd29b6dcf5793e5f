/*
 * Answers a front end's control calls with device data held in memory, so that what a setter
 * stores the matching getter gives back. Many handlers call Begin first, which records the request
 * and applies the requested crash, delay or error; the others hand a lambda that touches the
 * stored state to Locked. The mutex named mutex guards that state and the faults, and the code
 * here lets go of it before it records, sleeps or writes to a stream. Calls that sleep wait on
 * waitMutex instead, until BeginStopping wakes them.
 */
#include "tools/engine/EngineService.h"

#include <QBuffer>
#include <QDataStream>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <google/protobuf/util/json_util.h>

#include <chrono>

#include "platform/SharedSegment.h"
#include "tools/engine/EngineRecord.h"

namespace ctl = android::emulation::control;
using grpc::Status;
using grpc::StatusCode;

namespace {
constexpr char kPowerKey[] = "Power";
// The longest sleep between two looks at IsCancelled. A cancelled call notifies nobody, so Pause
// and Hold have to poll for it; only stopping wakes them early.
constexpr int kWaitStepMs = 50;
constexpr char kVersion[] = "standin-1.0";

// The request as JSON, every field printed, zero values included, enums as
// numbers and names as the schema spells them.
QJsonObject ToJson(const google::protobuf::Message& message)
{
    google::protobuf::util::JsonPrintOptions options;
    // JSON printing leaves out fields at their default otherwise, and a reader could not tell a 0
    // that was sent from a field that is not there. 64-bit integers still come out as JSON
    // strings, so they have to be read as text.
    options.always_print_primitive_fields = true;
    options.always_print_enums_as_ints = true;
    options.preserve_proto_field_names = true;
    std::string json;
    if (!google::protobuf::util::MessageToJsonString(message, &json, options).ok()) {
        // A request that cannot be printed still gets its "call" line, with this marker in place
        // of the fields.
        return QJsonObject{{QStringLiteral("unprintable"), true}};
    }
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
}

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Gives the readable name that goes beside the number in a "state" line. A number outside the list
// becomes "OTHER", so any int may be passed.
const char* StateName(int state)
{
    switch (state) {
    case ctl::VmRunState::UNKNOWN:
        return "UNKNOWN";
    case ctl::VmRunState::RUNNING:
        return "RUNNING";
    case ctl::VmRunState::RESTORE_VM:
        return "RESTORE_VM";
    case ctl::VmRunState::PAUSED:
        return "PAUSED";
    case ctl::VmRunState::SAVE_VM:
        return "SAVE_VM";
    case ctl::VmRunState::SHUTDOWN:
        return "SHUTDOWN";
    case ctl::VmRunState::TERMINATE:
        return "TERMINATE";
    case ctl::VmRunState::RESET:
        return "RESET";
    case ctl::VmRunState::INTERNAL_ERROR:
        return "INTERNAL_ERROR";
    default:
        return "OTHER";
    }
}

// The value last set for the request's target, or the target at rest: status
// OK and three zeros.
template <typename Value>
void StoredOrAtRest(const std::map<int, Value>& stored, const Value& request, Value* response)
{
    // Values are kept by target number. A stored one goes back just as the setter sent it, with
    // its own status and number of data values; the OK and the three zeros are for targets nobody
    // has set.
    const auto it = stored.find(request.target());
    if (it != stored.end()) {
        *response = it->second;
        return;
    }
    response->set_target(request.target());
    response->set_status(Value::OK);
    for (int i = 0; i < 3; ++i) {
        response->mutable_value()->add_data(0);
    }
}

Status NoSnapshot(const std::string& name)
{
    return Status(StatusCode::NOT_FOUND, "no snapshot named " + name);
}

// A change of the guest state shared with the connector, and why it did not
// reach the state's file when it did not.
void RecordGuestChange(EngineRecord* record, const QString& event, QJsonObject fields, bool written,
                       const QString& error)
{
    // The service can run without a record, so a null one is skipped here and the callers need not
    // test for it.
    if (!record) {
        return;
    }
    // The event is recorded even when the write failed; the "error" field is what tells the two
    // cases apart.
    if (!written) {
        fields.insert(QStringLiteral("error"), error);
    }
    record->Write(event, fields);
}

// What the front end published in the window record segment, or why nothing.
QJsonObject ReadWindowRecord(const QString& key)
{
    QJsonObject result{{QStringLiteral("key"), key}};
    SharedSegment memory(key);
    // A segment that cannot be attached is a result and not a failure of the call: the answer
    // carries found=false and the reason.
    if (!memory.Attach(true)) {
        result.insert(QStringLiteral("found"), false);
        result.insert(QStringLiteral("error"), memory.ErrorString());
        return result;
    }
    QByteArray bytes;
    if (memory.Lock()) {
        // Copied while locked, so the fields parsed below belong to one state of the segment and
        // the lock is held only briefly. If the lock fails, bytes stays empty and the result
        // reports size 0 and a record too short.
        bytes = QByteArray(static_cast<const char*>(memory.Data()), memory.Size());
        memory.Unlock();
    }
    memory.Detach();
    result.insert(QStringLiteral("found"), true);
    result.insert(QStringLiteral("size"), bytes.size());
    // The size is checked before parsing, because QDataStream does not stop on short input but
    // fills the remaining fields with zeros.
    if (bytes.size() < EngineService::kWindowRecordBytes) {
        result.insert(QStringLiteral("error"), QStringLiteral("record too short"));
        return result;
    }
    // The order and types of these reads are the layout of the record: seven 32-bit integers, two
    // doubles and a bool, 28 + 16 + 1 = 45 bytes, in QDataStream's default big-endian order. A
    // change on the writing side has to be made here as well.
    QDataStream in(bytes);
    qint32 windowId, x, y, width, height, width2, height2;
    double scale, rotation;
    bool flag;
    in >> windowId >> x >> y >> width >> height >> width2 >> height2 >> scale >> rotation >> flag;
    result.insert(QStringLiteral("windowId"), windowId);
    result.insert(QStringLiteral("x"), x);
    result.insert(QStringLiteral("y"), y);
    result.insert(QStringLiteral("width"), width);
    result.insert(QStringLiteral("height"), height);
    result.insert(QStringLiteral("width2"), width2);
    result.insert(QStringLiteral("height2"), height2);
    result.insert(QStringLiteral("scale"), scale);
    result.insert(QStringLiteral("rotation"), rotation);
    result.insert(QStringLiteral("flag"), flag);
    return result;
}
}  // namespace

EngineService::EngineService(const EngineSettings& settings, const EngineFaults& faults,
                             EngineRecord* record)
    : settings(settings), record(record), guest(settings.stateDir), faults(faults)
{
    // The zero point of the uptime that getStatus reports.
    startedAtMs = NowMs();
    // From here on come the values that getBattery, getGps and getNetwork answer until the first
    // matching setter replaces them as a whole.
    battery.set_hasbattery(true);
    battery.set_ispresent(true);
    battery.set_charger(ctl::BatteryState::AC);
    battery.set_chargelevel(100);
    battery.set_health(ctl::BatteryState::GOOD);
    battery.set_status(ctl::BatteryState::FULL);
    gps.set_passiveupdate(true);
    gps.set_latitude(37.4220);
    gps.set_longitude(-122.0841);
    gps.set_altitude(5);
    gps.set_satellites(4);
    network.set_type(ctl::NetworkState::LTE);
    network.set_strength(ctl::NetworkState::GREAT);
}

EngineService::~EngineService()
{
    // Wakes calls that still sleep in Pause or Hold. Doing this after an earlier BeginStopping is
    // harmless, since it sets the same flag again.
    BeginStopping();
}

// The handler is copied out by shutDownQemu under the same mutex, so it can be set while calls are
// being served. A shutdown accepted before it is set runs no handler.
void EngineService::SetShutdownHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(mutex);
    onShutdown = std::move(handler);
}

void EngineService::BeginStopping()
{
    {
        // The flag changes under the mutex the sleepers hold while they test it. Without that, a
        // call could test the flag, miss the notification and sleep out its whole step.
        std::lock_guard<std::mutex> lock(waitMutex);
        stopping = true;
    }
    // Wakes all sleepers, as several calls may be delayed or held at once.
    stopped.notify_all();
}

int EngineService::VmState() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return vmState;
}

// Used by the setVmState call and open to the owner of the service. The state is stored first and
// recorded once the mutex is free, so whoever reads the "state" line finds the new value in
// VmState already.
void EngineService::SetVmState(int state)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        vmState = state;
    }
    if (record) {
        record->Write(QStringLiteral("state"),
                      {{QStringLiteral("state"), state},
                       {QStringLiteral("name"), QLatin1String(StateName(state))}});
    }
}

// Sets the screen outright, where TogglePower derives the new value from the old one. RenderScreen
// asks guest for the value, so the next screenshot shows the change.
void EngineService::SetScreenOn(bool on)
{
    QString error;
    const bool written = guest.SetValue(QLatin1String(Standin::GuestState::kScreenOn), on, &error);
    RecordGuestChange(record, QStringLiteral("screen"), {{QStringLiteral("screenOn"), on}}, written,
                      error);
}

// Changes only the guest's own boot flag. The booted field of getStatus follows VmState and is not
// affected by it.
void EngineService::SetGuestBooted(bool booted)
{
    QString error;
    const bool written =
        guest.SetValue(QLatin1String(Standin::GuestState::kBootCompleted), booted, &error);
    RecordGuestChange(record, QStringLiteral("guest"), {{QStringLiteral("bootCompleted"), booted}},
                      written, error);
}

// Takes the mutex itself, so it must not be called with the mutex held. The level is cast without
// a check and has to be a LogLevel value.
void EngineService::AddLogcat(int level, const std::string& tag, const std::string& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    ctl::LogcatEntry entry;
    entry.set_timestamp(static_cast<quint64>(NowMs()));
    entry.set_pid(1000);
    // Grows with the log and so tells entries apart: the first gets 1000, the second 1001.
    entry.set_tid(1000 + static_cast<quint32>(logcat.size()));
    entry.set_level(static_cast<ctl::LogcatEntry::LogLevel>(level));
    entry.set_tag(tag);
    entry.set_msg(message);
    logcat.push_back(entry);
}

void EngineService::AddSnapshot(const std::string& name, quint64 folderSize)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Creates the entry or reuses the one of that name. Taking a snapshot again therefore renews
    // its time, size and logical name but leaves its description and parent mark as they were.
    ctl::SnapshotParam& snapshot = snapshots[name];
    snapshot.set_filename(name);
    snapshot.set_logicalname(name);
    snapshot.set_snapshotisvalid(true);
    // In whole seconds, unlike the millisecond times elsewhere in this class.
    snapshot.set_creationtime(NowMs() / 1000);
    snapshot.set_foldersize(folderSize);
    // Only the path is made up here; no image is written to it.
    snapshot.set_imagepath(
        (settings.deviceDir + "/snapshots/" + QString::fromStdString(name) + "/screenshot.png")
            .toStdString());
}

// A code above 0 makes later calls of the method fail with it; 0 or less takes the fault away.
// Begin reads the map once per call, so a call already past that point keeps its old outcome.
void EngineService::SetCallFault(const QString& method, int code)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (code > 0) {
        faults.failCalls.insert(method, code);
    } else {
        faults.failCalls.remove(method);
    }
}

// A negative ms takes the delay away. 0 is stored, but Begin treats it like no entry at all, so
// both answer at once.
void EngineService::SetCallDelay(const QString& method, int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (ms >= 0) {
        faults.delayCalls.insert(method, ms);
    } else {
        faults.delayCalls.remove(method);
    }
}

void EngineService::SetCameraEvents(const QList<bool>& events)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Set even for an empty list, which then means a stream that ends without an event. The flag
    // and not the length of the list decides between script and default.
    faults.hasCameraEvents = true;
    faults.cameraEvents = events;
}

int EngineService::Rotation() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return rotation;
}

// What the latest EmulatorRefreshSubWind read, failures included; an empty object before the first
// one.
QJsonObject EngineService::LastWindowRecord() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lastWindowRecord;
}

// The entry step of a handler: records the call, then crashes, waits or fails if a fault asks for
// it. On a status other than OK the handler has to return it and change nothing. It takes the
// mutex, so the caller must not hold it, and context must not be null.
Status EngineService::Begin(Context* context, const char* method,
                            const google::protobuf::Message& request)
{
    const QString name = QLatin1String(method);
    // The faults are read before the call is recorded: whoever sees the call
    // in the record and then changes a fault changes the next call, not this.
    int failCode = 0;
    int delayMs = 0;
    bool crash = false;
    {
        // One lock for the three reads, so the call sees a single consistent set of faults. It
        // ends before the recording and the wait, or one delayed call would block the others.
        std::lock_guard<std::mutex> lock(mutex);
        crash = name == faults.crashOnCall;
        failCode = faults.failCalls.value(name, 0);
        delayMs = faults.delayCalls.value(name, 0);
    }
    if (record) {
        QJsonObject fields{{QStringLiteral("method"), name},
                           {QStringLiteral("request"), ToJson(request)}};
        // The time left is counted from the moment the call arrives: a deadline five seconds ahead
        // gives about 5000, one already past gives a negative number.
        const auto deadline = context->deadline();
        const auto now = std::chrono::system_clock::now();
        // gRPC reports "no deadline" as the far end of the clock.
        if (deadline < now + std::chrono::hours(24 * 365)) {
            fields.insert(
                QStringLiteral("deadlineMs"),
                static_cast<qint64>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()));
        } else {
            // A JSON null, so the field is there in either case and "no deadline" cannot be
            // mistaken for 0.
            fields.insert(QStringLiteral("deadlineMs"), QJsonValue());
        }
        // Recorded before the crash, the delay and the error, so the line shows when the call
        // arrived and is there even if no answer ever follows.
        record->Write(QStringLiteral("call"), fields);
    }
    if (crash) {
        EngineFaults::Crash(record, {{QStringLiteral("method"), name}});
    }
    // The delay comes before the error. With a delay of 200 and code 14 the caller gets
    // UNAVAILABLE after 200 ms. A wait cut short by cancelling or stopping answers CANCELLED
    // instead.
    if (delayMs > 0 && !Pause(context, delayMs)) {
        return Status(StatusCode::CANCELLED, "cancelled while delayed");
    }
    if (failCode > 0) {
        return Status(static_cast<StatusCode>(failCode),
                      "fault requested for " + name.toStdString());
    }
    return Status::OK;
}

// Sleeps for ms and returns true only if the full time passed. False means that the call was
// cancelled or the engine is stopping, and the caller should give up.
bool EngineService::Pause(Context* context, int ms)
{
    // The steady clock is used so that a change of the system time neither stretches nor cuts the
    // delay.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(waitMutex);
    while (!stopping && !context->IsCancelled()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) {
            return true;
        }
        // Sleeps the rest of the time but at most one step: 120 ms become waits of 50, 50 and 20.
        // An early or spurious wake only leads to another look at the clock.
        const auto step = std::min<std::chrono::steady_clock::duration>(
            end - now, std::chrono::milliseconds(kWaitStepMs));
        stopped.wait_for(lock, step);
    }
    return false;
}

// Blocks like Pause but with no end time, for calls that are meant to stay open. It occupies the
// calling thread until the caller goes or BeginStopping runs.
void EngineService::Hold(Context* context)
{
    std::unique_lock<std::mutex> lock(waitMutex);
    while (!stopping && !context->IsCancelled()) {
        stopped.wait_for(lock, std::chrono::milliseconds(kWaitStepMs));
    }
}

// --- sensors and physical model ---------------------------------------------

Status EngineService::streamSensor(Context* context, const ctl::SensorValue* request,
                                   Writer<ctl::SensorValue>* writer)
{
    // The value is collected in a local and written only after Locked has returned, so a slow
    // reader does not prolong the work on the shared state. The stream carries this one value and
    // ends; later setSensor calls are not followed.
    ctl::SensorValue value;
    const Status status = Locked(context, "streamSensor", *request,
                                 [&] { StoredOrAtRest(sensors, *request, &value); });
    if (status.ok()) {
        writer->Write(value);
    }
    return status;
}

Status EngineService::getSensor(Context* context, const ctl::SensorValue* request,
                                ctl::SensorValue* response)
{
    return Locked(context, "getSensor", *request,
                  [&] { StoredOrAtRest(sensors, *request, response); });
}

Status EngineService::setSensor(Context* context, const ctl::SensorValue* request, Empty*)
{
    // Replaces the stored value of this target as a whole; other targets keep theirs.
    return Locked(context, "setSensor", *request, [&] { sensors[request->target()] = *request; });
}

Status EngineService::setPhysicalModel(Context* context, const ctl::PhysicalModelValue* request,
                                       Empty*)
{
    return Locked(context, "setPhysicalModel", *request,
                  [&] { physical[request->target()] = *request; });
}

Status EngineService::getPhysicalModel(Context* context, const ctl::PhysicalModelValue* request,
                                       ctl::PhysicalModelValue* response)
{
    return Locked(context, "getPhysicalModel", *request,
                  [&] { StoredOrAtRest(physical, *request, response); });
}

Status EngineService::streamPhysicalModel(Context* context, const ctl::PhysicalModelValue* request,
                                          Writer<ctl::PhysicalModelValue>* writer)
{
    ctl::PhysicalModelValue value;
    const Status status = Locked(context, "streamPhysicalModel", *request,
                                 [&] { StoredOrAtRest(physical, *request, &value); });
    if (status.ok()) {
        writer->Write(value);
    }
    return status;
}

// --- clipboard, battery, network, location ----------------------------------

Status EngineService::setClipboard(Context* context, const ctl::ClipData* request, Empty*)
{
    return Locked(context, "setClipboard", *request, [&] { clipboard = request->text(); });
}

Status EngineService::getClipboard(Context* context, const Empty* request, ctl::ClipData* response)
{
    return Locked(context, "getClipboard", *request, [&] { response->set_text(clipboard); });
}

Status EngineService::streamClipboard(Context* context, const Empty* request,
                                      Writer<ctl::ClipData>* writer)
{
    // Works like streamSensor: one message with the current text, then the end of the stream. An
    // empty clipboard is sent as an empty text.
    ctl::ClipData data;
    const Status status =
        Locked(context, "streamClipboard", *request, [&] { data.set_text(clipboard); });
    if (status.ok()) {
        writer->Write(data);
    }
    return status;
}

Status EngineService::setBattery(Context* context, const ctl::BatteryState* request, Empty*)
{
    // The request replaces the whole state. A field the caller leaves unset goes back to its
    // protobuf default and does not keep the earlier value.
    return Locked(context, "setBattery", *request, [&] { battery = *request; });
}

Status EngineService::getBattery(Context* context, const Empty* request,
                                 ctl::BatteryState* response)
{
    return Locked(context, "getBattery", *request, [&] { *response = battery; });
}

Status EngineService::setNetwork(Context* context, const ctl::NetworkState* request, Empty*)
{
    return Locked(context, "setNetwork", *request, [&] { network = *request; });
}

Status EngineService::getNetwork(Context* context, const Empty* request,
                                 ctl::NetworkState* response)
{
    return Locked(context, "getNetwork", *request, [&] { *response = network; });
}

Status EngineService::setGps(Context* context, const ctl::GpsState* request, Empty*)
{
    return Locked(context, "setGps", *request, [&] { gps = *request; });
}

Status EngineService::getGps(Context* context, const Empty* request, ctl::GpsState* response)
{
    return Locked(context, "getGps", *request, [&] { *response = gps; });
}

// --- input --------------------------------------------------------------------

Status EngineService::sendFingerprint(Context* context, const ctl::Fingerprint* request, Empty*)
{
    return Begin(context, "sendFingerprint", *request);
}

Status EngineService::sendKey(Context* context, const ctl::KeyboardEvent* request, Empty*)
{
    Status status = Begin(context, "sendKey", *request);
    if (!status.ok()) {
        return status;
    }
    // Only the power key has an effect on the guest; other keys are recorded by Begin and answered
    // with OK.
    if (request->key() == kPowerKey) {
        TogglePower(*request);
    }
    return Status::OK;
}

// A press turns the screen over on its way down; a key held as long as a long
// press leaves the screen on, as the guest's power menu does. Releases that
// arrive without their press (independent pool tasks may swap them) change
// nothing.
void EngineService::TogglePower(const ctl::KeyboardEvent& event)
{
    bool toggle = false;
    bool forceOn = false;
    {
        // The mutex covers powerDownAtMs alone. The change of the guest state comes after it is
        // released, because that change may write to a file.
        std::lock_guard<std::mutex> lock(mutex);
        switch (event.eventtype()) {
        case ctl::KeyboardEvent::keydown:
            // The press changes the screen at once, and its time is kept for the release to
            // measure against.
            powerDownAtMs = NowMs();
            toggle = true;
            break;
        case ctl::KeyboardEvent::keyup:
            // Example with the screen on: the press turns it off. A release before kLongPressMs
            // leaves it off, a later one turns it on again. Without a known press powerDownAtMs is
            // -1 and nothing is forced.
            forceOn = powerDownAtMs >= 0 && NowMs() - powerDownAtMs >= kLongPressMs;
            // Uses up the press, so a second release finds none and does nothing.
            powerDownAtMs = -1;
            break;
        case ctl::KeyboardEvent::keypress:
            // A keypress is press and release in one: it toggles and leaves powerDownAtMs alone.
            toggle = true;
            break;
        default:
            break;
        }
    }
    if (!toggle && !forceOn) {
        return;
    }
    bool on = false;
    QString error;
    // The new value is worked out inside Update from the state it hands over, so reading and
    // changing are one step. A separate read before it could miss a change made in between.
    const bool written = guest.Update(
        [&](QJsonObject& state) {
            const QString key = QLatin1String(Standin::GuestState::kScreenOn);
            // A missing value counts as off, so the first toggle then turns the screen on. The
            // result is kept in on for the record below.
            on = forceOn ? true : !state.value(key).toBool();
            state.insert(key, on);
        },
        &error);
    RecordGuestChange(
        record, QStringLiteral("screen"),
        {{QStringLiteral("screenOn"), on}, {QStringLiteral("cause"), QStringLiteral("power key")}},
        written, error);
}

Status EngineService::sendTouch(Context* context, const ctl::TouchEvent* request, Empty*)
{
    return Begin(context, "sendTouch", *request);
}

Status EngineService::sendMouse(Context* context, const ctl::MouseEvent* request, Empty*)
{
    return Begin(context, "sendMouse", *request);
}

Status EngineService::sendPhone(Context* context, const ctl::PhoneCall* request,
                                ctl::PhoneResponse* response)
{
    Status status = Begin(context, "sendPhone", *request);
    if (!status.ok()) {
        return status;
    }
    // Only starting a call needs a number. The refusal is in the response while the gRPC status
    // stays OK, so a caller has to look at both.
    const bool needsNumber = request->operation() == ctl::PhoneCall::InitCall;
    response->set_response(needsNumber && request->number().empty() ? ctl::PhoneResponse::BadNumber
                                                                    : ctl::PhoneResponse::OK);
    return Status::OK;
}

Status EngineService::sendSms(Context* context, const ctl::SmsMessage* request,
                              ctl::PhoneResponse* response)
{
    Status status = Begin(context, "sendSms", *request);
    if (!status.ok()) {
        return status;
    }
    // An SMS without a sender is refused in the response, and no log entry is made for it.
    if (request->srcaddress().empty()) {
        response->set_response(ctl::PhoneResponse::BadNumber);
        return Status::OK;
    }
    // The accepted message becomes visible through getLogcat and streamLogcat. The mutex is free
    // here, as AddLogcat needs it.
    AddLogcat(ctl::LogcatEntry::INFO, "Telephony",
              "SMS from " + request->srcaddress() + ": " + request->text());
    response->set_response(ctl::PhoneResponse::OK);
    return Status::OK;
}

// --- engine life ------------------------------------------------------------

Status EngineService::sendEmulatorState(Context* context, const ctl::EmulatorState* request,
                                        ctl::QemuState* response)
{
    Status status = Begin(context, "sendEmulatorState", *request);
    if (!status.ok()) {
        return status;
    }
    bool fails;
    {
        std::lock_guard<std::mutex> lock(mutex);
        fails = faults.heartbeatFails;
    }
    // This fault comes on top of the per-method ones that Begin has applied, and hits just the
    // heartbeat.
    if (fails) {
        return Status(StatusCode::UNAVAILABLE, "heartbeat fault requested");
    }
    response->set_qemustatus(ctl::QemuState::IsConnected);
    return Status::OK;
}

Status EngineService::shutDownQemu(Context* context, const Empty* request, Empty*)
{
    Status status = Begin(context, "shutDownQemu", *request);
    if (!status.ok()) {
        return status;
    }
    EngineFaults::Shutdown mode;
    std::function<void()> handler;
    bool again = false;
    {
        // Testing and setting shutdownAccepted under one lock lets only one of two simultaneous
        // calls through to the handler; the other sees again as true.
        std::lock_guard<std::mutex> lock(mutex);
        mode = faults.shutdown;
        handler = onShutdown;
        again = shutdownAccepted;
        // Only a normal shutdown counts as accepted. In the Fail, Hang and Ignore modes the engine
        // keeps running, so a repeated call gets the same treatment as the first.
        if (mode == EngineFaults::Shutdown::Normal) {
            shutdownAccepted = true;
        }
    }
    if (again) {
        return Status(StatusCode::FAILED_PRECONDITION, "the engine is shutting down already");
    }
    switch (mode) {
    case EngineFaults::Shutdown::Fail:
        return Status(StatusCode::INTERNAL, "shutdown fault requested");
    case EngineFaults::Shutdown::Hang:
        // Keeps the call open without an answer; the status below is reached once the caller has
        // given up or the engine stops.
        Hold(context);
        return Status(StatusCode::CANCELLED, "shutdown never answered");
    case EngineFaults::Shutdown::Ignore:
        return Status::OK;
    case EngineFaults::Shutdown::Normal:
        break;
    }
    // Runs on this call's thread before the answer goes out and with no mutex held, so it may call
    // methods that lock. It must not wait for this call to finish, as it would wait for itself.
    if (handler) {
        handler();
    }
    return Status::OK;
}

Status EngineService::EmulatorRotateLeft(Context* context, const Empty* request, Empty*)
{
    // Adding 3 is one quarter turn back without going below zero: 0 becomes 3, whereas (0 - 1) % 4
    // would be -1 in C++.
    return Locked(context, "EmulatorRotateLeft", *request, [&] { rotation = (rotation + 3) % 4; });
}

Status EngineService::EmulatorRotateRight(Context* context, const Empty* request, Empty*)
{
    return Locked(context, "EmulatorRotateRight", *request, [&] { rotation = (rotation + 1) % 4; });
}

Status EngineService::EmulatorRefreshSubWind(Context* context, const Empty* request, Empty*)
{
    Status status = Begin(context, "EmulatorRefreshSubWind", *request);
    if (!status.ok()) {
        return status;
    }
    // Read before the mutex is taken, since the segment has a lock of its own and reading it may
    // take time. The key is a fixed prefix and the device name, so the front end has to build it
    // the same way.
    const QJsonObject window =
        ReadWindowRecord(QLatin1String(kWindowRecordKeyPrefix) + settings.ovmName);
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastWindowRecord = window;
    }
    // The call answers OK even when no segment was found; what was read, or why not, is in this
    // line and in LastWindowRecord.
    if (record) {
        record->Write(QStringLiteral("subwind"), window);
    }
    return Status::OK;
}

Status EngineService::getStatus(Context* context, const Empty* request,
                                ctl::EmulatorStatus* response)
{
    Status status = Begin(context, "getStatus", *request);
    if (!status.ok()) {
        return status;
    }
    response->set_version(kVersion);
    response->set_uptime(static_cast<quint64>(NowMs() - startedAtMs));
    // Follows the state of the virtual machine: true for RUNNING only, so false while it is
    // paused, restoring or saving.
    response->set_booted(VmState() == ctl::VmRunState::RUNNING);
    response->mutable_vmconfig()->set_hypervisortype(ctl::VmConfiguration::KVM);
    response->mutable_vmconfig()->set_numberofcpucores(4);
    // LL makes this a 64-bit product. 2 GiB is 2147483648, one more than a 32-bit int can hold.
    response->mutable_vmconfig()->set_ramsizebytes(2LL * 1024 * 1024 * 1024);
    auto* hardware = response->mutable_hardwareconfig();
    // The display size as it is without rotation. A screenshot of a turned device has the two
    // numbers swapped.
    auto* width = hardware->add_entry();
    width->set_key("hw.lcd.width");
    width->set_value(std::to_string(settings.lcdWidth));
    auto* height = hardware->add_entry();
    height->set_key("hw.lcd.height");
    height->set_value(std::to_string(settings.lcdHeight));
    return Status::OK;
}

// --- screen -------------------------------------------------------------------

// The display, turned as the engine's display is, in the requested encoding: a
// PNG file, or raw RGBA8888 / RGB888 rows. A dark screen while it is off.
QByteArray EngineService::RenderScreen(int format, int* width, int* height) const
{
    // Rotation takes the mutex, so RenderScreen must be called without it.
    const int turns = Rotation();
    // One or three quarter turns swap the sides: a 1080 x 1920 display gives a 1920 x 1080 image.
    const bool sideways = turns % 2 == 1;
    *width = sideways ? settings.lcdHeight : settings.lcdWidth;
    *height = sideways ? settings.lcdWidth : settings.lcdHeight;
    QImage image(*width, *height, QImage::Format_RGB32);
    if (guest.ScreenOn()) {
        image.fill(QColor(0x2e, 0x5c, 0x8a));
        QPainter painter(&image);
        // A darker bar along the top twentieth, 96 rows of 1920. It sits at the top of the turned
        // image too, since it is drawn after the sides were swapped.
        painter.fillRect(0, 0, *width, *height / 20, QColor(0x10, 0x20, 0x30));
    } else {
        image.fill(Qt::black);
    }
    if (format == ctl::ImageFormat::RGBA8888 || format == ctl::ImageFormat::RGB888) {
        const QImage raw = image.convertToFormat(
            format == ctl::ImageFormat::RGBA8888 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        QByteArray bytes;
        // The length of a row without padding. QImage aligns its rows to 4 bytes: at RGB888 a
        // width of 1081 takes 3243 bytes but is stored in 3244.
        const int rowBytes = raw.width() * (format == ctl::ImageFormat::RGBA8888 ? 4 : 3);
        bytes.reserve(rowBytes * raw.height());
        for (int y = 0; y < raw.height(); ++y) {
            // Copied row by row to leave that padding out; one copy of the whole buffer would
            // shift each row after the first whenever there is padding.
            bytes.append(reinterpret_cast<const char*>(raw.constScanLine(y)), rowBytes);
        }
        return bytes;
    }
    // A format other than the two raw ones is answered as PNG. The response still names the format
    // that was requested.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The same picture for use inside the process. It goes around getScreenshot, so it leaves no
// "call" line and uses up no sequence number.
QByteArray EngineService::DisplayPixels(int* width, int* height) const
{
    return RenderScreen(ctl::ImageFormat::RGBA8888, width, height);
}

Status EngineService::getScreenshot(Context* context, const ctl::ImageFormat* request,
                                    ctl::Image* response)
{
    // A null context comes from streamScreenshot, which has been through Begin under its own name.
    // Going through it again would record the call twice and apply the faults of getScreenshot as
    // well.
    if (context) {
        Status status = Begin(context, "getScreenshot", *request);
        if (!status.ok()) {
            return status;
        }
    }
    int width = 0;
    int height = 0;
    const QByteArray bytes = RenderScreen(request->format(), &width, &height);
    ctl::ImageFormat* format = response->mutable_format();
    format->set_format(request->format());
    format->mutable_rotation()->set_rotation(static_cast<ctl::Rotation::SkinRotation>(Rotation()));
    format->set_width(static_cast<quint32>(width));
    format->set_height(static_cast<quint32>(height));
    format->set_display(request->display());
    response->set_width(static_cast<quint32>(width));
    response->set_height(static_cast<quint32>(height));
    response->set_image(bytes.constData(), static_cast<size_t>(bytes.size()));
    // Locked only now, because RenderScreen and Rotation above take the same mutex and would
    // deadlock if it were held. The number starts at 1 and is shared by single and streamed
    // screenshots.
    std::lock_guard<std::mutex> lock(mutex);
    response->set_seq(++screenshotSeq);
    return Status::OK;
}

Status EngineService::streamScreenshot(Context* context, const ctl::ImageFormat* request,
                                       Writer<ctl::Image>* writer)
{
    Status status = Begin(context, "streamScreenshot", *request);
    if (!status.ok()) {
        return status;
    }
    ctl::Image image;
    // Skips Begin by passing no context, so the status needs no test: nothing after that step
    // returns an error. The stream consists of this one image.
    getScreenshot(nullptr, request, &image);
    writer->Write(image);
    return Status::OK;
}

Status EngineService::streamAudio(Context* context, const ctl::AudioFormat* request,
                                  Writer<ctl::AudioPacket>* writer)
{
    Status status = Begin(context, "streamAudio", *request);
    if (!status.ok()) {
        return status;
    }
    // One tenth of a second of silence in the requested format.
    ctl::AudioPacket packet;
    *packet.mutable_format() = *request;
    // A rate of 0 is taken as 44100, but the format sent back with the packet keeps the 0 of the
    // request.
    const quint64 rate = request->samplingrate() > 0 ? request->samplingrate() : 44100;
    const int channels = request->channels() == ctl::AudioFormat::Stereo ? 2 : 1;
    const int sampleBytes = request->format() == ctl::AudioFormat::AUD_FMT_S16 ? 2 : 1;
    // Unsigned 8-bit samples swing around the middle value 0x80, so zero bytes would be full
    // deflection there and not silence. Signed samples rest at 0.
    const char silence = request->format() == ctl::AudioFormat::AUD_FMT_U8 ? '\x80' : '\0';
    // Milliseconds times 1000, so the stamp is in microseconds but moves in steps of a
    // millisecond.
    packet.set_timestamp(static_cast<quint64>(NowMs()) * 1000);
    // Frames times channels times bytes per sample: 44100 Hz stereo with 16 bits gives 4410 * 2 *
    // 2 = 17640 bytes. The division drops a remainder, so 11025 Hz gives 1102 frames.
    packet.set_audio(std::string(static_cast<size_t>(rate / 10) * channels * sampleBytes, silence));
    writer->Write(packet);
    return Status::OK;
}

// --- guest log ----------------------------------------------------------------

Status EngineService::getLogcat(Context* context, const ctl::LogMessage* request,
                                ctl::LogMessage* response)
{
    return Locked(context, "getLogcat", *request, [&] {
        const qint64 count = static_cast<qint64>(logcat.size());
        // Keeps start inside the log, so the loops below cannot index past it. With five entries a
        // start of 2 gives entries 2 to 4, and a start of 9 becomes 5 and gives none.
        const qint64 start = qBound<qint64>(0, request->start(), count);
        response->set_sort(request->sort());
        response->set_start(start);
        // The position to ask from next time; a caller that passes it on as start gets just the
        // entries added since.
        response->set_next(count);
        if (request->sort() == ctl::LogMessage::Parsed) {
            for (qint64 i = start; i < count; ++i) {
                *response->add_entries() = logcat[static_cast<size_t>(i)];
            }
            return;
        }
        std::string text;
        for (qint64 i = start; i < count; ++i) {
            const ctl::LogcatEntry& entry = logcat[static_cast<size_t>(i)];
            const QString time =
                QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(entry.timestamp()))
                    .toString(QStringLiteral("MM-dd hh:mm:ss.zzz"));
            // Tag and message go into one arg call, which fills both places in a single pass. In
            // two calls a tag that contains "%6" would have the message put into it.
            text +=
                QStringLiteral("%1 %2 %3 %4 %5: %6\n")
                    .arg(time)
                    .arg(entry.pid())
                    .arg(entry.tid())
                    .arg(static_cast<int>(entry.level()))
                    .arg(QString::fromStdString(entry.tag()), QString::fromStdString(entry.msg()))
                    .toStdString();
        }
        response->set_contents(text);
    });
}

Status EngineService::streamLogcat(Context* context, const ctl::LogMessage* request,
                                   Writer<ctl::LogMessage>* writer)
{
    Status status = Begin(context, "streamLogcat", *request);
    if (!status.ok()) {
        return status;
    }
    // The entries are copied under the lock and sent without it, so a slow reader holds up no
    // other call. Entries added after the copy are not part of this stream.
    std::vector<ctl::LogcatEntry> entries;
    qint64 start;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The limit is needed for the next line too: begin() + start would be outside the vector
        // for a larger start.
        start = qBound<qint64>(0, request->start(), static_cast<qint64>(logcat.size()));
        entries.assign(logcat.begin() + start, logcat.end());
    }
    // One message per entry, then the stream ends.
    for (const ctl::LogcatEntry& entry : entries) {
        // Tested before each message, so a long log does not hold up the end of the engine or go
        // on for a caller that has left.
        if (Stopping() || context->IsCancelled()) {
            return Status(StatusCode::CANCELLED, "engine stopping");
        }
        ctl::LogMessage message;
        message.set_sort(ctl::LogMessage::Parsed);
        message.set_start(start);
        // Moves on while it fills the message: entry 3 is sent with start 3 and next 4, so a
        // reader that breaks off can resume from the last next it saw.
        message.set_next(++start);
        *message.add_entries() = entry;
        writer->Write(message);
    }
    return Status::OK;
}

Status EngineService::setVmState(Context* context, const ctl::VmRunState* request, Empty*)
{
    Status status = Begin(context, "setVmState", *request);
    if (!status.ok()) {
        return status;
    }
    // Any state is accepted, with no check of whether the change makes sense. It leaves its own
    // "state" line after the "call" line.
    SetVmState(request->state());
    return Status::OK;
}

Status EngineService::getVmState(Context* context, const Empty* request, ctl::VmRunState* response)
{
    Status status = Begin(context, "getVmState", *request);
    if (!status.ok()) {
        return status;
    }
    response->set_state(static_cast<ctl::VmRunState::RunState>(VmState()));
    return Status::OK;
}

Status EngineService::repaint(Context* context, const Empty* request, Empty*)
{
    return Begin(context, "repaint", *request);
}

// --- snapshots ----------------------------------------------------------------

Status EngineService::FindSnapshot(const std::string& name, ctl::SnapshotParam* found)
{
    // Takes the mutex itself and copies the entry out, so the caller can use it unlocked. When the
    // name is unknown, found stays untouched.
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = snapshots.find(name);
    if (it == snapshots.end()) {
        return NoSnapshot(name);
    }
    *found = it->second;
    return Status::OK;
}

// Shared by the getters that differ only in the name they are recorded and faulted under. Each of
// them answers with the whole entry, whichever field the caller is after.
Status EngineService::AnswerSnapshot(Context* context, const char* method,
                                     const ctl::SnapshotParam& request,
                                     ctl::SnapshotParam* response)
{
    const Status status = Begin(context, method, request);
    return status.ok() ? FindSnapshot(request.filename(), response) : status;
}

Status EngineService::GetSnapshotParam(Context* context, const ctl::SnapshotParam* request,
                                       ctl::SnapshotParam* response)
{
    return AnswerSnapshot(context, "GetSnapshotParam", *request, response);
}

Status EngineService::DelSnapshot(Context* context, const ctl::SnapshotParam* request, Empty*)
{
    return Locked(context, "DelSnapshot", *request, [&] {
        // erase returns how many entries it removed, so one lookup both deletes and tells whether
        // the name was known.
        if (snapshots.erase(request->filename()) == 0) {
            return NoSnapshot(request->filename());
        }
        return Status::OK;
    });
}

Status EngineService::TakeSnapshot(Context* context, const ctl::SnapshotParam* request,
                                   ctl::SnapshotParam* response)
{
    Status status = Begin(context, "TakeSnapshot", *request);
    if (!status.ok()) {
        return status;
    }
    // Refused after Begin, so the attempt is in the record although nothing is stored.
    if (request->filename().empty()) {
        return Status(StatusCode::INVALID_ARGUMENT, "a snapshot needs a name");
    }
    const int width = settings.lcdWidth;
    const int height = settings.lcdHeight;
    // The size is that of one uncompressed screen at 4 bytes per pixel: 1080 x 1920 gives 8294400.
    // The cast comes first so that the product is worked out in 64 bits.
    AddSnapshot(request->filename(), static_cast<quint64>(width) * height * 4);
    // Read back from the store, so the answer has the time, size and path that AddSnapshot filled
    // in.
    FindSnapshot(request->filename(), response);
    response->set_retvalue(0);
    return Status::OK;
}

Status EngineService::SetSnapshotAsParent(Context* context, const ctl::SnapshotParam* request,
                                          Empty*)
{
    return Locked(context, "SetSnapshotAsParent", *request, [&] {
        // Checked before the loop: an unknown name would otherwise take the mark from the current
        // parent and give it to none.
        if (snapshots.count(request->filename()) == 0) {
            return NoSnapshot(request->filename());
        }
        for (auto& entry : snapshots) {
            // Setting the mark on one entry and clearing it on the others keeps at most one
            // parent.
            entry.second.set_snapshotisparent(entry.first == request->filename());
        }
        return Status::OK;
    });
}

Status EngineService::GetSnapshotDescription(Context* context, const ctl::SnapshotParam* request,
                                             ctl::SnapshotParam* response)
{
    return AnswerSnapshot(context, "GetSnapshotDescription", *request, response);
}

Status EngineService::EditSnapshot(Context* context, const ctl::SnapshotParam* request, Empty*)
{
    return Locked(context, "EditSnapshot", *request, [&] {
        const auto it = snapshots.find(request->filename());
        if (it == snapshots.end()) {
            return NoSnapshot(request->filename());
        }
        // Only the displayed name changes. The map key and the file name stay, so later calls
        // still use the old file name. Both fields are overwritten, and one left empty in the
        // request clears the stored text.
        it->second.set_logicalname(request->logicalname());
        it->second.set_description(request->description());
        return Status::OK;
    });
}

Status EngineService::LoadSnapshot(Context* context, const ctl::SnapshotParam* request,
                                   ctl::SnapshotParam* response)
{
    Status status = Begin(context, "LoadSnapshot", *request);
    if (!status.ok()) {
        return status;
    }
    // Loading changes nothing in the engine's state: a known name is answered with its entry and a
    // return value of 0, an unknown one with NOT_FOUND.
    status = FindSnapshot(request->filename(), response);
    if (status.ok()) {
        response->set_retvalue(0);
    }
    return status;
}

Status EngineService::GetSnapshotFolderSize(Context* context, const ctl::SnapshotParam* request,
                                            ctl::SnapshotParam* response)
{
    return AnswerSnapshot(context, "GetSnapshotFolderSize", *request, response);
}

Status EngineService::GetSnapshotImagePath(Context* context, const ctl::SnapshotParam* request,
                                           ctl::SnapshotParam* response)
{
    return AnswerSnapshot(context, "GetSnapshotImagePath", *request, response);
}

Status EngineService::SetSaveSnapshotOnExit(Context* context,
                                            const ctl::SaveSnapshotOnExitParam* request, Empty*)
{
    return Locked(context, "SetSaveSnapshotOnExit", *request, [&] { saveOnExit = *request; });
}

// --- screen recording ---------------------------------------------------------

Status EngineService::setRecord(Context* context, const ctl::RecordParam* request, Empty*)
{
    return Locked(context, "setRecord", *request, [&] {
        // Replaces all the parameters, the file names given earlier through setSavePath included.
        recordParam = *request;
        recording = true;
    });
}

Status EngineService::stopRecord(Context* context, const Empty* request, Empty*)
{
    // The parameters stay as they are; only the flag goes down, and stopping when nothing is being
    // recorded is no error.
    return Locked(context, "stopRecord", *request, [&] { recording = false; });
}

Status EngineService::setSavePath(Context* context, const ctl::RecordParam* request, Empty*)
{
    return Locked(context, "setSavePath", *request, [&] {
        // Takes over the two file names only, so the other parameters from setRecord are kept and
        // a running recording is not ended.
        recordParam.set_filename(request->filename());
        recordParam.set_endfilename(request->endfilename());
    });
}

// --- virtual scene camera -----------------------------------------------------

Status EngineService::setInitialPoster(Context* context, const ctl::VirtualSceneInfo* request,
                                       Empty*)
{
    return Locked(context, "setInitialPoster", *request, [&] {
        // Copies the two names field by field, because assigning the whole request would overwrite
        // the scale that setPosterScale stored.
        poster.set_postername(request->postername());
        poster.set_filename(request->filename());
    });
}

Status EngineService::loadPoster(Context* context, const ctl::VirtualSceneInfo* request,
                                 BoolValue* response)
{
    return Locked(context, "loadPoster", *request, [&] {
        poster.set_postername(request->postername());
        poster.set_filename(request->filename());
        // True for any file name that is not empty. The file is not opened, so this says nothing
        // about whether it exists.
        response->set_value(!request->filename().empty());
    });
}

Status EngineService::setPosterScale(Context* context, const ctl::VirtualSceneInfo* request, Empty*)
{
    return Locked(context, "setPosterScale", *request, [&] { poster.set_scale(request->scale()); });
}

Status EngineService::setAnimationState(Context* context, const ctl::VirtualSceneInfo* request,
                                        Empty*)
{
    return Locked(context, "setAnimationState", *request, [&] { animation = request->state(); });
}

Status EngineService::getAnimationState(Context* context, const Empty* request, BoolValue* response)
{
    return Locked(context, "getAnimationState", *request, [&] { response->set_value(animation); });
}

Status EngineService::enableWASDInputHandler(Context* context, const Empty* request, Empty*)
{
    // Sets the flag outright, so enabling twice needs only one disable.
    return Locked(context, "enableWASDInputHandler", *request, [&] { wasd = true; });
}

Status EngineService::disableWASDInputHandler(Context* context, const Empty* request, Empty*)
{
    return Locked(context, "disableWASDInputHandler", *request, [&] { wasd = false; });
}

Status EngineService::mouseMove(Context* context, const ctl::Point* request, Empty*)
{
    return Begin(context, "mouseMove", *request);
}

Status EngineService::keyDown(Context* context, const ctl::VirtualSceneKey* request, Empty*)
{
    return Begin(context, "keyDown", *request);
}

Status EngineService::keyUp(Context* context, const ctl::VirtualSceneKey* request, Empty*)
{
    return Begin(context, "keyUp", *request);
}

// The camera's activity: the configured events and then the end of the
// stream, or, by default, the current state and a stream held open as the
// engine's is, until the caller goes or the engine stops.
Status EngineService::streamCameraActiveEvent(Context* context, const Empty* request,
                                              Writer<BoolValue>* writer)
{
    Status status = Begin(context, "streamCameraActiveEvent", *request);
    if (!status.ok()) {
        return status;
    }
    bool scripted;
    QList<bool> events;
    bool active;
    {
        // Script and current state are copied in one go, as the writing and waiting below must not
        // hold the mutex.
        std::lock_guard<std::mutex> lock(mutex);
        scripted = faults.hasCameraEvents;
        events = faults.cameraEvents;
        active = cameraActive;
    }
    if (scripted) {
        for (bool event : events) {
            BoolValue value;
            value.set_value(event);
            // Write returns false once the stream is broken, so the remaining events are not
            // tried.
            if (!writer->Write(value)) {
                break;
            }
        }
        return Status::OK;
    }
    BoolValue value;
    value.set_value(active);
    // Sent before the wait, so a caller learns the current state at once.
    writer->Write(value);
    // Later changes of cameraActive are not sent by this call; it only keeps the stream from
    // ending, which a caller would see as the engine going away.
    Hold(context);
    return Status::OK;
}
