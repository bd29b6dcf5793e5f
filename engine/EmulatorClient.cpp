/*
 * Wraps the engine's gRPC controller in blocking methods that take and fill plain structs. A unary
 * method picks up the current connection, copies its arguments into a protobuf request, runs the
 * stub method under a deadline and copies the reply out only on success. SetChannel must supply a
 * connection first, and it may replace it at any time, since a running call holds its own
 * reference. The two streaming methods set no deadline and block until their stream ends; the
 * camera stream can be cancelled from another thread.
 */
#include "engine/EmulatorClient.h"

#include <QDebug>

#include <grpc/grpc.h>
#include <grpc/support/log.h>
#include <grpcpp/grpcpp.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

#include "gen/emulator-controller.grpc.pb.h"

namespace ctl = android::emulation::control;
using Stub = ctl::EmulatorController::Stub;
using google::protobuf::BoolValue;
using google::protobuf::Empty;

// Channel, stub and permission test are bundled so that swapping one pointer replaces them
// together. Once published the bundle is const, so calling threads share it without a lock.
struct EmulatorClient::Connection {
    std::shared_ptr<grpc::Channel> channel;
    std::unique_ptr<Stub> stub;
    // Asked on the calling thread before a call starts; an empty function permits everything.
    std::function<bool()> mayCall;
};

namespace {
// Clients alive in the process: while there is none, gRPC's lines are dropped.
std::atomic_int g_liveClients{0};

constexpr int kOk = 0;
constexpr int kFailed = -1;
// The number of values read from a sensor or model answer, and the least a caller's vector must
// hold.
constexpr int kVectorValues = 3;

// Passing a stub method fixes both message types: &Stub::getGps gives Empty and GpsState. Send
// relies on this to create a reply its caller never names.
template <typename Request, typename Response>
using UnaryMethod = grpc::Status (Stub::*)(grpc::ClientContext*, const Request&, Response*);

// One blocking call on the connection, with a fresh context and a deadline
// of deadlineMs (nothing else is set on it); UNAVAILABLE without a
// connection. The connection's type is private to the client, hence its
// template parameter.
template <typename ConnectionPtr, typename Request, typename Response>
grpc::Status CallWithin(int deadlineMs, const ConnectionPtr& connection,
                        UnaryMethod<Request, Response> method, const Request& request,
                        Response& reply)
{
    // Replied counts this status as no answer, so a missing or refused connection looks the same
    // as an unreachable engine.
    if (!connection) {
        return grpc::Status(grpc::StatusCode::UNAVAILABLE, "no channel");
    }
    // gRPC allows a context to serve one call only, so it cannot be kept in the connection.
    grpc::ClientContext context;
    // gRPC takes a point in time, not a duration, so the deadline is worked out anew for each
    // call.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(deadlineMs));
    // The raw pointer is needed because unique_ptr has no ->* operator.
    return (connection->stub.get()->*method)(&context, request, &reply);
}

// The same with the call deadline; false on any failure.
template <typename ConnectionPtr, typename Request, typename Response>
bool Call(const ConnectionPtr& connection, UnaryMethod<Request, Response> method,
          const Request& request, Response& reply)
{
    return CallWithin(EmulatorClient::kCallDeadlineMs, connection, method, request, reply).ok();
}

// The engine replied, whatever it said: the call neither failed to reach it
// nor ran out of time.
bool Replied(const grpc::Status& status)
{
    // An error status outside these three, such as UNIMPLEMENTED, still counts as a reply. A
    // caller can therefore see a failed call with answered set to true.
    switch (status.error_code()) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::UNAVAILABLE:
    case grpc::StatusCode::CANCELLED:
        return false;
    default:
        return true;
    }
}

// A call whose answer, if any, decides nothing beyond its status.
template <typename ConnectionPtr, typename Request, typename Response>
int Send(const ConnectionPtr& connection, UnaryMethod<Request, Response> method,
         const Request& request)
{
    // The stub must have a message to write into, even though its content is dropped.
    Response reply;
    return Call(connection, method, request, reply) ? kOk : kFailed;
}

