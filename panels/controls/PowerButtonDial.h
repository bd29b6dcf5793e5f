// A wearable's crown: a themed ring with an arrow turned by the dial's value,
// whose centre square is the power key (press, release) while a drag inside
// it turns the dial through QDial's own pointer handling. The key goes to the
// process-wide push-button module; value changes are the owner's to send.
// GUI thread.
#pragma once

#include <QDial>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QString>

#include "panels/controls/DialPixmaps.h"

class Theme;

class PowerButtonDial : public QDial {
    Q_OBJECT

public:
    static constexpr char kBackgroundImage[] = "/powerbutton-background";
    static constexpr char kArrowImage[] = "/powerbutton-arrow";
    static constexpr char kArrowPressedImage[] = "/powerbutton-arrow-pressed";
    static constexpr char kArrowDisabledImage[] = "/powerbutton-arrow-disable";
    static constexpr int kImageSize = 140;
    static constexpr int kCenterX = 70;
    static constexpr int kCenterY = 70;
    // Half the side of the square around the centre that acts as the key.
    static constexpr int kCenterReach = 48;
    static constexpr int kDisabledAlpha = 128;

    explicit PowerButtonDial(QWidget* parent = nullptr);

    // Takes the current theme and loads the normal ring and arrow.
    void InitUi();
    // The theme changed: the new theme's ring and normal arrow.
    void OnSkinChanged();
    // The value at which the arrow is drawn.
    void SetArrowValue(int value);
    // Inside the 97 x 97 square about the centre (a square, not a circle).
    bool IsInCenter(const QPoint& point) const;

    int GetArrowValue() const { return arrowValue; }
    QString GetArrowPath() const { return arrowPath; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LoadPixmaps();
    // The current theme's ring and normal arrow.
    void LoadNormalImages();
    // Puts the theme's image of that name in place of the arrow.
    void ShowArrow(const char* name);
    // The normal arrow, repainted, and the power key let go.
    void ReleaseKey();
    QString AssetsDir() const;

    QPixmap background;
    QPixmap arrow;
    FittedDialPixmaps fitted;
    const float fullAngle = 360.0f;
    const QPainter::RenderHints renderHints =
        QPainter::Antialiasing | QPainter::SmoothPixmapTransform;
    int arrowValue = 0;
    QString backgroundPath;
    QString arrowPath;
    Theme* theme = nullptr;  // not owned
    QPoint center;
    QPoint lastMousePos;
    bool mousePressed = false;
};
