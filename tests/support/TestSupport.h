// Shared by the tests: where the built application lives, a sample device laid
// out in a temporary folder with an environment of its own, the real emulator
// binary run against it, and the JSON-lines records of the stand-ins.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>

namespace TestSupport {

class PortBlockClaim;

QString AppDir();
QString SourceDir();
QString BinaryDir();
QString EmulatorPath();

// Until cond holds or the time is up: QTest::qWaitFor for callers that hold a
// std::function. It returns as soon as cond holds, so events that other
// threads queued meanwhile may still wait in the queue. Every test waits this
// way or with qWaitFor itself, never for a fixed time when a condition is meant.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs);

// The bound of a wait for something that must come. A wait returns as soon as
// its condition holds, so the bound costs nothing when it does; it only says
// "never comes", and leaves a loaded machine the time it takes.
constexpr int kComesWithinMs = 60000;

// Until the spy has recorded count emissions in all. Unlike QSignalSpy::wait,
// an emission from another thread that came before the call still counts.
bool WaitForSignals(const QSignalSpy& spy, int count, int timeoutMs);

// Writes the whole file, making its folders as needed.
bool WriteFile(const QString& path, const QByteArray& content);

// A loopback port that nothing listened on a moment ago: a call to it finds
// no one. 0 when none could be had.
int ClosedPort();

// While it lives, the stop signals (SIGTERM, SIGINT, SIGHUP) that this process
// ignores are at their default, so that a front end started meanwhile gets
// them so: the tests send those signals themselves, and a run started in the
// background of a script, or under nohup, ignores some.
class StopSignalsAtDefault {
public:
    StopSignalsAtDefault();
    ~StopSignalsAtDefault();
    StopSignalsAtDefault(const StopSignalsAtDefault&) = delete;
    StopSignalsAtDefault& operator=(const StopSignalsAtDefault&) = delete;

private:
    static constexpr int kCount = 3;
    static constexpr int kSignals[kCount] = {SIGTERM, SIGINT, SIGHUP};
    bool ignored_[kCount] = {};
};

// Holds the stand-in engine at a step for as long as the test needs, not for
// a guess at how long that takes: a file at path (handed to the engine as
// STANDIN_ENGINE_SAVE_WHILE or STANDIN_ENGINE_LISTEN_WHILE), made at once and
// removed by Release or at the end.
class EngineHold {
public:
    explicit EngineHold(QString path);
    ~EngineHold();
    EngineHold(const EngineHold&) = delete;
    EngineHold& operator=(const EngineHold&) = delete;

    bool IsHeld() const;
    const QString& Path() const { return path_; }
    // The engine goes on; false when the file could not be removed.
    bool Release();

private:
    QString path_;
};
QStringList ReadLines(const QString& path);
// One JSON object per line; lines that are not objects are skipped.
QList<QJsonObject> ReadJsonLines(const QString& path);

// The argument lists of the stand-in connector's calls that ended, in the
// order they ended, from the connector's record in stateDir.
QList<QStringList> ConnectorCalls(const QString& stateDir);
// The guest shell commands among calls, each as one line.
QStringList ShellCommands(const QList<QStringList>& calls);

// The folders of a host as tools/sample/layout.sh lays them out under root.
// The fixture that starts the real binary and the one that runs the stand-ins
// in the test process share them.
struct HostLayout {
    QString root;

    QString UserHome() const { return root + QStringLiteral("/user"); }
    QString DataDir() const { return root + QStringLiteral("/data"); }
    QString SdkDir() const { return DataDir() + QStringLiteral("/Marlek/Sdk"); }
    QString LocalAppData() const { return root + QStringLiteral("/localappdata"); }
    QString StateDir() const { return root + QStringLiteral("/standin"); }
    QString AcceleratorDir() const { return root + QStringLiteral("/devices"); }
};

// The sample device of tools/sample, laid out in a fresh temporary folder: a
// device home holding one device, an SDK, a user home with the connector key
// and an accelerator device dir. Removed with the object.
class SampleDevice {
public:
    // What the device folder holds: the sample's settings and disk, or
    // nothing, for a test that brings its own settings.
    enum class Files { Sample, None };

    // Without a name the device gets one of its own: a running device's
    // shared memory and local socket names are machine-wide.
    explicit SampleDevice(const QString& name = QString(), Files files = Files::Sample);
    ~SampleDevice();

