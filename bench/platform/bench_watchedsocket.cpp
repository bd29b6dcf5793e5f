// What the gate in front of every engine call costs: a look at the engine's
// listening socket through its own descriptors, beside a read of the tables
// of listeners. The socket sits behind n other descriptors, as an engine's
// does behind its disks and devices; the look finds it once and goes to its
// number from then on.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/PortListener.h"

namespace {
// n descriptors, then a socket listening on 127.0.0.1 at a port of the
// kernel's choosing; all closed at the end.
class Listener {
public:
    explicit Listener(int n)
    {
        for (int i = 0; i < n; ++i) {
            fillers.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        }
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        struct stat status {};
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd, 1) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::fstat(fd, &status) != 0) {
            return;
        }
        port = ntohs(address.sin_port);
        inode = quint64(status.st_ino);
    }
    ~Listener()
    {
        for (const int filler : fillers) {
            ::close(filler);
        }
        ::close(fd);
    }
    int port = 0;
    quint64 inode = 0;

private:
    std::vector<int> fillers;
    int fd = -1;
};

void BM_WatchedSocket_Look(benchmark::State& state)
{
    const Listener listener(int(state.range(0)));
    const Platform::WatchedSocket socket(::getpid(), listener.inode);
    if (listener.port == 0 || socket.Look() != Platform::SocketState::Listening) {
        state.SkipWithError("the socket is not seen listening");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(socket.Look());
    }
}
BENCHMARK(BM_WatchedSocket_Look)->Arg(12)->Arg(1000);

void BM_TakersOf(benchmark::State& state)
{
    const Listener listener(int(state.range(0)));
    if (listener.port == 0 || !Platform::TakersOf(listener.port, ::getpid()).pids) {
        state.SkipWithError("the socket is not seen in the tables");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Platform::TakersOf(listener.port, ::getpid()));
    }
}
BENCHMARK(BM_TakersOf)->Arg(12)->Arg(1000);
}  // namespace

BENCHMARK_MAIN();
