/*
 * Plays an emulator engine inside the process: a gRPC server on loopback, a boot thread that moves
 * the VM state towards RUNNING, and a frame thread that copies the display to the front end. Start
 * resets the guest state, binds the port and then launches both threads. An accepted shutdown call
 * or RequestEnd wakes WaitForEnd, after which Finish ends the boot, saves, tidies up and stops
 * serving. One mutex and one condition variable carry the stop flags, so a timed wait can be cut
 * short. The service object holds what clients see; both threads use it while calls are being
 * answered.
 */
#include "tools/engine/StandinEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grpcpp/grpcpp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

#include "platform/FrameMapping.h"
#include "tools/engine/EngineRecord.h"
#include "tools/engine/EngineService.h"
#include "tools/engine/ScreenPainter.h"
#include "tools/standin/GuestState.h"

namespace ctl = android::emulation::control;

StandinEngine::StandinEngine(const EngineSettings& settings, const EngineFaults& faults,
                             EngineRecord* record)
    : settings(settings),
      faults(faults),
      record(record),
      service(std::make_unique<EngineService>(settings, faults, record)),
      frameBlock(
          std::make_unique<FrameMapping>(QLatin1String(kFrameMappingPrefix) + settings.ovmName))
{
    // Runs before shutDownQemu is answered: from the answer on, getVmState
    // says the engine is saving.
    service->SetShutdownHandler([this] {
        // Without a snapshot to write, the state goes straight to SHUTDOWN in Finish.
        if (!this->settings.noSnapshot) {
            service->SetVmState(ctl::VmRunState::SAVE_VM);
        }
        RequestEnd(End::ShutdownRequested);
    });
}

StandinEngine::~StandinEngine()
{
    // Harmless after Finish: the server is gone and the threads are joined by then, so only the
    // flags are set again.
    StopServing();
    if (keptListener >= 0) {
        close(keptListener);
    }
}

EngineControl& StandinEngine::Service()
{
    return *service;
}

// On failure no thread has been started and no server is left, so the object can simply be
// destroyed.
bool StandinEngine::Start(int listenPort, QString* error)
{
    const QString snapshot = settings.deviceDir + QLatin1Char('/') + QLatin1String(kSnapshotFile);
    if (QFileInfo::exists(snapshot)) {
        service->AddSnapshot("default_boot", static_cast<quint64>(QFileInfo(snapshot).size()));
    }
    // A fresh engine means a guest that has not booted yet, whatever an
    // earlier run left in the shared state.
    service->SetScreenOn(false);
    // Both resets come before the server starts, so no client can read the earlier run's values.
    service->SetGuestBooted(false);

    grpc::ServerBuilder builder;
    int selected = 0;
    builder.AddListeningPort("127.0.0.1:" + std::to_string(listenPort),
                             grpc::InsecureServerCredentials(), &selected);
    // Two engines must not share a port silently.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    // The builder takes a plain pointer, so the service must outlive the server; StopServing
    // resets the server first.
    builder.RegisterService(service.get());
    server = builder.BuildAndStart();
    // selected stays 0 when the port could not be bound. With listenPort 0 it receives the port
    // the system chose, which Port then reports.
    if (!server || selected == 0) {
        server.reset();
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(listenPort);
        return false;
    }
    // Must be set before FindListener, which compares sockets against it.
    port = selected;
    if (faults.keepListener) {
        const int listener = FindListener();
        // A duplicate refers to the same listening socket, so it outlasts the server's own
        // descriptor until the destructor closes it. CLOEXEC keeps it out of programs started from
        // here.
        keptListener = listener >= 0 ? fcntl(listener, F_DUPFD_CLOEXEC, 0) : -1;
    }
    if (!settings.runFilePath.isEmpty()) {
        Standin::GuestState::WriteNote(settings.runFilePath, settings.stateDir);
    }
    if (record) {
        record->Write(QStringLiteral("listening"), {{QStringLiteral("port"), port}});
    }
    // The threads come last because they use the service at once, and a failed start must leave
    // none to join.
    bootThread = std::thread([this] { Boot(); });
    frameThread = std::thread([this] { FeedFrames(); });
    return true;
}