// Truncation towards zero; a value beyond int (or NaN) from the engine must
// not make the conversion undefined.
int TruncateToInt(float value)
{
    // NaN compares false with both limits below and would reach the cast, so it is tested first.
    if (std::isnan(value)) {
        return 0;
    }
    // The largest int, 2147483647, becomes 2147483648.0f as a float. With >= that value is caught
    // too; the next smaller float, 2147483520, fits and is converted.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    // The smallest int is a power of two and exact as a float, so this limit is not rounded.
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    // In range the fraction is cut off: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int>(value);
}

// SensorValue and PhysicalModelValue answers read alike.
template <typename Answer>
void CopySensorAnswer(const Answer& answer, SensorValueClient& sensor)
{
    sensor.target = answer.target();
    sensor.status = answer.status();
    // Keeps the engine's own count, which can differ from the three values copied below. With 2
    // values the third becomes 0; with 5 the count says 5 but only the first three are stored.
    sensor.dataSize = answer.value().data_size();
    for (int i = 0; i < kVectorValues; ++i) {
        // Reading a repeated field past its end is not allowed, hence the test against the count.
        sensor.data[i] = i < sensor.dataSize ? answer.value().data(i) : 0.0f;
    }
}

// Shared by GetLogcat and StreamLogcat, so both state the wanted range and form alike. Entries and
// text already in log are not sent.
void FillLogRequest(const LogMessageClient& log, ctl::LogMessage& request)
{
    request.set_start(log.start);
    request.set_next(log.next);
    request.set_sort(static_cast<ctl::LogMessage::LogType>(log.sort));
}

// Adds behind the entries log already has and never clears them, so a struct used for several
// calls collects them all.
void AppendEntries(const ctl::LogMessage& answer, LogMessageClient& log)
{
    for (const ctl::LogcatEntry& entry : answer.entries()) {
        LogcatEntryClient copy;
        copy.timestamp = entry.timestamp();
        copy.pid = entry.pid();
        copy.tid = entry.tid();
        copy.level = entry.level();
        copy.tag = entry.tag();
        copy.msg = entry.msg();
        // The copy is made afresh for each entry, so moving it out is harmless and spares copying
        // its strings.
        log.entries.push_back(std::move(copy));
    }
}

// The file name alone tells the engine which snapshot is meant; EditSnapshot adds the fields it
// changes.
ctl::SnapshotParam SnapshotRequest(const SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam request;
    request.set_filename(snapshot.fileName);
    return request;
}
}  // namespace

EmulatorClient* EmulatorClient::GetInstance()
{
    static EmulatorClient instance;
    return &instance;
}

// gRPC shuts its runtime down when its last object goes: a client keeps it
// up while it lives, also when its channel is dropped. What gRPC itself has
// to say goes to the device log meanwhile, not to the user's standard error;
// the lines of its shutdown at exit, when no client is left (its pollers
// complain of their stopped timers), are dropped.
EmulatorClient::EmulatorClient(QObject* parent) : QObject(parent)
{
    static std::once_flag routed;
    // The log function is one setting for the whole process, so it is installed once however many
    // clients are made, and before grpc_init so that start-up lines pass through it too.
    std::call_once(routed, [] { gpr_set_log_function(&EmulatorClient::LibraryLog); });
    // Counted before the runtime starts, since LibraryLog drops lines while the count is 0.
    ++g_liveClients;
    grpc_init();
}

EmulatorClient::~EmulatorClient()
{
    // Lets go of the channel and stub while this client's grpc_init still keeps the runtime up.
    std::atomic_store(&connection, std::shared_ptr<const Connection>());
    // Lowered before grpc_shutdown, so that with the last client the count is already 0 when the
    // shutdown lines arrive.
    --g_liveClients;
    grpc_shutdown();
}

void EmulatorClient::LibraryLog(gpr_log_func_args* args)
{
    // gRPC may log from its own threads, which is why the count is atomic.
    if (g_liveClients.load() <= 0 || !args) {
        return;
    }
    qWarning().noquote() << QStringLiteral("grpc: %1 (%2:%3)")
                                .arg(QString::fromUtf8(args->message ? args->message : ""),
                                     QString::fromUtf8(args->file ? args->file : ""))
                                .arg(args->line);
}

