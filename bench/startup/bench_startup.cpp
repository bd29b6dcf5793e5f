// Start-up benchmark: the time from launch to the first mapped window of the
// front end on the sample device and of a bare Qt window linked with the same
// shared libraries, taken alternately under one X server (a virtual one of its
// own when there is no display), then the front end's resident memory once the
// guest is up. Prints both medians and their ratio. The yardstick runs as the
// front end does: it loads the same shared libraries and the same OpenGL
// integration, which the benchmark checks.
//
//   bench_startup [RUNS]     (7 of each by default, after one unmeasured pair)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 7;
constexpr char kDevice[] = "SamplePhone";
constexpr char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";
constexpr std::chrono::seconds kMapLimit{30};
constexpr std::chrono::seconds kExitLimit{20};
constexpr std::chrono::seconds kGuestLimit{30};
constexpr std::chrono::milliseconds kPollStep{50};

std::string Dirname(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The children's environment: this one with the sample's variables over it,
// without the platform "make bench" chooses for the other benchmarks.
class Environment {
public:
    Environment()
    {
        for (char** e = environ; *e; ++e) {
            Set(*e);
        }
        Unset("QT_QPA_PLATFORM");
    }

    void Set(const std::string& entry)
    {
        const auto eq = entry.find('=');
        if (eq == std::string::npos) {
            return;
        }
        Unset(entry.substr(0, eq));
        entries.push_back(entry);
    }

    void Unset(const std::string& name)
    {
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; }),
            entries.end());
    }

    std::vector<char*> Block() const
    {
        std::vector<char*> block;
        for (const std::string& e : entries) {
            block.push_back(const_cast<char*>(e.c_str()));
        }
        block.push_back(nullptr);
        return block;
    }

private:
    std::vector<std::string> entries;
};

pid_t Spawn(const std::vector<std::string>& argv, const Environment& env, bool quiet,
            int keepFd = -1)
{
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<char*> block = env.Block();
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        if (keepFd >= 0) {
            fcntl(keepFd, F_SETFD, 0);
        }
        execve(args[0], args.data(), block.data());
        _exit(127);
    }
    return pid;
}

// Waits for the child to end, killing it once the limit has passed.
int Reap(pid_t pid, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return status;
}

int Run(const std::vector<std::string>& argv, const Environment& env)
{
    const int status = Reap(Spawn(argv, env, true), kExitLimit);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A virtual X server of our own, for a host without a display.
class VirtualDisplay {
public:
    bool Start()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            return false;
        }
        Environment env;
        pid = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                     "1600x1200x24", "-nolisten", "tcp"},
                    env, true, fds[1]);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        name = ":" + number;
        return true;
    }

    ~VirtualDisplay()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            Reap(pid, kExitLimit);
        }
    }

    std::string name;

private:
    pid_t pid = -1;
};

// Reports the top-level windows the X server maps.
class MapWatch {
public:
    explicit MapWatch(const std::string& display)
    {
        connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection)) {
            return;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            pidAtom = atom->atom;
            free(atom);
        }
        xcb_flush(connection);
        ok = true;
    }

    ~MapWatch()
    {
        if (connection) {
            xcb_disconnect(connection);
        }
    }

    bool Ok() const { return ok; }

    void Drain()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            free(event);
        }
    }

    // The time when a window of the process is first mapped; a window manager's
    // frame, which carries no process id, counts as the process's.
    std::optional<Clock::time_point> WaitForMap(pid_t pid)
    {
        const auto end = Clock::now() + kMapLimit;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        while (Clock::now() < end) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const auto when = Clock::now();
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window =
                    mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                free(event);
                if (mapped && OwnedBy(window, pid)) {
                    return when;
                }
            }
            if (xcb_connection_has_error(connection)) {
                return std::nullopt;
            }
            poll(&fd, 1, static_cast<int>(kPollStep.count()));
        }
        return std::nullopt;
    }

private:
    bool OwnedBy(xcb_window_t window, pid_t pid)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        bool owned = true;
        if (reply && xcb_get_property_value_length(reply) == 4) {
            owned = *static_cast<uint32_t*>(xcb_get_property_value(reply)) == uint32_t(pid);
        }
        free(reply);
        return owned;
    }

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = XCB_ATOM_NONE;
    bool ok = false;
};

// Qt's libraries bring the GL dispatch libraries in any case; the driver and
// its LLVM come only with Qt's OpenGL integration.
bool GlDriverLoaded(pid_t pid)
{
    const std::string maps = ReadFile("/proc/" + std::to_string(pid) + "/maps");
    return maps.find("_dri.so") != std::string::npos || maps.find("libLLVM") != std::string::npos;
}

