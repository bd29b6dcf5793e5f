// The TV remote's direction pad: four arrows and "ok" over a round
// background, each a themed image button whose press and release go to the
// guest as key-down and key-up of the button's object name. GUI thread.
#pragma once

#include <QList>
#include <QStringList>

#include "panels/PanelWidget.h"

class QLabel;
class RemoteControlBtn;
class RemoteControlModule;

class WidgetRemoteControl : public PanelWidget {
    Q_OBJECT

public:
    static constexpr char kBackgroundImage[] = "%1/btn-remote-background";
    static constexpr char kDefaultImagePattern[] = "btn-remote-%1-default";
    static constexpr char kPressedImagePattern[] = "btn-remote-%1-checked";
    static constexpr int kInactiveBackgroundAlpha = 127;
    static constexpr int kContentWidth = 358;
    static constexpr int kContentHeight = 274;

    // Index i names the image of entry i of the button list.
    static const QStringList& RemoteButtonNames();

    WidgetRemoteControl(RemoteControlModule* module, QWidget* parent);

    void RetranslateUi();
    // Showing the pad leaves the buttons' enabled state as it is.
    void setVisible(bool visible) override;

public slots:
    // Background and buttons from the current theme and the switch.
    void OnSkinChanged();

private:
    void InitButtons(const QList<RemoteControlBtn*>& buttons);
    void SendButton(RemoteControlBtn* button, bool pressed);
    QString AssetsDir() const;
    QPixmap LoadBackground() const;

    RemoteControlModule* remoteControlModule = nullptr;  // not owned
    RemoteControlBtn* upButton = nullptr;
    RemoteControlBtn* downButton = nullptr;
    RemoteControlBtn* leftButton = nullptr;
    RemoteControlBtn* rightButton = nullptr;
    RemoteControlBtn* okButton = nullptr;
    QLabel* backgroundLabel = nullptr;
    QList<RemoteControlBtn*> remoteButtons;
};
