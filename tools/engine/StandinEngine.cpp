#include "tools/engine/StandinEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>

#include <grpcpp/grpcpp.h>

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
    : settings_(settings),
      faults_(faults),
      record_(record),
      service_(std::make_unique<EngineService>(settings, faults, record)),
      frameBlock_(
          std::make_unique<FrameMapping>(QLatin1String(kFrameMappingPrefix) + settings.ovmName))
{
    // Runs before shutDownQemu is answered: from the answer on, getVmState
    // says the engine is saving.
    service_->SetShutdownHandler([this] {
        if (!settings_.noSnapshot) {
            service_->SetVmState(ctl::VmRunState::SAVE_VM);
        }
        RequestEnd(End::ShutdownRequested);
    });
}

StandinEngine::~StandinEngine()
{
    StopServing();
}

EngineControl& StandinEngine::Service()
{
    return *service_;
}

bool StandinEngine::Start(int port, QString* error)
{
    const QString snapshot = settings_.deviceDir + QLatin1Char('/') + QLatin1String(kSnapshotFile);
    if (QFileInfo::exists(snapshot)) {
        service_->AddSnapshot("default_boot", static_cast<quint64>(QFileInfo(snapshot).size()));
    }
    // A fresh engine means a guest that has not booted yet, whatever an
    // earlier run left in the shared state.
    service_->SetScreenOn(false);
    service_->SetGuestBooted(false);

    grpc::ServerBuilder builder;
    int selected = 0;
    builder.AddListeningPort("127.0.0.1:" + std::to_string(port), grpc::InsecureServerCredentials(),
                             &selected);
    // Two engines must not share a port silently.
    builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
    builder.RegisterService(service_.get());
    server_ = builder.BuildAndStart();
    if (!server_ || selected == 0) {
        server_.reset();
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    port_ = selected;
    if (!settings_.runFilePath.isEmpty()) {
        Standin::GuestState::WriteNote(settings_.runFilePath, settings_.stateDir);
    }
    if (record_) {
        record_->Write(QStringLiteral("listening"), {{QStringLiteral("port"), port_}});
    }
    bootThread_ = std::thread([this] { Boot(); });
    frameThread_ = std::thread([this] { FeedFrames(); });
    return true;
}

void StandinEngine::FeedFrames()
{
    ScreenPainter painter;
    Frame frame;
    while (Wait(kFrameFeedIntervalMs, Until::Stopping)) {
        FeedFrame(&painter, &frame);
        ++feedRounds_;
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
    if (!frameBlock_->IsMapped()) {
        frameBlock_->Open(FrameMapping::Access::ReadWrite);
    }
    const bool mapped = frameBlock_->IsMapped();
    const QJsonObject window =
        painter->IsAvailable() ? service_->LastWindowRecord() : QJsonObject();
    const qint64 windowId = window.value(QStringLiteral("windowId")).toVariant().toLongLong();
    if (!mapped && windowId <= 0) {
        return;
    }
    const Frame::Shows shows{service_->Guest().ScreenOn(), service_->Rotation()};
    const bool changed = frame->pixels.isEmpty() || !(shows == frame->shows);
    if (changed) {
        frame->shows = shows;
        frame->pixels = service_->DisplayPixels(&frame->width, &frame->height);
        frame->picture =
            QImage(reinterpret_cast<const uchar*>(frame->pixels.constData()), frame->width,
                   frame->height, frame->width * 4, QImage::Format_RGBA8888);
        ++framesRendered_;
    }
    const QByteArray& pixels = frame->pixels;
    if (mapped && pixels.size() <= frameBlock_->Size()) {
        // A block just mapped is zeroed: its first row tells whether it holds the picture.
        const size_t firstRow = std::min<size_t>(static_cast<size_t>(frame->width) * 4,
                                                 static_cast<size_t>(pixels.size()));
        if (changed || std::memcmp(frameBlock_->Data(), pixels.constData(), firstRow) != 0) {
            std::memcpy(frameBlock_->Data(), pixels.constData(),
                        static_cast<size_t>(pixels.size()));
        }
    }
    if (windowId > 0 && windowId <= std::numeric_limits<uint32_t>::max()) {
        const auto id = static_cast<uint32_t>(windowId);
        if (changed || window != frame->window || !painter->StillShows(id)) {
            painter->Paint(id, frame->picture);
        }
    }
    frame->window = window;
}

bool StandinEngine::Wait(int ms, Until until)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this, until] {
        return stopping_ || (until == Until::EndRequested && (bootEnded_ || end_ != End::TimedOut));
    });
}