std::shared_ptr<grpc::Channel> EmulatorClient::CreateChannel(int port)
{
    grpc::ChannelArguments arguments;
    // A larger reply fails its call. The limit has to leave room for a screenshot, which arrives
    // as one message.
    arguments.SetMaxReceiveMessageSize(kMaxReceiveMessageBytes);
    // The first retry waits about the initial backoff and later ones wait longer, up to the
    // maximum. Despite its name, the MIN argument sets the least time a connection attempt gets
    // before it is given up.
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, kReconnectBackoffMs);
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, kMinConnectTimeoutMs);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, kMaxReconnectBackoffMs);
    arguments.SetInt(GRPC_ARG_DNS_MIN_TIME_BETWEEN_RESOLUTIONS_MS, kMinResolutionIntervalMs);
    // The engine is on the loopback address: a proxy from the user's
    // environment must never stand in between.
    arguments.SetInt(GRPC_ARG_ENABLE_HTTP_PROXY, 0);
    // Creating the channel does not connect it; the first call or WaitForConnected does.
    return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port),
                                     grpc::InsecureChannelCredentials(), arguments);
}

// A null channel disconnects the client: later calls fail at once, until another channel is set.
void EmulatorClient::SetChannel(std::shared_ptr<grpc::Channel> channel,
                                std::function<bool()> mayCall)
{
    std::shared_ptr<const Connection> fresh;
    if (channel) {
        auto made = std::make_shared<Connection>();
        // The stub is made before the move on the next line, which leaves channel empty.
        made->stub = ctl::EmulatorController::NewStub(channel);
        made->channel = std::move(channel);
        made->mayCall = std::move(mayCall);
        fresh = std::move(made);
    }
    // The new connection becomes visible only when complete. Calls already running finish on the
    // old one, which goes when the last of them drops its reference.
    std::atomic_store(&connection, std::move(fresh));
}

// Tells only that a channel is set. It neither asks mayCall nor checks that the engine can be
// reached.
bool EmulatorClient::HasChannel() const
{
    return std::atomic_load(&connection) != nullptr;
}

// Blocks the calling thread for up to timeoutMs. Without a connection, or when mayCall refuses, it
// returns false without waiting.
bool EmulatorClient::WaitForConnected(int timeoutMs) const
{
    const std::shared_ptr<const Connection> current = CurrentConnection();
    return current && current->channel->WaitForConnected(std::chrono::system_clock::now() +
                                                         std::chrono::milliseconds(timeoutMs));
}

// The returned pointer keeps channel and stub alive for the whole call, so callers hold it until
// they are done. Permission is checked here only, so a call already started is not ended by a
// later refusal.
std::shared_ptr<const EmulatorClient::Connection> EmulatorClient::CurrentConnection() const
{
    std::shared_ptr<const Connection> current = std::atomic_load(&connection);
    // Refused: the call fails as one without a channel, and reaches nobody.
    if (current && current->mayCall && !current->mayCall()) {
        return nullptr;
    }
    return current;
}

// The result is 0 or -1 for the call itself; the engine's status comes back in qemuStatus, which
// stays as it was on failure.
int EmulatorClient::SendEmulatorState(const ctl::EmulatorState& state, int& qemuStatus)
{
    ctl::QemuState reply;
    if (!Call(CurrentConnection(), &Stub::sendEmulatorState, state, reply)) {
        return kFailed;
    }
    qemuStatus = reply.qemustatus();
    return kOk;
}

// Takes its own deadline, and answered separates two kinds of failure. If the deadline passes, the
// result is -1 with answered false; if the engine returns an error of its own, it is -1 with
// answered true. A null answered is skipped.
int EmulatorClient::ShutDownQemu(int deadlineMs, bool* answered)
{
    Empty reply;
    const grpc::Status status =
        CallWithin(deadlineMs, CurrentConnection(), &Stub::shutDownQemu, Empty(), reply);
    if (answered) {
        *answered = Replied(status);
    }
    return status.ok() ? kOk : kFailed;
}

// As with the other commands built on Send, 0 means that the call ended with an OK status; any
// content of the reply is not looked at.
int EmulatorClient::EmulatorRotateLeft()
{
    return Send(CurrentConnection(), &Stub::EmulatorRotateLeft, Empty());
}

int EmulatorClient::EmulatorRotateRight()
{
    return Send(CurrentConnection(), &Stub::EmulatorRotateRight, Empty());
}

int EmulatorClient::EmulatorRefreshSubWind()
{
    return Send(CurrentConnection(), &Stub::EmulatorRefreshSubWind, Empty());
}

