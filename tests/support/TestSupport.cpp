/*
 * Lays out a throwaway device folder, starts the front end on it and reads back what the run left
 * on disk. SampleDevice runs the layout script, merges the variables the script wrote into an
 * environment and claims a block of ports; EmulatorProcess copies that environment, starts the
 * program with it and waits for signs of progress. Those signs come from files, the device log and
 * the engine's record of JSON lines, which are read again from the top at every look. Earlier runs
 * on the same device therefore still count unless a method sets them apart.
 */
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/SubWindMemory.h"
#include "platform/SharedSegment.h"
#include "tools/connector/ConnectorRecord.h"

namespace TestSupport {

QString AppDir()
{
    return QStringLiteral(EMU_APP_DIR);
}

QString SourceDir()
{
    return QStringLiteral(EMU_SOURCE_DIR);
}

QString BinaryDir()
{
    return QStringLiteral(EMU_BINARY_DIR);
}

QString EmulatorPath()
{
    return AppDir() + QStringLiteral("/emulator");
}

// Runs the event loop between looks at cond, so timers, sockets and child process signals of this
// thread go on during the wait. False when the time runs out first.
bool WaitFor(const std::function<bool()>& cond, int timeoutMs)
{
    return QTest::qWaitFor(cond, timeoutMs);
}

bool WaitForSignals(const QSignalSpy& spy, int count, int timeoutMs)
{
    // Signals caught before the call count too: with two already in the spy, a wait for two
    // returns at once.
    return WaitFor([&] { return spy.count() >= count; }, timeoutMs);
}

StopSignalsAtDefault::StopSignalsAtDefault()
{
    // Only an ignored signal needs changing: exec resets a caught one to its default by itself but
    // hands an ignored one on. Dispositions belong to the whole process, so the object should live
    // just as long as the start of the child takes.
    for (int i = 0; i < kCount; ++i) {
        struct sigaction current {};
        ignored_[i] =
            ::sigaction(kSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
        if (ignored_[i]) {
            ::signal(kSignals[i], SIG_DFL);
        }
    }
}

StopSignalsAtDefault::~StopSignalsAtDefault()
{
    // Puts back just those that the constructor changed, so a signal that was at default or had a
    // handler stays as it is.
    for (int i = 0; i < kCount; ++i) {
        if (ignored_[i]) {
            ::signal(kSignals[i], SIG_IGN);
        }
    }
}

EngineHold::EngineHold(QString path) : path_(std::move(path))
{
    // The file's existence is the hold, so it is written empty; WriteFile makes missing parent
    // folders.
    WriteFile(path_, QByteArray());
}

EngineHold::~EngineHold()
{
    Release();
}

bool EngineHold::IsHeld() const
{
    return QFileInfo::exists(path_);
}

bool EngineHold::Release()
{
    // A file already gone counts as released, so the destructor may follow an explicit call. False
    // means that the file is there and could not be removed.
    return !IsHeld() || QFile::remove(path_);
}

bool WriteFile(const QString& path, const QByteArray& content)
{
    // The result is not looked at: without the folder the open below fails and the caller gets
    // false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

// Port 0 lets the system pick a free port, and the probe closes on return, so nothing listens
// there. The number is not reserved afterwards; 0 means that none could be had.
int ClosedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.serverPort();
}

QStringList ReadLines(const QString& path)
{
    // A missing file and an empty one both give an empty list. Blank lines are dropped, so an
    // index is not a line number: "a\n\nb\n" gives a and b.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            lines << QString::fromLocal8Bit(line);
        }
    }
    return lines;
}

QList<QJsonObject> ReadJsonLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QJsonObject> records;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line that is blank or only half written does not parse and is skipped; a later read
        // finds it whole, which is what makes polling a growing file work.
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject()) {
            records << doc.object();
        }
    }
    return records;
}

namespace {

constexpr int kFirstTestPort = 20000;
// Block n covers 20000 + 100n and the 99 ports after it. The last, 126, ends at 32699; one more
// would run to 32799 and cross the limit below.
constexpr int kPortBlock = 100;
// Below 32768, where Linux hands out the ports of outgoing connections.
constexpr int kPortBlocks = 127;

}  // namespace

