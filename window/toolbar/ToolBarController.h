// Placeholder: the toolbar controller is being built.
#pragma once

#include <QObject>

namespace PlayerApi {
class ToolBar;
}

class ToolBarController : public QObject {
    Q_OBJECT

public:
    ToolBarController(PlayerApi::ToolBar* toolBar, QObject* parent) : QObject(parent), toolBar(toolBar) {}

    void RetranslatePhoneActions() {}
    void RetranslateTvActions() {}
    void RetranslateCarActions() {}
    void RetranslateWearableActions() {}

public slots:
    void UpdateActionIcons() {}

private:
    PlayerApi::ToolBar* toolBar = nullptr;
};
