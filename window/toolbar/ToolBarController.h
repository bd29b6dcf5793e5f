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
class KeyAction;
class PanelAction;
namespace PlayerApi {
class ToolBar;
}

class ToolBarController : public QObject {
    Q_OBJECT

public:
    static constexpr int kToolBarWidth = 48;
    // Phones at least this large (inches) give battery, gps and network buttons.
    static constexpr double kLargePhoneDiagonal = 6.0;

    // Takes the capabilities, the diagonal and the panels from the UI
    // composition root.
    ToolBarController(PlayerApi::ToolBar* toolBar, QObject* parent);
    ToolBarController(PlayerApi::ToolBar* toolBar, const ToolBarSources& sources,
                      QObject* parent);
    ~ToolBarController() override;

    void RetranslatePhoneActions();
    void RetranslateTvActions();
    void RetranslateCarActions();
    void RetranslateWearableActions();

    // The action of that name ("power", "battery", ...); null when the device
    // type has none.
    DeviceAction* GetDeviceAction(const QString& name) const;

signals:
    void UpdateTips(QString name);

public slots:
    void UpdateCapabilities();
    void UpdateActionIcons();

private:
    DeviceAction* AddAction(DeviceAction* action, const QString& text,
                            QAction::Priority priority, const QKeySequence& shortcut,
                            bool compatible);
    KeyAction* AddKeyAction(const QString& name, const QString& text,
                            QAction::Priority priority, const QKeySequence& shortcut,
                            bool compatible);
    PanelAction* AddPanelAction(const QString& name, Panel* panel, const QString& text,
                                QAction::Priority priority, bool compatible);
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
    void ConnectKeyButtons();
    void Retranslate(const QStringList& names);

    PlayerApi::ToolBar* toolBar = nullptr;  // not owned
    ToolBarSources sources;

    PanelAction* battery = nullptr;
    PanelAction* gps = nullptr;
    PanelAction* network = nullptr;
    PanelAction* virtualsensor = nullptr;
    PanelAction* settings = nullptr;
    PanelAction* bugReport = nullptr;
    PanelAction* about = nullptr;
    PanelAction* remotecontrol = nullptr;
    PanelAction* pushbutton = nullptr;
    KeyAction* rotateLeft = nullptr;
    KeyAction* rotateRight = nullptr;
    KeyAction* screenshot = nullptr;
    KeyAction* soundUp = nullptr;
    KeyAction* soundDown = nullptr;
    KeyAction* power = nullptr;
    KeyAction* help = nullptr;
    KeyAction* back = nullptr;
    KeyAction* home = nullptr;
    KeyAction* overview = nullptr;
    KeyAction* zoom = nullptr;

    // Filled at the end of construction; null entries for absent actions.
    QList<DeviceAction*> panelActions;
    QList<DeviceAction*> keyActions;
    QList<DeviceAction*> capabilityActions;  // the same objects; owns nothing
};
