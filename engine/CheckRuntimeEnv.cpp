/*
 * Runs a free-space test repeatedly on a worker thread and turns its first failure into a signal.
 * The signal crosses to the object's thread, where OnDiskWarning stops the worker and hands the
 * error code to the warning handler.
 */
#include "engine/CheckRuntimeEnv.h"

#include <QGlobalStatic>

#include "app/DevicePaths.h"
#include "app/LambdaRepeatWorker.h"
#include "app/StopOrder.h"
#include "uikit/ErrorCode.h"
#include "uikit/WarnHandler.h"

namespace {
Q_GLOBAL_STATIC_WITH_ARGS(CheckRuntimeEnv, g_checkRuntimeEnv,
                          (HasEnoughDiskSpace, CheckRuntimeEnv::kDiskCheckIntervalMs))
}  // namespace

CheckRuntimeEnv* CheckRuntimeEnv::GetInstance()
{
    // Using the global after its destruction is not allowed, so callers running late at exit get
    // null and must check for it.
    return g_checkRuntimeEnv.isDestroyed() ? nullptr : g_checkRuntimeEnv();
}

CheckRuntimeEnv::CheckRuntimeEnv(std::function<bool()> hasEnoughSpace, int intervalMs)
    : hasEnoughSpace(std::move(hasEnoughSpace)), intervalMs(intervalMs)
{
    connect(this, &CheckRuntimeEnv::DiskWarnging, this, &CheckRuntimeEnv::OnDiskWarning);
}

CheckRuntimeEnv::~CheckRuntimeEnv()
{
    StopOrder::Forget(this);
    Stop();
}

bool HasEnoughDiskSpace()
{
    return HasEnoughSpace(GetOvmHome(), CheckRuntimeEnv::kDiskLimitBytes);
}

void CheckRuntimeEnv::InitDiskCheckThread()
{
    // The old worker is joined before warned is cleared; otherwise its last tick could set the
    // flag again and silence the new watch.
    Stop();
    warned = false;
    worker = std::make_unique<LambdaRepeatWorker>(
        [this] {
            // One warning per run: a tick that comes before the GUI thread has
            // stopped the watcher must not queue a second box.
            if (!warned && !hasEnoughSpace() && !warned.exchange(true)) {
                // Only the tick whose exchange turned warned from false to true gets here. The
                // plain read before it spares later ticks the disk test.
                emit DiskWarnging();
            }
        },
        intervalMs);
    worker->start(QThread::InheritPriority);
    StopOrder::Add(this, QStringLiteral("disk check"));
}

void CheckRuntimeEnv::Stop()
{
    if (worker) {
        worker->StopAndWait();
        worker.reset();
    }
}

bool CheckRuntimeEnv::IsWatching() const
{
    return worker && worker->isRunning();
}

void CheckRuntimeEnv::OnDiskWarning()
{
    if (worker && worker->isRunning()) {
        // The worker is stopped but kept: IsWatching turns false through isRunning, and Stop or
        // the next start releases the object.
        worker->StopAndWait();
    }
    WarnHandler::GetInstance()->Handle(QString::fromLatin1(NO_ENOUGH_DISK_SPACE), QString());
}
