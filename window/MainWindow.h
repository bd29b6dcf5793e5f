// The never-shown root of the device window: builds the skinned window, shows it
// at start-up and writes the orientation back when the event loop has ended.
// GUI thread.
#pragma once

#include <QWidget>

class MainWindow : public QWidget {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the device window; called once after construction.
    void Init();

    QWidget* SkinnedWindow() const { return skinnedWindow_; }

private:
    QWidget* skinnedWindow_ = nullptr;
};
