// The never-shown holder of the device window: its construction lays the
// skin view and the toolbar of the window that the composition root has built
// side by side in the skinned window; Init shows it and publishes the first
// window record; its destructor saves the orientation and deletes the window
// tree. GUI thread.
#pragma once

#include <QWidget>

class EmulatorUiController;
class PlayerSkinnedWindow;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLayoutStretch = 32;

    // ui: the composition root that has built the window; it outlives this.
    explicit MainWindow(EmulatorUiController* ui, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the device window; called once after construction, before the
    // engine starts.
    void Init();

    PlayerSkinnedWindow* SkinnedWindow() const { return skinnedWindow; }

private:
    void SetupLayout();

    EmulatorUiController* const ui;
    PlayerSkinnedWindow* skinnedWindow = nullptr;  // owned
};