// A block of ports held by one device of one test process: a name in the
// abstract socket namespace, the same for every test run whatever its temp
// folder, and gone with the process however it ends.
class PortBlockClaim {
public:
    // Binding is the whole claim, with no listen needed: a second bind of the same name fails
    // while the first socket is open.
    explicit PortBlockClaim(int block)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = "orvane-test-ports-" + QByteArray::number(block);
        // sun_path[0] stays 0: the abstract namespace.
        std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
        // The length must be exact, since every byte counted belongs to an abstract name, trailing
        // zeros included. For block 7 the name has 19 characters, so the size is the offset of
        // sun_path plus 20.
        const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~PortBlockClaim()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor twice and give up the block early.
    PortBlockClaim(const PortBlockClaim&) = delete;
    PortBlockClaim& operator=(const PortBlockClaim&) = delete;

    bool IsHeld() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

namespace {

// A block of ports that no other device of any test process holds. Null when
// every block is held.
std::unique_ptr<PortBlockClaim> ClaimPortBlock(int* firstPort)
{
    // Starting at a place taken from the process id spreads parallel test programs out: id 1000
    // starts at block 111, port 31100. The search wraps after 126 and tries each block once.
    const int start = int(QCoreApplication::applicationPid() % kPortBlocks);
    for (int i = 0; i < kPortBlocks; ++i) {
        const int block = (start + i) % kPortBlocks;
        // Held as long as the device lives, which may be minutes.
        auto claim = std::make_unique<PortBlockClaim>(block);
        // A claim that failed is destroyed at the end of its turn. firstPort is written only on
        // success.
        if (claim->IsHeld()) {
            *firstPort = kFirstTestPort + block * kPortBlock;
            return claim;
        }
    }
    return nullptr;
}

QString UniqueDeviceName()
{
    // The process id keeps test programs apart and the serial keeps devices within one apart, as
    // in Dev1234x0 and Dev1234x1. The name also keys the shared memory that the destructor
    // removes.
    static std::atomic_int serial{0};
    return QStringLiteral("Dev%1x%2").arg(QCoreApplication::applicationPid()).arg(serial++);
}
}  // namespace

QList<QStringList> ConnectorCalls(const QString& stateDir)
{
    QList<QStringList> calls;
    const QString record =
        stateDir + QLatin1Char('/') + QLatin1String(Connector::Record::kFileName);
    for (const QJsonObject& line : ReadJsonLines(record)) {
        // Only finished calls are listed; one that has begun but written no "end" record is left
        // out.
        if (line.value(QStringLiteral("event")).toString() == QLatin1String("end")) {
            calls << line.value(QStringLiteral("argv")).toVariant().toStringList();
        }
    }
    return calls;
}

QStringList ShellCommands(const QList<QStringList>& calls)
{
    QStringList commands;
    for (const QStringList& call : calls) {
        // "-t" <serial> "shell" <words...>
        if (call.value(2) == QLatin1String("shell")) {
            // A call with fewer than three words gives an empty value(2) and is passed over. The
            // words are joined by single spaces, without quoting: "ls", "-l" becomes "ls -l".
            commands << call.mid(3).join(QLatin1Char(' '));
        }
    }
    return commands;
}

SampleDevice::SampleDevice(const QString& name, Files files)
    : name_(name.isEmpty() ? UniqueDeviceName() : name)
{
    // Each failure on the way returns early, before valid_ is set at the very end.
    if (!dir_.isValid()) {
        return;
    }
    QStringList args{SourceDir() + QStringLiteral("/tools/sample/layout.sh")};
    if (files == Files::None) {
        args << QStringLiteral("--bare");
    }
    args << dir_.path() << name_;
    const QString connector = AppDir() + QStringLiteral("/tools/kup");
    // The connector is handed to the script only when it has been built.
    if (QFile::exists(connector)) {
        args << connector;
    }
    QProcess layout;
    layout.start(QStringLiteral("sh"), args);
    // Also false when sh cannot be started, so that case ends here as well.
    if (!layout.waitForFinished(30000) || layout.exitCode() != 0) {
        qWarning() << "sample layout failed:" << layout.readAllStandardError();
        return;
    }
    // The test's own environment comes first, so that the script's variables replace those of the
    // same name.
    env_ = QProcessEnvironment::systemEnvironment();
    for (const QString& line : ReadLines(dir_.path() + QStringLiteral("/env"))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Split at the first sign, so a value may hold more of them: "A=b=c" sets A to "b=c". A
        // line without a name is skipped.
        if (eq > 0) {
            env_.insert(line.left(eq), line.mid(eq + 1));
        }
    }
    // Removed after the merge, so that neither the inherited value nor one from the script reaches
    // a run.
    env_.remove(QStringLiteral("OrvaneOS_OVM_HOME"));
    // A port range of its own for the device's engine, so that tests running
    // side by side never meet on one port.
    portClaim_ = ClaimPortBlock(&firstPort_);
    if (!portClaim_) {
        qWarning() << "every test port block is held";
        return;
    }
    env_.insert(QStringLiteral("OVM_GRPC_START_PORT"), QString::number(firstPort_));
    // With no display named and the offscreen platform chosen, windows of a run do not appear on
    // the desktop of whoever runs the tests.
    env_.remove(QStringLiteral("DISPLAY"));
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    valid_ = true;
}

// A front end that was killed leaves its window record behind: shared memory
// outlives its process here.
SampleDevice::~SampleDevice()
{
    SharedSegment::Remove(QLatin1String(SubWindMemory::kKeyPrefix) + name_);
}

QString SampleDevice::Root() const
{
    return dir_.path();
}

QString SampleDevice::Home() const
{
    return dir_.path() + QStringLiteral("/home");
}

QString SampleDevice::DeviceDir() const
{
    return Home() + QLatin1Char('/') + name_;
}

QString SampleDevice::SdkDir() const
{
    return HostLayout{dir_.path()}.SdkDir();
}

QString SampleDevice::UserHome() const
{
    return HostLayout{dir_.path()}.UserHome();
}

QProcessEnvironment SampleDevice::Environment() const
{
    return env_;
}

QProcessEnvironment SampleDevice::Environment(const QString& variable, const QString& value) const
{
    // Changes a copy, so the device's own environment stays the same for later runs.
    QProcessEnvironment env = env_;
    env.insert(variable, value);
    return env;
}

QString SampleDevice::DevicePath(const QString& relative) const
{
    return DeviceDir() + QLatin1Char('/') + relative;
}

bool SampleDevice::WriteDeviceFile(const QString& relative, const QByteArray& content) const
{
    return WriteFile(DevicePath(relative), content);
}

QByteArray SampleDevice::ReadDeviceFile(const QString& relative) const
{
    QFile file(DevicePath(relative));
    // A missing or unreadable file gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SampleDevice::RemoveDeviceFile(const QString& relative) const
{
    return QFile::remove(DevicePath(relative));
}

QStringList SampleDevice::LogLines() const
{
    return ReadLines(DevicePath(QStringLiteral("Emulator.log")));
}

bool SampleDevice::LogContains(const QString& text) const
{
    for (const QString& line : LogLines()) {
        if (line.contains(text)) {
            return true;
        }
    }
    return false;
}

QStringList SampleDevice::LaunchArguments() const
{
    // The path is the folder that holds the device's folder, not the device's folder itself.
    return {QStringLiteral("-ovm"), name_, QStringLiteral("-path"), Home()};
}

QString SampleDevice::EngineRecordPath() const
{
    return DevicePath(QStringLiteral("engine-record.jsonl"));
}

QList<QJsonObject> SampleDevice::EngineEvents(const QString& event) const
{
    QList<QJsonObject> events = ReadJsonLines(EngineRecordPath());
    // An empty name keeps every event, of all runs recorded so far.
    if (!event.isEmpty()) {
        events.erase(std::remove_if(events.begin(), events.end(),
                                    [&](const QJsonObject& e) {
                                        return e.value(QStringLiteral("event")).toString() != event;
                                    }),
                     events.end());
    }
    return events;
}

QList<QJsonObject> SampleDevice::LastRunEvents(const QString& event) const
{
    QList<QJsonObject> run;
    for (const QJsonObject& e : EngineEvents()) {
        const QString name = e.value(QStringLiteral("event")).toString();
        // Checked ahead of the filter, so each start drops the older runs whatever event is asked
        // for. From start, a, start, b remain start, b; asking for "a" then gives nothing.
        if (name == QLatin1String("start")) {
            run.clear();
        }
        if (event.isEmpty() || name == event) {
            run << e;
        }
    }
    return run;
}

QList<QJsonObject> SampleDevice::EngineCalls(const QString& method) const
{
    QList<QJsonObject> calls;
    // Calls of earlier runs are included, so a test that restarts the engine has to add them to
    // the count it waits for.
    for (const QJsonObject& call : EngineEvents(QStringLiteral("call"))) {
        if (call.value(QStringLiteral("method")).toString() == method) {
            calls << call;
        }
    }
    return calls;
}

bool SampleDevice::WaitForEngineState(const QString& name, int timeoutMs) const
{
    return WaitFor(
        [&] {
            // A state recorded by an earlier run satisfies this at once.
            for (const QJsonObject& state : EngineEvents(QStringLiteral("state"))) {
                if (state.value(QStringLiteral("name")).toString() == name) {
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

bool SampleDevice::WaitForEngineCalls(const QString& method, int count, int timeoutMs) const
{
    return WaitFor([&] { return EngineCalls(method).size() >= count; }, timeoutMs);
}

qint64 SampleDevice::EnginePid() const
{
    const QList<QJsonObject> starts = EngineEvents(QStringLiteral("start"));
    // The newest start wins; 0 stands for no engine yet, which IsProcessAlive takes as not alive.
    return starts.isEmpty() ? 0
                            : starts.last().value(QStringLiteral("pid")).toVariant().toLongLong();
}

QList<QStringList> SampleDevice::ConnectorCalls() const
{
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    return TestSupport::ConnectorCalls(env_.value(QStringLiteral("STANDIN_STATE_DIR")));
}

bool IsProcessAlive(qint64 pid)
{
    // Zero and negative numbers name process groups to kill(), so EngineReaper relies on this
    // check to signal one process only.
    if (pid <= 0) {
        return false;
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // "pid (name) S ...": the state follows the last parenthesis.
    const QByteArray line = stat.readAll();
    // The name may itself hold a parenthesis, as in "12 (a) b) S 1", so the first one would be the
    // wrong place. The state is two further on, past the space. A zombie (Z) still has its entry
    // in /proc but counts as ended.
    const int close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line.at(close + 2) != 'Z' &&
           line.at(close + 2) != 'X';
}

EngineReaper::~EngineReaper()
{
    if (IsProcessAlive(pid)) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    }
}

RunResult RunProgram(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& env, int timeoutMs)
{
    RunResult result;
    QProcess process;
    process.setProcessEnvironment(env);
    {
        // The child takes over the signal settings when it is forked inside start(), so the scope
        // can close right after and the test process has its own back.
        const StopSignalsAtDefault signalsAtDefault;
        process.start(program, arguments);
    }
    if (!process.waitForStarted(10000)) {
        return result;
    }
    // Blocks without running this thread's event loop, so a server living in the test's thread
    // does not answer meanwhile; EmulatorProcess polls through WaitFor instead.
    result.finished = process.waitForFinished(timeoutMs);
    if (!result.finished) {
        process.kill();
        // Gives the killed process time to be collected, so that its exit status and last output
        // can be read.
        process.waitForFinished(5000);
    }
    // A crash or a kill gives -1, apart from any code the program returns itself.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

RunResult RunEmulator(const QStringList& arguments, const QProcessEnvironment& env, int timeoutMs)
{
    return RunProgram(EmulatorPath(), arguments, env, timeoutMs);
}

EmulatorProcess::EmulatorProcess(const SampleDevice& device)
    : device_(device), env_(device.Environment()), process_(std::make_unique<QProcess>())
{
    process_->setProcessChannelMode(QProcess::SeparateChannels);
}

QString EmulatorProcess::Errors()
{
    // Reading empties the process's buffer, so the text is gathered in errors_ and each call
    // returns everything since the start.
    errors_ += QString::fromLocal8Bit(process_->readAllStandardError());
    return errors_;
}

EmulatorProcess::~EmulatorProcess()
{
    if (QTest::currentTestFailed()) {
        // A failure on a loaded machine is seldom seen again: keep what the
        // front end and its engine said last.
        constexpr int kLastLines = 40;
        qWarning().noquote() << "the front end's standard error:\n" << Errors();
        const QStringList log = device_.LogLines();
        qWarning().noquote() << "the device log's last lines:\n"
                             << log.mid(std::max(0, int(log.size()) - kLastLines)).join('\n');
        const QList<QJsonObject> events = device_.EngineEvents();
        // With 100 events this starts at 60; with fewer than 40 it starts at 0.
        for (int i = std::max(0, int(events.size()) - kLastLines); i < events.size(); ++i) {
            qWarning().noquote() << "engine:"
                                 << QJsonDocument(events[i]).toJson(QJsonDocument::Compact);
        }
    }
    // Comes after the report, and waits so that the front end does not outlive this object.
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool EmulatorProcess::Start(const QStringList& arguments)
{
    process_->setProcessEnvironment(env_);
    // An empty list stands for the device's usual arguments, so a start with no arguments at all
    // cannot be asked for here.
    const QStringList words = arguments.isEmpty() ? device_.LaunchArguments() : arguments;
    {
        // The tests send the stop signals themselves: a run started in the
        // background of a script, or under nohup, ignores some, and the
        // front end would inherit that.
        const StopSignalsAtDefault signalsAtDefault;
        if (wrapper_.isEmpty()) {
            process_->start(EmulatorPath(), words);
        } else {
            // The wrapper's first word is the program and the emulator becomes its argument:
            // {"nice", "-n", "5"} runs nice -n 5, then the emulator's path and words. Pid() is
            // then the wrapper's, unless it replaces itself by exec.
            process_->start(wrapper_.first(),
                            wrapper_.mid(1) + QStringList{EmulatorPath()} + words);
        }
    }
    return process_->waitForStarted(10000);
}

bool EmulatorProcess::StartWithEngine(const QStringList& arguments)
{
    const auto engineEnds = [this] {
        QStringList ends;
        for (const QJsonObject& e : device_.EngineEvents()) {
            const QString event = e.value(QStringLiteral("event")).toString();
            if (event == QLatin1String("listening") || event == QLatin1String("exit")) {
                ends << event;
            }
        }
        return ends;
    };
    // Counted before the start, as the record keeps earlier runs: with two ends on record, the
    // wait is for a third and mid(2) looks only at the new ones.
    const int before = engineEnds().size();
    if (!Start(arguments)) {
        return false;
    }
    // The front end's own end stops the wait early. The result is not needed, since the record is
    // read again below.
    WaitFor([&] { return engineEnds().size() > before || !IsRunning(); }, kComesWithinMs);
    const QStringList after = engineEnds().mid(before);
    return !after.isEmpty() && after.first() == QLatin1String("listening");
}

bool EmulatorProcess::WaitForFinished(int timeoutMs)
{
    // Polls the state with the event loop running, so the test can still serve the front end while
    // it shuts down. True at once if nothing was started.
    return WaitFor([this] { return process_->state() == QProcess::NotRunning; }, timeoutMs);
}

bool EmulatorProcess::WaitForLog(const QString& text, int timeoutMs) const
{
    return WaitFor([&] { return device_.LogContains(text); }, timeoutMs);
}

bool EmulatorProcess::IsRunning() const
{
    // A process that is still starting counts as running.
    return process_->state() != QProcess::NotRunning;
}

int EmulatorProcess::ExitCode() const
{
    // Meaningful only once the process has ended; -1 tells a crash or a kill from a code of its
    // own.
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

qint64 EmulatorProcess::Pid() const
{
    return process_->processId();
}

}  // namespace TestSupport
