/*
 * Asks the engine for a sign of life and calls it lost only when a send fails and its process is
 * gone, on the first try and on each recheck.
 */
#include "engine/HeartBeatCheck.h"

#include <QThread>

#include "engine/EmulatorClient.h"
#include "gen/emulator-controller.pb.h"

namespace ctl = android::emulation::control;

namespace HeartBeatCheck {
namespace {
bool Serves(const Engine& engine)
{
    return !engine.serves || engine.serves();
}

bool SendFailed(const Engine& engine)
{
    ctl::EmulatorState state;
    state.set_emulatorstatus(ctl::EmulatorState::IsConnected);
    int qemuStatus = 0;
    const bool sent = Serves(engine) && engine.client->SendEmulatorState(state, qemuStatus) == 0;
    // The process is looked at after the send, and only if that failed.
    return !sent && !engine.isRunning();
}
}  // namespace

bool Contact(const Engine& engine)
{
    int vmState = 0;
    return Serves(engine) && engine.client->GetVmState(vmState) == 0;
}

bool Lost(const Engine& engine)
{
    bool failed = SendFailed(engine);
    // One good send or a running process ends the loop; a dead engine takes three tries and two
    // sleeps.
    for (int i = 0; failed && i < kRechecks; ++i) {
        failed = SendFailed(engine);
        QThread::msleep(kRecheckSleepMs);
    }
    return failed;
}

}  // namespace HeartBeatCheck