int EmulatorClient::Repaint()
{
    return Send(CurrentConnection(), &Stub::repaint, Empty());
}

int EmulatorClient::StopRecord()
{
    return Send(CurrentConnection(), &Stub::stopRecord, Empty());
}

int EmulatorClient::EnableWASDInputHandler()
{
    return Send(CurrentConnection(), &Stub::enableWASDInputHandler, Empty());
}

int EmulatorClient::DisableWASDInputHandler()
{
    return Send(CurrentConnection(), &Stub::disableWASDInputHandler, Empty());
}

int EmulatorClient::GetVmState(int& state)
{
    return GetVmState(state, kCallDeadlineMs);
}

// On failure state keeps its old value, so the result must be checked before state is used. The
// answered flag works as in ShutDownQemu.
int EmulatorClient::GetVmState(int& state, int deadlineMs, bool* answered)
{
    ctl::VmRunState reply;
    const grpc::Status status =
        CallWithin(deadlineMs, CurrentConnection(), &Stub::getVmState, Empty(), reply);
    if (answered) {
        *answered = Replied(status);
    }
    if (!status.ok()) {
        return kFailed;
    }
    state = reply.state();
    return kOk;
}

int EmulatorClient::SetVmState(const int& state)
{
    ctl::VmRunState request;
    // The number is cast without a range check, so choosing a valid run state is up to the caller.
    request.set_state(static_cast<ctl::VmRunState::RunState>(state));
    return Send(CurrentConnection(), &Stub::setVmState, request);
}

int EmulatorClient::SendMouse(int x, int y, int buttons)
{
    ctl::MouseEvent request;
    request.set_x(x);
    request.set_y(y);
    request.set_buttons(buttons);
    // Every mouse event goes to device 0; callers have no say in it.
    request.set_device(0);
    return Send(CurrentConnection(), &Stub::sendMouse, request);
}

// Key code, key name and text are all sent as they stand in event, along with the code type; no
// combination is checked here.
int EmulatorClient::SendKey(const KeyboardEventClient& event)
{
    ctl::KeyboardEvent request;
    request.set_codetype(static_cast<ctl::KeyboardEvent::KeyCodeType>(event.codeType));
    request.set_eventtype(static_cast<ctl::KeyboardEvent::KeyEventType>(event.eventType));
    request.set_keycode(event.keyCode);
    request.set_key(event.key);
    request.set_text(event.text);
    return Send(CurrentConnection(), &Stub::sendKey, request);
}

// Mirrors GetGps field by field, so a field added to one belongs in the other as well.
int EmulatorClient::SetGps(const GpsStateClient& gps)
{
    ctl::GpsState request;
    request.set_passiveupdate(gps.passiveUpdate);
    request.set_latitude(gps.latitude);
    request.set_longitude(gps.longitude);
    request.set_speed(gps.speed);
    request.set_bearing(gps.bearing);
    request.set_altitude(gps.altitude);
    request.set_satellites(gps.satellites);
    request.set_accuracy(gps.accuracy);
    return Send(CurrentConnection(), &Stub::setGps, request);
}

int EmulatorClient::GetGps(GpsStateClient& gps)
{
    ctl::GpsState reply;
    if (!Call(CurrentConnection(), &Stub::getGps, Empty(), reply)) {
        return kFailed;
    }
    // Copied only after the call has succeeded, so a failed read leaves the caller's position
    // whole.
    gps.passiveUpdate = reply.passiveupdate();
    gps.latitude = reply.latitude();
    gps.longitude = reply.longitude();
    gps.speed = reply.speed();
    gps.bearing = reply.bearing();
    gps.altitude = reply.altitude();
    gps.satellites = reply.satellites();
    gps.accuracy = reply.accuracy();
    return kOk;
}

int EmulatorClient::SetBattery(const BatteryStateClient& battery)
{
    // The guest always has a battery in good health; the panel sets only the
    // charger, the level and the status.
    ctl::BatteryState request;
    request.set_hasbattery(true);
    request.set_ispresent(true);
    // The plain numbers must match the protobuf enums. BatteryModule's request to charge at level
    // 50 arrives as charger 1, level 50 and status 1.
    request.set_charger(static_cast<ctl::BatteryState::BatteryCharger>(battery.charger));
    request.set_chargelevel(battery.chargeLevel);
    request.set_health(ctl::BatteryState::GOOD);
    request.set_status(static_cast<ctl::BatteryState::BatteryStatus>(battery.status));
    return Send(CurrentConnection(), &Stub::setBattery, request);
}

