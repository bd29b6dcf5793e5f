// One key of the TV remote's pad: a push button drawn only as its themed
// image, sized to it. GUI thread.
#pragma once

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

class RemoteControlBtn : public QPushButton {
    Q_OBJECT

public:
    static constexpr int kDisabledAlpha = 128;

    RemoteControlBtn(const QString& imagePath, QWidget* parent = nullptr);

    // Loads the image, faded while the button is disabled; the size stays.
    void SetPixmap(const QString& path);
    QPixmap GetPixmap() const { return pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap pixmap;
    const QPainter::RenderHints renderHints =
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform;
};