// The shared libraries the loader brings in before main, by name.
std::set<std::string> LoadedLibraries(const std::string& program)
{
    std::set<std::string> names;
    const std::string command = "LD_TRACE_LOADED_OBJECTS=1 '" + program + "' 2>/dev/null";
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, out)) {
            std::istringstream words(line);
            std::string name;
            if (words >> name) {
                names.insert(name.substr(name.rfind('/') + 1));
            }
        }
        pclose(out);
    }
    return names;
}

struct Program {
    const char* title;
    std::vector<std::string> argv;
    bool frontEnd;
    std::vector<double> times;
    // Whether the OpenGL driver was loaded, per launch.
    std::vector<bool> gl;
};

class Bench {
public:
    Bench(const std::string& buildDir, const std::string& sample, MapWatch& watch)
        : build(buildDir), sample(sample), watch(watch)
    {}

    bool LayOutSample()
    {
        const int status = Run({"/bin/sh", EMU_SOURCE_DIR "/tools/sample/layout.sh", sample,
                                kDevice, build + "/app/tools/kup"},
                               env);
        std::istringstream lines(ReadFile(sample + "/env"));
        for (std::string line; std::getline(lines, line);) {
            env.Set(line);
        }
        env.Unset("OrvaneOS_OVM_HOME");
        return status == 0;
    }

    std::vector<std::string> FrontEnd() const
    {
        return {build + "/app/emulator", "-ovm", kDevice, "-path", sample + "/home"};
    }

    std::vector<std::string> Bare() const { return {build + "/bench/startup_bare_window"}; }

    // The front end leaves Qt's OpenGL integration out unless the variable is
    // set; the yardstick is given the same choice.
    Environment BareEnvironment() const
    {
        Environment bare = env;
        if (!std::getenv(kGlIntegration)) {
            bare.Set(std::string(kGlIntegration) + "=none");
        }
        return bare;
    }

    // Launch to first map in ms; the program is stopped afterwards.
    std::optional<double> Launch(Program& program)
    {
        const Environment launchEnv = program.frontEnd ? env : BareEnvironment();
        watch.Drain();
        const auto start = Clock::now();
        const pid_t pid = Spawn(program.argv, launchEnv, true);
        const std::optional<Clock::time_point> mapped = watch.WaitForMap(pid);
        if (mapped) {
            program.gl.push_back(GlDriverLoaded(pid));
        }
        Stop(program, pid);
        if (!mapped) {
            return std::nullopt;
        }
        return std::chrono::duration<double, std::milli>(*mapped - start).count();
    }

    // The front end's resident set once the guest reports it is up, in MiB.
    std::optional<double> ResidentWithGuestUp(const Program& frontEnd, bool* glLoaded)
    {
        const std::string log = sample + "/home/" + kDevice + "/Emulator.log";
        std::remove(log.c_str());
        const pid_t pid = Spawn(frontEnd.argv, env, true);
        const auto end = Clock::now() + kGuestLimit;
        bool up = false;
        while (!up && Clock::now() < end && waitpid(pid, nullptr, WNOHANG) == 0) {
            up = ReadFile(log).find("OsStartIsOk") != std::string::npos;
            std::this_thread::sleep_for(kPollStep);
        }
        std::optional<double> mib;
        if (up) {
            const std::string proc = "/proc/" + std::to_string(pid);
            std::istringstream status(ReadFile(proc + "/status"));
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("VmRSS:", 0) == 0) {
                    mib = std::strtod(line.c_str() + 6, nullptr) / 1024.0;
                }
            }
            *glLoaded = GlDriverLoaded(pid);
        }
        Stop(frontEnd, pid);
        return mib;
    }

private:
    // The front end stops its engine when asked through its own command.
    void Stop(const Program& program, pid_t pid)
    {
        if (program.frontEnd) {
            Run({build + "/app/emulator", "stop", kDevice}, env);
        } else {
            kill(pid, SIGTERM);
        }
        Reap(pid, kExitLimit);
    }

    const std::string build;
    const std::string sample;
    MapWatch& watch;
    Environment env;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Both programs must pay the same loading for the ratio to mean anything.