// Also fills the presence and health fields, which SetBattery does not take from its argument.
int EmulatorClient::GetBattery(BatteryStateClient& battery)
{
    ctl::BatteryState reply;
    if (!Call(CurrentConnection(), &Stub::getBattery, Empty(), reply)) {
        return kFailed;
    }
    battery.hasBattery = reply.hasbattery();
    battery.isPresent = reply.ispresent();
    battery.charger = reply.charger();
    battery.chargeLevel = reply.chargelevel();
    battery.health = reply.health();
    battery.status = reply.status();
    return kOk;
}

// Type and strength travel together, so a caller that changes one must also fill in the other.
int EmulatorClient::SetNetwork(const NetworkStateClient& network)
{
    ctl::NetworkState request;
    request.set_type(static_cast<ctl::NetworkState::NetworkType>(network.type));
    request.set_strength(static_cast<ctl::NetworkState::NetworkStrength>(network.strength));
    return Send(CurrentConnection(), &Stub::setNetwork, request);
}

int EmulatorClient::GetNetwork(NetworkStateClient& network)
{
    ctl::NetworkState reply;
    if (!Call(CurrentConnection(), &Stub::getNetwork, Empty(), reply)) {
        return kFailed;
    }
    network.type = reply.type();
    network.strength = reply.strength();
    return kOk;
}

int EmulatorClient::SetSensor(const SensorValueClient& sensor, const std::vector<float>& values)
{
    // Too short a vector is refused before anything is sent, which keeps the index below in
    // bounds. Values beyond the third are ignored.
    if (values.size() < kVectorValues) {
        return kFailed;
    }
    ctl::SensorValue request;
    request.set_target(static_cast<ctl::SensorValue::SensorType>(sensor.target));
    request.set_status(ctl::SensorValue::OK);
    for (int i = 0; i < kVectorValues; ++i) {
        request.mutable_value()->add_data(values[i]);
    }
    return Send(CurrentConnection(), &Stub::setSensor, request);
}

// Sends the values held in the struct and leaves the status unset, where the overload with a
// vector sends OK.
int EmulatorClient::SetSensor(const SensorValueClient& sensor)
{
    ctl::SensorValue request;
    request.set_target(static_cast<ctl::SensorValue::SensorType>(sensor.target));
    for (float value : sensor.data) {
        request.mutable_value()->add_data(value);
    }
    return Send(CurrentConnection(), &Stub::setSensor, request);
}

int EmulatorClient::GetSensor(SensorValueClient& sensor)
{
    ctl::SensorValue request;
    request.set_target(static_cast<ctl::SensorValue::SensorType>(sensor.target));
    ctl::SensorValue reply;
    if (!Call(CurrentConnection(), &Stub::getSensor, request, reply)) {
        return kFailed;
    }
    // The struct's target served as the question and is now overwritten with the target the engine
    // names.
    CopySensorAnswer(reply, sensor);
    return kOk;
}

// Takes whole numbers and sends them as floats. Unlike the vector form of SetSensor, it passes on
// the status from the struct.
int EmulatorClient::SetPhysicalModel(const PhysicalModelValueClient& model,
                                     const std::vector<int>& values)
{
    if (values.size() < kVectorValues) {
        return kFailed;
    }
    ctl::PhysicalModelValue request;
    request.set_status(static_cast<ctl::PhysicalModelValue::State>(model.status));
    request.set_target(static_cast<ctl::PhysicalModelValue::PhysicalType>(model.target));
    for (int i = 0; i < kVectorValues; ++i) {
        request.mutable_value()->add_data(static_cast<float>(values[i]));
    }
    return Send(CurrentConnection(), &Stub::setPhysicalModel, request);
}

// Sends the struct's float values unchanged and, unlike the overload above, no status.
int EmulatorClient::SetPhysicalModel(const SensorValueClient& model)
{
    ctl::PhysicalModelValue request;
    request.set_target(static_cast<ctl::PhysicalModelValue::PhysicalType>(model.target));
    for (float value : model.data) {
        request.mutable_value()->add_data(value);
    }
    return Send(CurrentConnection(), &Stub::setPhysicalModel, request);
}