    bool IsValid() const { return valid_; }
    QString Name() const { return name_; }
    QString Root() const;       // the temporary folder
    QString Home() const;       // the device home ("-path")
    QString DeviceDir() const;  // Home() + "/" + Name()
    QString SdkDir() const;
    QString UserHome() const;  // HOME of the processes

    // HOME, TMPDIR, LOCALAPPDATA, XDG_* and the accelerator dir point inside Root();
    // QT_QPA_PLATFORM is offscreen.
    QProcessEnvironment Environment() const;
    // The same with one variable more (a stand-in's switch, say).
    QProcessEnvironment Environment(const QString& variable, const QString& value) const;

    // Paths relative to the device folder.
    QString DevicePath(const QString& relative) const;
    bool WriteDeviceFile(const QString& relative, const QByteArray& content) const;
    QByteArray ReadDeviceFile(const QString& relative) const;
    bool RemoveDeviceFile(const QString& relative) const;

    QStringList LogLines() const;  // "Emulator.log" of the device folder
    bool LogContains(const QString& text) const;

    // The arguments that start this device: "-ovm" name "-path" home.
    QStringList LaunchArguments() const;

    // The first port of the block the device holds for its engine: no other
    // device of any test process gets one of its ports, and the system hands
    // none of them out by itself (an engine started by hand listens here).
    int FirstPort() const { return firstPort_; }

    // The stand-in engine's record in the device folder, in order; with a name,
    // only the events of that name.
    QString EngineRecordPath() const;
    QList<QJsonObject> EngineEvents(const QString& event = QString()) const;
    // As EngineEvents, from the engine's last start on.
    QList<QJsonObject> LastRunEvents(const QString& event = QString()) const;
    // The "call" events of one method.
    QList<QJsonObject> EngineCalls(const QString& method) const;
    // Until the engine has recorded the state of that name (RUNNING, SAVE_VM, ...).
    bool WaitForEngineState(const QString& name, int timeoutMs) const;
    // Until the engine has recorded at least count calls of method.
    bool WaitForEngineCalls(const QString& method, int count, int timeoutMs) const;
    // The pid of the engine's last start; 0 when it has not started.
    qint64 EnginePid() const;

    // The stand-in connector's ended calls, with the state folder of Environment().
    QList<QStringList> ConnectorCalls() const;

private:
    QString name_;
    QTemporaryDir dir_;
    bool valid_ = false;
    QProcessEnvironment env_;
    int firstPort_ = 0;
    std::unique_ptr<PortBlockClaim> portClaim_;
};

// The process exists and has not ended (a zombie counts as ended).
bool IsProcessAlive(qint64 pid);

// An engine that outlived the test's expectations is not left running, nor
// left stopped.
struct EngineReaper {
    qint64 pid = 0;
    ~EngineReaper();
};

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs program with these arguments and waits for it to end; kills it when it
// does not end in time. Not finished when it could not be started. The stop
// signals are at their default in the program, whoever started the tests.
RunResult RunProgram(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& env, int timeoutMs);
// RunProgram with the emulator binary.
RunResult RunEmulator(const QStringList& arguments, const QProcessEnvironment& env,
                      int timeoutMs = 30000);

// A front end running in the background; killed with the object if still alive.
class EmulatorProcess {
public:
    explicit EmulatorProcess(const SampleDevice& device);
    ~EmulatorProcess();

    // Defaults to the device's launch arguments.
    bool Start(const QStringList& arguments = QStringList());
    // Starts the front end and waits until its engine listens; false when the
    // engine ended first or the front end did.
    bool StartWithEngine(const QStringList& arguments = QStringList());
    bool WaitForFinished(int timeoutMs);
    bool WaitForLog(const QString& text, int timeoutMs) const;
    bool IsRunning() const;
    int ExitCode() const;
    qint64 Pid() const;
    // What the front end has written to standard error so far.
    QString Errors();
    QProcess& Process() { return *process_; }

    void SetEnvironment(const QProcessEnvironment& env) { env_ = env; }
    // Starts the front end through command (a program and its first words),
    // which ends by running the front end in its own place (exec), so that
    // Pid() is the front end's.
    void SetWrapper(const QStringList& command) { wrapper_ = command; }

private:
    const SampleDevice& device_;
    QProcessEnvironment env_;
    QStringList wrapper_;
    std::unique_ptr<QProcess> process_;
    QString errors_;
};

}  // namespace TestSupport