bool SameLibraries(const Program& frontEnd, const Program& bare)
{
    const std::set<std::string> ours = LoadedLibraries(frontEnd.argv[0]);
    const std::set<std::string> theirs = LoadedLibraries(bare.argv[0]);
    if (ours.empty() || ours != theirs) {
        std::fprintf(stderr,
                     "bench_startup: the yardstick does not load the front end's libraries:");
        for (const std::string& name : ours) {
            if (!theirs.count(name)) {
                std::fprintf(stderr, " -%s", name.c_str());
            }
        }
        for (const std::string& name : theirs) {
            if (!ours.count(name)) {
                std::fprintf(stderr, " +%s", name.c_str());
            }
        }
        std::fprintf(stderr, "\n");
        return false;
    }
    std::printf("Both load the same %zu shared libraries.\n", ours.size());
    return true;
}

// Every launch of both must have had the OpenGL driver loaded, or none.
bool SameGl(const Program& frontEnd, const Program& bare)
{
    std::vector<bool> all = frontEnd.gl;
    all.insert(all.end(), bare.gl.begin(), bare.gl.end());
    const bool loaded = !all.empty() && all.front();
    if (std::any_of(all.begin(), all.end(), [&](bool gl) { return gl != loaded; })) {
        std::fprintf(stderr, "bench_startup: the OpenGL driver was loaded in some launches only\n");
        return false;
    }
    std::printf("OpenGL driver %s in both (%s=%s).\n", loaded ? "loaded" : "not loaded",
                kGlIntegration,
                std::getenv(kGlIntegration) ? std::getenv(kGlIntegration) : "unset");
    return true;
}

void PrintRuns(const Program& program)
{
    std::printf("%-16s median %6.1f ms  (", program.title, Median(program.times));
    for (size_t i = 0; i < program.times.size(); ++i) {
        std::printf("%s%.0f", i ? " " : "", program.times[i]);
    }
    std::printf(")\n");
}
}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        std::fprintf(stderr, "bench_startup: cannot find its own folder\n");
        return 1;
    }
    const std::string build = Dirname(Dirname(self));

    VirtualDisplay virtualDisplay;
    const char* shown = std::getenv("DISPLAY");
    std::string display = shown ? shown : "";
    if (display.empty()) {
        if (!virtualDisplay.Start()) {
            std::fprintf(stderr, "bench_startup: no display and no virtual X server\n");
            return 1;
        }
        display = virtualDisplay.name;
        setenv("DISPLAY", display.c_str(), 1);
    }
    MapWatch watch(display);
    if (!watch.Ok()) {
        std::fprintf(stderr, "bench_startup: cannot open display %s\n", display.c_str());
        return 1;
    }

    char folder[] = "/tmp/bench_startup.XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "bench_startup: no temporary folder\n");
        return 1;
    }
    Bench bench(build, std::string(folder) + "/sample", watch);
    int result = 0;
    if (!bench.LayOutSample()) {
        std::fprintf(stderr, "bench_startup: cannot lay out the sample device\n");
        result = 1;
    }

    Program frontEnd{"front end", bench.FrontEnd(), true, {}, {}};
    Program bare{"bare Qt window", bench.Bare(), false, {}, {}};
    if (result == 0 && !SameLibraries(frontEnd, bare)) {
        result = 1;
    }
    std::printf("Launch to the first mapped window on %s, %d runs each:\n", display.c_str(), runs);
    // The first pair warms the file cache and gives the device its snapshot.
    for (int round = 0; round <= runs && result == 0; ++round) {
        for (Program* program : {&frontEnd, &bare}) {
            const std::optional<double> ms = bench.Launch(*program);
            if (!ms) {
                std::fprintf(stderr, "bench_startup: no window from %s\n", program->title);
                result = 1;
                break;
            }
            if (round > 0) {
                program->times.push_back(*ms);
            }
        }
    }
    if (result == 0) {
        PrintRuns(frontEnd);
        PrintRuns(bare);
        std::printf("ratio            %.2f\n", Median(frontEnd.times) / Median(bare.times));
        if (!SameGl(frontEnd, bare)) {
            result = 1;
        }
        bool glLoaded = false;
        if (const std::optional<double> mib = bench.ResidentWithGuestUp(frontEnd, &glLoaded)) {
            std::printf(
                "front end resident memory with the guest up: %.1f MiB (OpenGL driver %s)\n", *mib,
                glLoaded ? "loaded" : "not loaded");
        } else {
            std::fprintf(stderr, "bench_startup: the guest did not come up\n");
            result = 1;
        }
    }
    Run({"/bin/rm", "-rf", folder}, Environment());
    return result;
}
