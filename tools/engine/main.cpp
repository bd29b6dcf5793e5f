// The stand-in engine program: what the front end starts as its emulation
// engine. Reads its command line and the STANDIN_ENGINE_* switches, records
// everything to its JSON-lines record, serves until asked to shut down.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"
#include "tools/engine/EngineFaults.h"
#include "tools/engine/EngineOptions.h"
#include "tools/engine/EngineRecord.h"
#include "tools/engine/StandinEngine.h"
#include "platform/FileLock.h"
#include "tools/standin/GuestState.h"

namespace {
constexpr int kUsageExitCode = 2;
constexpr int kListenExitCode = 1;
constexpr int kDiskInUseExitCode = 1;
constexpr char kDiskImageName[] = "userdata.img";

// Only the variables that steer the engine go to the record: the rest of the
// front end's environment may hold secrets.
bool IsOfInterest(const QString& name)
{
    static const QStringList exact = {"PATH",
                                      "HOME",
                                      "TMPDIR",
                                      "LOCALAPPDATA",
                                      "OrvaneOS_OVM_HOME",
                                      "OVM_HOST_DEVICE_DIR",
                                      "QT_QPA_PLATFORM",
                                      "DISPLAY",
                                      "LD_LIBRARY_PATH"};
    return exact.contains(name) || name.startsWith(QLatin1String("XDG_")) ||
           name.startsWith(QLatin1String("STANDIN_"));
}

QJsonObject StartFields(const QStringList& argv, const QProcessEnvironment& env)
{
    QJsonObject environment;
    for (const QString& name : env.keys()) {
        if (IsOfInterest(name)) {
            environment.insert(name, env.value(name));
        }
    }
    return {{QStringLiteral("pid"), QCoreApplication::applicationPid()},
            {QStringLiteral("argv"), QJsonArray::fromStringList(argv)},
            {QStringLiteral("cwd"), QDir::currentPath()},
            {QStringLiteral("env"), environment}};
}

void StartCrashTimer(int afterMs, EngineRecord* record)
{
    std::thread([afterMs, record] {
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        EngineFaults::Crash(record, {{QStringLiteral("afterMs"), afterMs}});
    }).detach();
}
// SIGTERM and SIGINT end the run as the real engine does on a signal: no
// snapshot, run file removed, exit code 0. Blocked here, before any thread
// starts, so that only the waiting thread takes them.
sigset_t BlockTerminationSignals()
{
    sigset_t blockedSignals;
    sigemptyset(&blockedSignals);
    sigaddset(&blockedSignals, SIGTERM);
    sigaddset(&blockedSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blockedSignals, nullptr);
    return blockedSignals;
}

// Started before the engine exists (the listen delay): a signal then ends
// the process at once, as there is nothing to tidy yet.
void StartSignalWaiter(sigset_t blockedSignals, std::atomic<StandinEngine*>* engine,
                       EngineRecord* record)
{
    std::thread([blockedSignals, engine, record] {
        int number = 0;
        if (sigwait(&blockedSignals, &number) != 0) {
            return;
        }
        record->Write(QStringLiteral("signal"), {{QStringLiteral("signal"), number}});
        if (StandinEngine* running = engine->load()) {
            running->RequestEnd(StandinEngine::End::Terminated);
            return;
        }
        record->Write(QStringLiteral("exit"),
                      {{QStringLiteral("code"), 0}, {QStringLiteral("reason"), "signal"}});
        std::_Exit(0);
    }).detach();
}

const char* EndName(StandinEngine::End end)
{
    switch (end) {
    case StandinEngine::End::ShutdownRequested:
        return "shutdown";
    case StandinEngine::End::Terminated:
        return "signal";
    case StandinEngine::End::TimedOut:
        return "exit-after";
    }
    return "";
}
}  // namespace