int EmulatorClient::GetPhysicalModel(PhysicalModelValueClient& model, std::vector<int>& values)
{
    ctl::PhysicalModelValue request;
    request.set_target(static_cast<ctl::PhysicalModelValue::PhysicalType>(model.target));
    ctl::PhysicalModelValue reply;
    if (!Call(CurrentConnection(), &Stub::getPhysicalModel, request, reply)) {
        return kFailed;
    }
    const int count = reply.value().data_size();
    for (int i = 0; i < kVectorValues; ++i) {
        values.push_back(i < count ? TruncateToInt(reply.value().data(i)) : 0);
    }
    return kOk;
}

// Keeps the fractions that the integer overload cuts off, and also returns the status and the
// engine's value count.
int EmulatorClient::GetPhysicalModel(SensorValueClient& model)
{
    ctl::PhysicalModelValue request;
    request.set_target(static_cast<ctl::PhysicalModelValue::PhysicalType>(model.target));
    ctl::PhysicalModelValue reply;
    if (!Call(CurrentConnection(), &Stub::getPhysicalModel, request, reply)) {
        return kFailed;
    }
    CopySensorAnswer(reply, model);
    return kOk;
}

// Only the image format is requested, not a size. The bytes are handed on undecoded;
// BugReportModule reads them as PNG.
int EmulatorClient::GetScreenShot(const ImageFormatClient& format, ImageClient& image)
{
    ctl::ImageFormat request;
    request.set_format(static_cast<ctl::ImageFormat::ImgFormat>(format.format));
    ctl::Image reply;
    if (!Call(CurrentConnection(), &Stub::getScreenshot, request, reply)) {
        return kFailed;
    }
    // The size is read from the nested format, where the engine reports it.
    image.width = reply.format().width();
    image.height = reply.format().height();
    image.image = reply.image();
    image.seq = reply.seq();
    return kOk;
}

int EmulatorClient::GetLogcat(LogMessageClient& log)
{
    ctl::LogMessage request;
    FillLogRequest(log, request);
    ctl::LogMessage reply;
    if (!Call(CurrentConnection(), &Stub::getLogcat, request, reply)) {
        return kFailed;
    }
    // The form asked for decides where the answer goes: parsed entries are added to those already
    // there, while plain text replaces the earlier contents.
    if (log.sort == ctl::LogMessage::Parsed) {
        AppendEntries(reply, log);
    } else {
        log.contents = reply.contents();
    }
    // The positions are written back into the same struct, so the next call with it sends the ones
    // the engine has just reported.
    log.start = reply.start();
    log.next = reply.next();
    return kOk;
}

// Two results must be told apart: the return value says whether the call went through, and
// response carries the engine's own answer, written only when it did.
int EmulatorClient::SendPhone(const std::string& number, int operation, int& response)
{
    ctl::PhoneCall request;
    request.set_number(number);
    request.set_operation(static_cast<ctl::PhoneCall::Operation>(operation));
    ctl::PhoneResponse reply;
    if (!Call(CurrentConnection(), &Stub::sendPhone, request, reply)) {
        return kFailed;
    }
    response = reply.response();
    return kOk;
}

// The engine answers a message with the same reply type as a phone call, so response is read as in
// SendPhone.
int EmulatorClient::SendSms(const std::string& srcAddress, const std::string& text, int& response)
{
    ctl::SmsMessage request;
    request.set_srcaddress(srcAddress);
    request.set_text(text);
    ctl::PhoneResponse reply;
    if (!Call(CurrentConnection(), &Stub::sendSms, request, reply)) {
        return kFailed;
    }
    response = reply.response();
    return kOk;
}

int EmulatorClient::SetRecord(const RecordParamClient& record)
{
    ctl::RecordParam request;
    request.set_filename(record.fileName);
    request.set_width(record.width);
    request.set_height(record.height);
    return Send(CurrentConnection(), &Stub::setRecord, request);
}

// Uses the same message as SetRecord but fills only the two file names; width and height stay at
// their defaults.
int EmulatorClient::SetSavePath(const RecordParamClient& record)
{
    ctl::RecordParam request;
    request.set_filename(record.fileName);
    request.set_endfilename(record.endFileName);
    return Send(CurrentConnection(), &Stub::setSavePath, request);
}

