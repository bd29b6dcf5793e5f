// The minimise and exit buttons of the frameless device window, with their
// own hover tips. The exit button removes the device's "<name>Ov.ini" file and
// stops the engine, or quits when none runs. GUI thread.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

#include "window/toolbar/ToolBarSources.h"

class QToolButton;
class TipsWidget;

class WindowManagementWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr char kMinimizeName[] = "minimizeButton";
    static constexpr char kExitName[] = "exitButton";
    static constexpr char kMinimizeIcon[] = "minimize-window";
    static constexpr char kCloseIcon[] = "close-window";
    static constexpr char kDeviceFileSuffix[] = "Ov.ini";
    static constexpr int kTipOffsetX = 20;

    // engine: what the exit button stops (the toolbar's sources hand the
    // engine manager).
    explicit WindowManagementWidget(EngineRun engine, QWidget* parent = nullptr);
    ~WindowManagementWidget() override;

    void RetranslateUi();

    // The file the exit button removes; empty without a usable device name.
    static QString DeviceFilePath();

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void OnSkinChanged();

private:
    void OnMinimize();
    void OnExit();
    void ShowTip(QObject* watched);

    const EngineRun engine;
    QToolButton* minimizeButton = nullptr;
    QToolButton* exitButton = nullptr;
    std::unique_ptr<TipsWidget> tips;
};
