// The "saving" box with an animation that covers the device while the engine
// saves its snapshot on exit: 200 x 200, frameless, rounded, white or black
// after the stored theme. Shown once and kept until the process ends: a close
// (a further stop closes the boxes that are open) or Escape leaves it up, so
// the window never looks like a live device meanwhile. GUI thread.
#pragma once

#include <QDialog>

class LoadingWidget : public QDialog {
    Q_OBJECT

public:
    static constexpr int kSize = 200;
    static constexpr char kAnimation[] = ":/common/Loading";

    explicit LoadingWidget(QWidget* parent = nullptr);
    ~LoadingWidget() override;

    // Nothing: the box stays.
    void reject() override;

protected:
    // Follows the stored theme and the current language on every repaint.
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
