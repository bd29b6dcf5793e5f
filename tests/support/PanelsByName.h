// The ten panels of a UI composition root, each by a name for the messages of
// a test that walks them all. GUI thread.
#pragma once

#include <QMap>
#include <QString>

#include "panels/WidgetAbout.h"
#include "panels/WidgetBugReport.h"
#include "panels/WidgetGesture.h"
#include "panels/WidgetNetwork.h"
#include "panels/WidgetPushButton.h"
#include "panels/WidgetRemoteControl.h"
#include "panels/WidgetSettings.h"
#include "panels/WidgetVirtualSensor.h"
#include "uikit/Panel.h"
#include "window/EmulatorUiController.h"

namespace TestSupport {

inline QMap<QString, Panel*> PanelsByName(const EmulatorUiController* ui)
{
    return {{QStringLiteral("about"), ui->GetAboutPanel()},
            {QStringLiteral("battery"), ui->GetBatteryPanel()},
            {QStringLiteral("bug report"), ui->GetBugReportPanel()},
            {QStringLiteral("gesture"), ui->GetGesturePanel()},
            {QStringLiteral("gps"), ui->GetGpsPanel()},
            {QStringLiteral("network"), ui->GetNetworkPanel()},
            {QStringLiteral("power button"), ui->GetPushButtonPanel()},
            {QStringLiteral("remote control"), ui->GetRemoteControlPanel()},
            {QStringLiteral("settings"), ui->GetSettingsPanel()},
            {QStringLiteral("virtual sensors"), ui->GetVirtualSensorPanel()}};
}

}  // namespace TestSupport
