#include "engine/HeartBeatCheck.h"

#include <QThread>

#include "engine/EmulatorClient.h"
#include "engine/QemuManager.h"
#include "gen/emulator-controller.pb.h"

namespace ctl = android::emulation::control;

namespace HeartBeatCheck {
namespace {
bool SendFailed()
{
    ctl::EmulatorState state;
    state.set_emulatorstatus(ctl::EmulatorState::IsConnected);
    int qemuStatus = 0;
    const bool sent = EmulatorClient::GetInstance()->SendEmulatorState(state, qemuStatus) == 0;
    return !sent && !QemuManager::GetInstance()->IsRunning();
}
}  // namespace

bool Contact()
{
    int vmState = 0;
    return EmulatorClient::GetInstance()->GetVmState(vmState) == 0;
}

bool Lost()
{
    bool failed = SendFailed();
    for (int i = 0; failed && i < kRechecks; ++i) {
        failed = SendFailed();
        QThread::msleep(kRecheckSleepMs);
    }
    return failed;
}

}  // namespace HeartBeatCheck