// The strings are taken by value and moved into the request, so a caller that passes temporaries
// pays for no further copy.
int EmulatorClient::SetInitialPoster(std::string posterName, std::string filename)
{
    ctl::VirtualSceneInfo request;
    request.set_postername(std::move(posterName));
    request.set_filename(std::move(filename));
    return Send(CurrentConnection(), &Stub::setInitialPoster, request);
}

int EmulatorClient::LoadPoster(std::string posterName, std::string filename)
{
    ctl::VirtualSceneInfo request;
    request.set_postername(std::move(posterName));
    request.set_filename(std::move(filename));
    return Send(CurrentConnection(), &Stub::loadPoster, request);
}

// The poster and animation calls share one message type, and each sets only the fields it needs.
int EmulatorClient::SetPosterScale(std::string posterName, float scale)
{
    ctl::VirtualSceneInfo request;
    request.set_postername(std::move(posterName));
    request.set_scale(scale);
    return Send(CurrentConnection(), &Stub::setPosterScale, request);
}

int EmulatorClient::SetAnimationState(bool state)
{
    ctl::VirtualSceneInfo request;
    request.set_state(state);
    return Send(CurrentConnection(), &Stub::setAnimationState, request);
}

// The state comes back wrapped in a message and is written only on success, so a false in state is
// no sign of failure.
int EmulatorClient::GetAnimationState(bool& state)
{
    BoolValue reply;
    if (!Call(CurrentConnection(), &Stub::getAnimationState, Empty(), reply)) {
        return kFailed;
    }
    state = reply.value();
    return kOk;
}

int EmulatorClient::MouseMove(int x, int y)
{
    ctl::Point request;
    request.set_x(x);
    request.set_y(y);
    return Send(CurrentConnection(), &Stub::mouseMove, request);
}

// The key is the number of a scene key, as in CameraModule::SceneKey: D arrives here as 3.
int EmulatorClient::KeyDown(int key)
{
    ctl::VirtualSceneKey request;
    request.set_key(static_cast<ctl::VirtualSceneKey::Key>(key));
    return Send(CurrentConnection(), &Stub::keyDown, request);
}

int EmulatorClient::KeyUp(int key)
{
    ctl::VirtualSceneKey request;
    request.set_key(static_cast<ctl::VirtualSceneKey::Key>(key));
    return Send(CurrentConnection(), &Stub::keyUp, request);
}

// Fills in the descriptive fields of the snapshot named by fileName. The image path and retValue
// are left alone; other calls supply them.
int EmulatorClient::GetSnapshotParam(SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam reply;
    if (!Call(CurrentConnection(), &Stub::GetSnapshotParam, SnapshotRequest(snapshot), reply)) {
        return kFailed;
    }
    snapshot.creationTime = reply.creationtime();
    snapshot.logicalName = reply.logicalname();
    snapshot.snapshotIsValid = reply.snapshotisvalid();
    snapshot.displayWidget = reply.displaywidget();
    snapshot.snapshotIsParent = reply.snapshotisparent();
    snapshot.description = reply.description();
    snapshot.folderSize = reply.foldersize();
    return kOk;
}

int EmulatorClient::DelSnapshot(const SnapshotParamClient& snapshot)
{
    return Send(CurrentConnection(), &Stub::DelSnapshot, SnapshotRequest(snapshot));
}

// A result of 0 only means that the engine answered; how the snapshot went is in retValue, so
// callers check both. A result of -1 can also mean that the call deadline passed, which does not
// tell whether the engine carried on.
int EmulatorClient::TakeSnapshot(SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam reply;
    if (!Call(CurrentConnection(), &Stub::TakeSnapshot, SnapshotRequest(snapshot), reply)) {
        return kFailed;
    }
    snapshot.retValue = reply.retvalue();
    return kOk;
}

int EmulatorClient::SetSnapshotAsParent(const SnapshotParamClient& snapshot)
{
    return Send(CurrentConnection(), &Stub::SetSnapshotAsParent, SnapshotRequest(snapshot));
}

int EmulatorClient::GetSnapshotDescription(SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam reply;
    if (!Call(CurrentConnection(), &Stub::GetSnapshotDescription, SnapshotRequest(snapshot),
              reply)) {
        return kFailed;
    }
    snapshot.description = reply.description();
    return kOk;
}

