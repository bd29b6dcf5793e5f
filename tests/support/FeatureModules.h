// The six feature modules of a UI composition root, in the order it builds
// them.
#pragma once

#include <QList>
#include <QObject>

#include "engine/BatteryModule.h"
#include "engine/BugReportModule.h"
#include "engine/GpsModule.h"
#include "engine/NetworkModule.h"
#include "engine/RemoteControlModule.h"
#include "engine/VirtualSensorModule.h"
#include "window/EmulatorUiController.h"

namespace TestSupport {

inline QList<QObject*> FeatureModules(const EmulatorUiController* ui)
{
    return {ui->GetBatteryModule(), ui->GetGpsModule(),           ui->GetBugReportModule(),
            ui->GetNetworkModule(), ui->GetVirtualSensorModule(), ui->GetRemoteControlModule()};
}

}  // namespace TestSupport