// Goes through the process's open descriptors, since gRPC reports the port but not the socket
// behind it.
int StandinEngine::FindListener() const
{
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files)) {
        const int fd = name.toInt();
        // gRPC listens on 127.0.0.1 through a socket of IPv6 where it can.
        sockaddr_storage address{};
        // getsockname overwrites the length, so it is set afresh for each descriptor.
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t size = sizeof listening;
        // Files, pipes and descriptors closed since the listing fail the first call. Accepted
        // connections share the local port but are not listening, so the second test drops them.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) {
            continue;
        }
        const in_port_t bound = address.ss_family == AF_INET
                                    ? reinterpret_cast<const sockaddr_in&>(address).sin_port
                                : address.ss_family == AF_INET6
                                    ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                    : 0;
        // The address holds the port in network byte order: 8554 is stored as bytes 21 6A, which a
        // little-endian machine reads as 27169 until ntohs turns it back.
        if (bound != 0 && ntohs(bound) == port) {
            return fd;
        }
    }
    return -1;
}

// The painter and the frame live on this thread's stack, so they need no lock. The round is
// counted after its work, so a risen count means a completed look.
void StandinEngine::FeedFrames()
{
    ScreenPainter painter;
    Frame frame;
    while (Wait(kFrameFeedIntervalMs, Until::Stopping)) {
        FeedFrame(&painter, &frame);
        ++feedRounds;
    }
}

// The picture getScreenshot answers: as RGBA8888 rows from byte 0 into the
// front end's frame buffer when it exists and can hold it, and into the
// screen window of the last window record when there is a display. Rendered
// only when what it shows has changed, delivered only where it is missing:
// an idle engine copies nothing.
void StandinEngine::FeedFrame(ScreenPainter* painter, Frame* frame)
{
    // Mapped once and kept, as a real engine does: a block made anew under the
    // same name is never seen.
    if (!frameBlock->IsMapped()) {
        frameBlock->Open(FrameMapping::Access::ReadWrite);
    }
    const bool mapped = frameBlock->IsMapped();
    const QJsonObject window = painter->IsAvailable() ? service->LastWindowRecord() : QJsonObject();
    const qint64 windowId = window.value(QStringLiteral("windowId")).toVariant().toLongLong();
    // Leaves the frame untouched, so a change made while nobody is looking is still noticed once a
    // buffer or window appears.
    if (!mapped && windowId <= 0) {
        return;
    }
    // Read before the pixels: if the guest changes in between, the stored key is the older one and
    // the next round renders again.
    const Frame::Shows shows{service->Guest().ScreenOn(), service->Rotation()};
    const bool showsChanged = frame->pixels.isEmpty() || !(shows == frame->shows);
    if (showsChanged) {
        frame->shows = shows;
        frame->pixels = service->DisplayPixels(&frame->width, &frame->height);
        // The image does not copy the bytes, so picture and pixels must be replaced together. A
        // row is width times 4 bytes, such as 1440 for a width of 360.
        frame->picture =
            QImage(reinterpret_cast<const uchar*>(frame->pixels.constData()), frame->width,
                   frame->height, frame->width * 4, QImage::Format_RGBA8888);
        ++framesRendered;
    }
    const QByteArray& pixels = frame->pixels;
    if (mapped && pixels.size() <= frameBlock->Size()) {
        // A block just mapped is zeroed: its first row tells whether it holds the picture.
        const size_t firstRow = std::min<size_t>(static_cast<size_t>(frame->width) * 4,
                                                 static_cast<size_t>(pixels.size()));
        if (showsChanged || std::memcmp(frameBlock->Data(), pixels.constData(), firstRow) != 0) {
            std::memcpy(frameBlock->Data(), pixels.constData(), static_cast<size_t>(pixels.size()));
        }
    }
    // Window ids have 32 bits. Unchecked, a record with 4294967296 would be cut down to window 0.
    if (windowId > 0 && windowId <= std::numeric_limits<uint32_t>::max()) {
        const auto id = static_cast<uint32_t>(windowId);
        // The cheap tests come first, so the window itself is examined only when neither the
        // picture nor the record has changed.
        if (showsChanged || window != frame->window || !painter->StillShows(id)) {
            painter->Paint(id, frame->picture);
        }
    }
    frame->window = window;
}

