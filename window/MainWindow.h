// The never-shown holder of the device window: its construction builds the
// whole window through the composition root and lays the skin view and the
// toolbar side by side in the skinned window; Init shows it and publishes the
// first window record; its destructor saves the orientation and deletes the
// window tree. GUI thread.
#pragma once

#include <QWidget>

class PlayerSkinnedWindow;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLayoutStretch = 32;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the device window; called once after construction, before the
    // engine starts.
    void Init();

    PlayerSkinnedWindow* SkinnedWindow() const { return skinnedWindow; }

private:
    void SetupLayout();

    PlayerSkinnedWindow* skinnedWindow = nullptr;  // owned
};
