// Decides which commands the side toolbar offers for the skin's device type,
// creates them as device actions in a fixed order, wires the key actions to
// their buttons, enables the supported ones once the guest has started, and
// re-applies icons and texts on a theme or language switch. Owned by the
// toolbar host. GUI thread.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include "window/toolbar/ToolBarSources.h"

class DeviceAction;
class Panel;
namespace PlayerApi {
class ToolBar;
}

class ToolBarController : public QObject {
    Q_OBJECT

public:
    static constexpr int kToolBarWidth = 48;
    // Phones at least this large (inches) give battery, gps and network buttons.
    static constexpr double kLargePhoneDiagonal = 6.0;

    ToolBarController(PlayerApi::ToolBar* toolBar, const ToolBarSources& sources, QObject* parent);
    // The short form, for code that has no sources at hand: those of the
    // program's composition root (EmulatorUiController::GetInstance()). The
    // window hands its controller its own sources, so nothing calls it.
    ToolBarController(PlayerApi::ToolBar* toolBar, QObject* parent);
    ~ToolBarController() override;

    // Re-texts every action the device type has after a language switch.
    void RetranslateActions();
    // The same, under the names the language switch calls per device type.
    void RetranslatePhoneActions() { RetranslateActions(); }
    void RetranslateTvActions() { RetranslateActions(); }
    void RetranslateCarActions() { RetranslateActions(); }
    void RetranslateWearableActions() { RetranslateActions(); }

    // The action of that name ("power", "battery", ...); null when the device
    // type has none.
    DeviceAction* GetDeviceAction(const QString& name) const;

signals:
    // Per gated action after UpdateCapabilities set it; GUI thread.
    void UpdateTips(QString name);

public slots:
    void UpdateCapabilities();
    void UpdateActionIcons();

private:
    // The text comes from the action's name.
    void AddAction(DeviceAction* action, QAction::Priority priority, const QKeySequence& shortcut,
                   bool compatible);
    void AddKeyAction(const QString& name, QAction::Priority priority, const QKeySequence& shortcut,
                      bool compatible);
    void AddPanelAction(const QString& name, Panel* panel, QAction::Priority priority,
                        bool compatible);
    void AddPhonePanelActions();
    void AddSeparator();
    void AddVolumeActions();
    void AddScreenshotAction();
    void AddReportSettingsAboutHelp();
    void BuildPhoneActions();
    void BuildTvActions();
    void BuildCarActions();
    void BuildWearableActions();
    void BuildCommonTail(bool phone);

    PlayerApi::ToolBar* toolBar = nullptr;  // not owned
    ToolBarSources sources;

    // Every action, in the order built; owned.
    QList<DeviceAction*> actions;
    // The gated ones among them; owns nothing.
    QList<DeviceAction*> capabilityActions;
};