// The condition is tested before sleeping, so a stop that came earlier returns false at once. The
// frame feed passes Stopping and so keeps running while Finish saves; the boot also gives up on a
// requested end.
bool StandinEngine::Wait(int ms, Until until)
{
    std::unique_lock<std::mutex> lock(mutex);
    return !changed.wait_for(lock, std::chrono::milliseconds(ms), [this, until] {
        return stopping || (until == Until::EndRequested && (bootEnded || end != End::TimedOut));
    });
}

void StandinEngine::EndBoot()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        bootEnded = true;
    }
    changed.notify_all();
    // Joined with the mutex released, because Boot needs it to leave Wait. Setting bootEnded
    // rather than stopping leaves the frame feed running.
    if (bootThread.joinable()) {
        bootThread.join();
    }
}

void StandinEngine::Boot()
{
    const bool fromSnapshot =
        !settings.noSnapshot &&
        QFileInfo::exists(settings.deviceDir + QLatin1Char('/') + QLatin1String(kSnapshotFile));
    service->SetVmState(fromSnapshot ? ctl::VmRunState::RESTORE_VM : ctl::VmRunState::UNKNOWN);
    service->AddLogcat(ctl::LogcatEntry::INFO, "init", "OrvaneOS booting");
    // A boot cut off here has written no run file and keeps its first state; with neverRunning
    // that is the state clients see until the end.
    if (faults.neverRunning || !Wait(faults.bootMs, Until::EndRequested)) {
        return;
    }
    // The front end reads the run file as soon as it sees RUNNING.
    WriteRunFile();
    service->SetVmState(ctl::VmRunState::RUNNING);
    if (!Wait(faults.guestBootMs, Until::EndRequested)) {
        return;
    }
    service->SetGuestBooted(true);
    service->AddLogcat(ctl::LogcatEntry::INFO, "ActivityManager", "boot completed");
    if (faults.screenOnAtBoot) {
        service->SetScreenOn(true);
    }
}

void StandinEngine::WriteRunFile()
{
    if (settings.runFilePath.isEmpty()) {
        return;
    }
    QJsonObject fields{{QStringLiteral("path"), settings.runFilePath},
                       {QStringLiteral("serial"), faults.serialPort}};
    QDir().mkpath(QFileInfo(settings.runFilePath).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never meets a
    // half-written run file.
    QSaveFile file(settings.runFilePath);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        // Serial port 5555 gives the line port.serial=5555. A failed write makes commit return
        // false, so its result is not checked here.
        file.write(QStringLiteral("%1=%2\n")
                       .arg(QLatin1String(kSerialKey))
                       .arg(faults.serialPort)
                       .toUtf8());
        written = file.commit();
    }
    // A failure is only recorded; the boot goes on to RUNNING.
    if (!written) {
        fields.insert(QStringLiteral("error"), file.errorString());
    }
    if (record) {
        record->Write(QStringLiteral("runfile"), fields);
    }
}

void StandinEngine::RequestEnd(End reason)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The first reason wins. A signal after a shutdown request leaves ShutdownRequested in
        // place, so the snapshot is still saved, but terminated is set and releases HoldExitWhile.
        if (end == End::TimedOut) {
            end = reason;
        }
        terminated = terminated || reason == End::Terminated;
    }
    changed.notify_all();
}

void StandinEngine::HoldExitWhile(const QString& path)
{
    std::unique_lock<std::mutex> lock(mutex);
    // An empty path does not wait at all. The file is polled, while a termination signal wakes the
    // wait immediately.
    while (!terminated && !path.isEmpty() && QFile::exists(path)) {
        changed.wait_for(lock, std::chrono::milliseconds(kHoldPollMs),
                         [this] { return terminated; });
    }
}