int main(int argc, char** argv)
{
    const pid_t parent = getppid();
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList faultErrors;
    const EngineFaults faults = EngineFaults::FromEnvironment(env, &faultErrors);
    // A stand-in never outlives the front end that started it, even one that
    // was killed: its parent's end is a termination signal. Tests switch this
    // off to see what the front end itself does about it.
    if (faults.parentWatch) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            return 0;
        }
    }
    const sigset_t terminationSignals = BlockTerminationSignals();
    QCoreApplication app(argc, argv);
    QStringList argList;
    for (int i = 0; i < argc; ++i) {
        argList << QString::fromLocal8Bit(argv[i]);
    }

    EngineOptions options;
    QString error;
    if (!EngineOptions::Parse(argList.mid(1), &options, &error)) {
        std::fprintf(stderr, "qemu-system-x86_64: %s\n", qPrintable(error));
        std::fprintf(stderr,
                     "usage: qemu-system-x86_64 -writable-system -ovm NAME [-gpu MODE] "
                     "[-no-snapshot] [-debug VALUE] -grpc PORT\n");
        return kUsageExitCode;
    }

    // The device folder exactly as the front end finds it.
    g_ovmName = options.ovmName;
    const QString deviceDir = GetDeviceDir();

    QString recordPath = env.value(QLatin1String(EngineRecord::kPathEnv));
    if (recordPath.isEmpty()) {
        recordPath = deviceDir + QLatin1Char('/') + QLatin1String(EngineRecord::kDefaultFileName);
    }
    EngineRecord record(recordPath);
    if (!record.IsOpen()) {
        std::fprintf(stderr, "qemu-system-x86_64: cannot write the record %s: %s\n",
                     qPrintable(recordPath), qPrintable(record.ErrorString()));
    }

    QJsonObject start = StartFields(argList, env);
    start.insert(QStringLiteral("deviceDir"), deviceDir);
    start.insert(QStringLiteral("unknownWords"), QJsonArray::fromStringList(options.unknownWords));
    start.insert(QStringLiteral("noSnapshot"), options.noSnapshot);
    start.insert(QStringLiteral("gpu"), options.gpu);
    start.insert(QStringLiteral("debug"),
                 options.hasDebug ? QJsonValue(options.debug) : QJsonValue());
    start.insert(QStringLiteral("port"), options.grpcPort);
    start.insert(QStringLiteral("configErrors"), QJsonArray::fromStringList(faultErrors));
    record.Write(QStringLiteral("start"), start);
    for (const QString& word : options.unknownWords) {
        std::fprintf(stderr, "qemu-system-x86_64: ignoring unknown argument %s\n",
                     qPrintable(word));
    }
    for (const QString& fault : faultErrors) {
        std::fprintf(stderr, "qemu-system-x86_64: %s\n", qPrintable(fault));
    }

    // As a real engine does, one engine at a time writes the device's disk:
    // a second start of the same device ends here, before it touches anything
    // the running one uses (run file, guest state, port).
    const QString diskImage = deviceDir + QLatin1Char('/') + QLatin1String(kDiskImageName);
    FileLock diskLock;
    const FileLock::Result disk = QFileInfo::exists(diskImage)
                                      ? diskLock.TryLock(diskImage, FileLock::Open::ExistingFile)
                                      : FileLock::Result::Locked;
    if (disk != FileLock::Result::Locked) {
        const QString reason =
            disk == FileLock::Result::HeldElsewhere
                ? QStringLiteral("the disk image %1 is in use by another engine").arg(diskImage)
                : QStringLiteral("cannot lock the disk image %1: %2")
                      .arg(diskImage, diskLock.ErrorString());
        std::fprintf(stderr, "qemu-system-x86_64: %s\n", qPrintable(reason));
        record.Write(QStringLiteral("exit"), {{QStringLiteral("code"), kDiskInUseExitCode},
                                              {QStringLiteral("error"), reason}});
        return kDiskInUseExitCode;
    }

    if (faults.crashAfterMs >= 0) {
        StartCrashTimer(faults.crashAfterMs, &record);
    }
    static std::atomic<StandinEngine*> runningEngine{nullptr};
    StartSignalWaiter(terminationSignals, &runningEngine, &record);

    EngineSettings settings;
    settings.ovmName = options.ovmName;
    settings.deviceDir = deviceDir;
    settings.stateDir = Standin::GuestState::EngineStateDir(deviceDir);
    settings.runFilePath = GetRunningPidFile(static_cast<int>(QCoreApplication::applicationPid()));
    settings.noSnapshot = options.noSnapshot;
    FoundationConfig config(deviceDir + QStringLiteral("/config.ini"));
    config.Load();
    settings.lcdWidth = config.GetLcdWidth();
    settings.lcdHeight = config.GetLcdHeight();

    if (faults.listenDelayMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(faults.listenDelayMs));
    }
    while (!faults.listenWhile.isEmpty() && QFile::exists(faults.listenWhile)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(StandinEngine::kHoldPollMs));
    }

    StandinEngine engine(settings, faults, &record);
    if (!engine.Start(options.grpcPort, &error)) {
        std::fprintf(stderr, "qemu-system-x86_64: %s\n", qPrintable(error));
        record.Write(QStringLiteral("exit"),
                     {{QStringLiteral("code"), kListenExitCode}, {QStringLiteral("error"), error}});
        return kListenExitCode;
    }
    runningEngine = &engine;
    // What lands in the device's "qemu.log".
    std::fprintf(stderr, "qemu-system-x86_64: stand-in engine for %s serving on 127.0.0.1:%d\n",
                 qPrintable(options.ovmName), engine.Port());

    const StandinEngine::End end = engine.WaitForEnd(faults.exitAfterMs);
    // Asked to shut down, the engine saves its quick-boot snapshot; ending by
    // itself or on a signal, it does not.
    engine.Finish(end == StandinEngine::End::ShutdownRequested);
    if (end == StandinEngine::End::ShutdownRequested) {
        engine.HoldExitWhile(faults.exitWhile);
    }
    const int exitCode = end == StandinEngine::End::Terminated ? 0 : faults.exitCode;
    record.Write(QStringLiteral("exit"), {{QStringLiteral("code"), exitCode},
                                          {QStringLiteral("reason"), QLatin1String(EndName(end))}});
    std::fprintf(stderr, "qemu-system-x86_64: ended (%s), exit code %d\n", EndName(end), exitCode);
    runningEngine = nullptr;
    return exitCode;
}