void StandinEngine::EndBoot()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bootEnded_ = true;
    }
    changed_.notify_all();
    if (bootThread_.joinable()) {
        bootThread_.join();
    }
}

void StandinEngine::Boot()
{
    const bool fromSnapshot =
        !settings_.noSnapshot &&
        QFileInfo::exists(settings_.deviceDir + QLatin1Char('/') + QLatin1String(kSnapshotFile));
    service_->SetVmState(fromSnapshot ? ctl::VmRunState::RESTORE_VM : ctl::VmRunState::UNKNOWN);
    service_->AddLogcat(ctl::LogcatEntry::INFO, "init", "OrvaneOS booting");
    if (faults_.neverRunning || !Wait(faults_.bootMs, Until::EndRequested)) {
        return;
    }
    // The front end reads the run file as soon as it sees RUNNING.
    WriteRunFile();
    service_->SetVmState(ctl::VmRunState::RUNNING);
    if (!Wait(faults_.guestBootMs, Until::EndRequested)) {
        return;
    }
    service_->SetGuestBooted(true);
    service_->AddLogcat(ctl::LogcatEntry::INFO, "ActivityManager", "boot completed");
    if (faults_.screenOnAtBoot) {
        service_->SetScreenOn(true);
    }
}

void StandinEngine::WriteRunFile()
{
    if (settings_.runFilePath.isEmpty()) {
        return;
    }
    QJsonObject fields{{QStringLiteral("path"), settings_.runFilePath},
                       {QStringLiteral("serial"), faults_.serialPort}};
    QDir().mkpath(QFileInfo(settings_.runFilePath).absolutePath());
    QSaveFile file(settings_.runFilePath);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        file.write(QStringLiteral("%1=%2\n")
                       .arg(QLatin1String(kSerialKey))
                       .arg(faults_.serialPort)
                       .toUtf8());
        written = file.commit();
    }
    if (!written) {
        fields.insert(QStringLiteral("error"), file.errorString());
    }
    if (record_) {
        record_->Write(QStringLiteral("runfile"), fields);
    }
}

void StandinEngine::RequestEnd(End reason)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (end_ == End::TimedOut) {
            end_ = reason;
        }
    }
    changed_.notify_all();
}

StandinEngine::End StandinEngine::WaitForEnd(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto requested = [this] { return end_ != End::TimedOut; };
    if (timeoutMs < 0) {
        changed_.wait(lock, requested);
    } else {
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), requested);
    }
    return end_;
}

void StandinEngine::SaveSnapshot()
{
    const QString path = settings_.deviceDir + QLatin1Char('/') + QLatin1String(kSnapshotFile);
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
    if (record_) {
        record_->Write(QStringLiteral("snapshot"), fields);
    }
}

void StandinEngine::Finish(bool saveSnapshot)
{
    // A boot still under way would turn the guest back on behind the end.
    EndBoot();
    if (saveSnapshot && !settings_.noSnapshot) {
        // getVmState goes on answering while the snapshot is written.
        if (service_->VmState() != ctl::VmRunState::SAVE_VM) {
            service_->SetVmState(ctl::VmRunState::SAVE_VM);
        }
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(faults_.saveMs),
                              [this] { return stopping_; });
        }
        SaveSnapshot();
    }
    service_->SetVmState(ctl::VmRunState::SHUTDOWN);
    if (!settings_.runFilePath.isEmpty() && QFile::exists(settings_.runFilePath)) {
        const bool removed = QFile::remove(settings_.runFilePath);
        if (record_) {
            record_->Write(QStringLiteral("runfile-removed"),
                           {{QStringLiteral("path"), settings_.runFilePath},
                            {QStringLiteral("removed"), removed}});
        }
    }
    if (!settings_.runFilePath.isEmpty()) {
        QFile::remove(Standin::GuestState::NotePath(settings_.runFilePath));
    }
    service_->SetScreenOn(false);
    service_->SetGuestBooted(false);
    StopServing();
}

void StandinEngine::StopServing()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    service_->BeginStopping();
    if (server_) {
        server_->Shutdown(std::chrono::system_clock::now() +
                          std::chrono::milliseconds(kServerStopGraceMs));
        server_->Wait();
        server_.reset();
    }
    if (bootThread_.joinable()) {
        bootThread_.join();
    }
    if (frameThread_.joinable()) {
        frameThread_.join();
    }
}