// Name and description are both sent each time, so a caller that edits one fills in the other as
// well.
int EmulatorClient::EditSnapshot(const SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam request = SnapshotRequest(snapshot);
    request.set_logicalname(snapshot.logicalName);
    request.set_description(snapshot.description);
    return Send(CurrentConnection(), &Stub::EditSnapshot, request);
}

// Reports in two places like TakeSnapshot: the return value for the call, retValue for the loading
// itself.
int EmulatorClient::LoadSnapshot(SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam reply;
    if (!Call(CurrentConnection(), &Stub::LoadSnapshot, SnapshotRequest(snapshot), reply)) {
        return kFailed;
    }
    snapshot.retValue = reply.retvalue();
    return kOk;
}

// Refreshes the folder size alone, leaving the other fields that GetSnapshotParam would overwrite.
int EmulatorClient::GetSnapshotFolderSize(SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam reply;
    if (!Call(CurrentConnection(), &Stub::GetSnapshotFolderSize, SnapshotRequest(snapshot),
              reply)) {
        return kFailed;
    }
    snapshot.folderSize = reply.foldersize();
    return kOk;
}

int EmulatorClient::GetSnapshotImagePath(SnapshotParamClient& snapshot)
{
    ctl::SnapshotParam reply;
    if (!Call(CurrentConnection(), &Stub::GetSnapshotImagePath, SnapshotRequest(snapshot), reply)) {
        return kFailed;
    }
    snapshot.imagePath = reply.imagepath();
    return kOk;
}

int EmulatorClient::SetSaveSnapshotOnExit(const SaveSnapshotOnExitClient& param)
{
    ctl::SaveSnapshotOnExitParam request;
    request.set_savecmd(param.saveCmd);
    request.set_metricsreport(param.metricsReport);
    return Send(CurrentConnection(), &Stub::SetSaveSnapshotOnExit, request);
}

// Occupies the calling thread until the stream ends and emits the signal from that thread, so
// receivers living elsewhere get it queued.
void EmulatorClient::StreamCameraActiveEvent()
{
    const auto current = CurrentConnection();
    if (!current) {
        return;
    }
    grpc::ClientContext context;
    {
        std::lock_guard<std::mutex> lock(cameraStreamMutex);
        // The context lives on this stack frame. Publishing its address lets another thread cancel
        // the stream, and it must be withdrawn before the frame goes.
        cameraStreamContext = &context;
    }
    Empty request;
    std::unique_ptr<grpc::ClientReader<BoolValue>> reader =
        current->stub->streamCameraActiveEvent(&context, request);
    BoolValue event;
    // Read blocks for the next event and returns false once the stream has ended, been cancelled
    // or broken off.
    while (reader->Read(&event)) {
        emit CameraActiveEvent(event.value());
    }
    // Completes the call after the last Read; its status is dropped, since the method reports no
    // result.
    reader->Finish();
    // Declared after context, the lock is released before context is destroyed. A cancel from
    // another thread thus finds either a live context or null.
    std::lock_guard<std::mutex> lock(cameraStreamMutex);
    cameraStreamContext = nullptr;
}

void EmulatorClient::CancelCameraActiveStream()
{
    // A cancel that comes before the call has started ends the call as it starts.
    std::lock_guard<std::mutex> lock(cameraStreamMutex);
    // With no stream registered the request has no effect and is not remembered, which is why
    // CameraModule::Stop repeats it.
    if (cameraStreamContext) {
        cameraStreamContext->TryCancel();
    }
}

// Blocks until the stream ends and gives no notice of single messages; the entries simply gather
// in log, which no other thread may touch meanwhile. Unlike GetLogcat, it does not write start and
// next back.
int EmulatorClient::StreamLogcat(LogMessageClient& log)
{
    const auto current = CurrentConnection();
    if (!current) {
        return kFailed;
    }
    grpc::ClientContext context;
    ctl::LogMessage request;
    FillLogRequest(log, request);
    std::unique_ptr<grpc::ClientReader<ctl::LogMessage>> reader =
        current->stub->streamLogcat(&context, request);
    ctl::LogMessage message;
    while (reader->Read(&message)) {
        AppendEntries(message, log);
    }
    // Entries read before a broken stream stay in log even though the result is -1.
    return reader->Finish().ok() ? kOk : kFailed;
}