// A timeout needs no separate result, since end still holds TimedOut. A request made before the
// call returns at once.
StandinEngine::End StandinEngine::WaitForEnd(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto requested = [this] { return end != End::TimedOut; };
    if (timeoutMs < 0) {
        changed.wait(lock, requested);
    } else {
        changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), requested);
    }
    return end;
}

// The file's existence is what counts: the next Boot starts in RESTORE_VM and the next Start
// announces its 28 bytes. If writing fails, an earlier snapshot stays as it was.
void StandinEngine::SaveSnapshot()
{
    const QString path = settings.deviceDir + QLatin1Char('/') + QLatin1String(kSnapshotFile);
    QJsonObject fields{{QStringLiteral("path"), path}};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        file.write(QByteArrayLiteral("standin quick-boot snapshot\n"));
        written = file.commit();
    }
    if (!written) {
        fields.insert(QStringLiteral("error"), file.errorString());
    }
    if (record) {
        record->Write(QStringLiteral("snapshot"), fields);
    }
}

void StandinEngine::Finish(bool saveSnapshot)
{
    // A boot still under way would turn the guest back on behind the end.
    EndBoot();
    if (saveSnapshot && !settings.noSnapshot) {
        // getVmState goes on answering while the snapshot is written.
        if (service->VmState() != ctl::VmRunState::SAVE_VM) {
            // The shutdown handler has normally set this already; a caller that ends the run
            // another way and wants the snapshot gets it here.
            service->SetVmState(ctl::VmRunState::SAVE_VM);
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The wait gives up the mutex, so the frame feed and RequestEnd are not held up by a
            // long save. With saveMs 300 and a saveWhile file deleted at 420 ms, the looks at 300,
            // 350 and 400 find it and the save goes on at about 450.
            changed.wait_for(lock, std::chrono::milliseconds(faults.saveMs),
                             [this] { return stopping; });
            // A save that lasts until a test has done what it must do meanwhile.
            while (!stopping && !faults.saveWhile.isEmpty() && QFile::exists(faults.saveWhile)) {
                changed.wait_for(lock, std::chrono::milliseconds(kHoldPollMs),
                                 [this] { return stopping; });
            }
        }
        SaveSnapshot();
    }
    // Set only after the save attempt, so a client that sees SHUTDOWN need not wait for the
    // snapshot.
    service->SetVmState(ctl::VmRunState::SHUTDOWN);
    // A run that ended before RUNNING wrote no run file, and then no removal is recorded.
    if (!settings.runFilePath.isEmpty() && QFile::exists(settings.runFilePath)) {
        const bool removed = QFile::remove(settings.runFilePath);
        if (record) {
            record->Write(QStringLiteral("runfile-removed"),
                          {{QStringLiteral("path"), settings.runFilePath},
                           {QStringLiteral("removed"), removed}});
        }
    }
    if (!settings.runFilePath.isEmpty()) {
        // Removed separately because Start writes the note before the boot has produced a run
        // file.
        QFile::remove(Standin::GuestState::NotePath(settings.runFilePath));
    }
    service->SetScreenOn(false);
    service->SetGuestBooted(false);
    // Last, so clients can still read the final state until here.
    StopServing();
}

void StandinEngine::StopServing()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    service->BeginStopping();
    if (server) {
        // New calls are refused, and those still open after the 500 ms grace are cancelled;
        // without a deadline one long call could hold up the exit.
        server->Shutdown(std::chrono::system_clock::now() +
                         std::chrono::milliseconds(kServerStopGraceMs));
        server->Wait();
        server.reset();
    }
    if (bootThread.joinable()) {
        bootThread.join();
    }
    // Both threads must be joined before the members go: they use the service, and destroying a
    // joinable std::thread terminates the process.
    if (frameThread.joinable()) {
        frameThread.join();
    }
}
