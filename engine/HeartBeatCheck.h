// The engine watch shared by the heartbeat and the restart watchdog: the first
// contact, then the front end's state with its rechecks. Free functions that
// block on the calling watcher's thread (each engine call up to the client's
// deadline, each recheck a second's sleep); never call them on the GUI thread.
#pragma once

#include <functional>

class EmulatorClient;

namespace HeartBeatCheck {

constexpr int kRechecks = 2;
constexpr int kRecheckSleepMs = 1000;

// The engine a watch looks at: its control service, whether its process
// still runs, and whether its own socket still listens on its port (nothing
// is sent once it does not; without the function, it does). Handed by the
// watch's owner, which keeps them alive.
struct Engine {
    EmulatorClient* client = nullptr;
    std::function<bool()> isRunning;
    std::function<bool()> serves;
};

// The engine's control service answered getVmState, whatever the state.
bool Contact(const Engine& engine);

// The state could not be sent and the engine process is gone, and still so
// after the rechecks. A failed call while the engine process runs (a busy
// engine) counts as nothing.
bool Lost(const Engine& engine);

}  // namespace HeartBeatCheck
