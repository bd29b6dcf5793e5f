// A dark tool-tip bubble with a small downward arrow under its left part, for
// the toolbar, the window buttons and some panels. Its owner shows, hides and
// moves it. GUI thread.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

class TipsWidget : public QWidget {
    Q_OBJECT

public:
    explicit TipsWidget(QWidget* parent = nullptr);
    ~TipsWidget() override;

    // The bubble becomes the label's natural size plus 16 each way.
    void SetText(QString text);
    // The bubble with its arrow: the owner moves the tip to the arrow's point
    // minus this height.
    QSize GetTipSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label = nullptr;
    int bubbleWidth = 0;
    int bubbleHeight = 0;
};
