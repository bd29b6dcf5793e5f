// The device picture around the guest screen. This part knows whether the
// guest has started and shows the white flash of a screenshot. GUI thread.
#pragma once

#include <QWidget>

class SkinView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFlashMs = 200;
    static constexpr double kFlashStartOpacity = 0.8;
    static constexpr char kFlashObjectName[] = "screenshotFlash";

    // Connects to the hub's OsStartIsOk; build it before the other consumers.
    explicit SkinView(QWidget* parent = nullptr);

    bool IsOsStarted() const { return osStarted; }

    // A frameless white dialog over the view that fades from 0.8 to nothing
    // in kFlashMs and then deletes itself; returns at once.
    void ShowScreenshotFlash();

public slots:
    void OnOsStartIsOk();

private:
    bool osStarted = false;
};
