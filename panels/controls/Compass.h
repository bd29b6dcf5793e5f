// A dial drawn as a compass rose whose arrow turns with the value; value,
// range, keys and mouse are the plain QDial's. The images come from the
// current theme and are reloaded on a theme change and on enabling or
// disabling. GUI thread.
#pragma once

#include <QDial>
#include <QPainter>
#include <QPixmap>

#include "panels/controls/DialPixmaps.h"

class Compass : public QDial {
    Q_OBJECT
    // The arrow's turn in degrees at the end of the range.
    Q_PROPERTY(float maxAngle READ MaxAngle WRITE SetMaxAngle)

public:
    static constexpr int kImageSize = 56;
    static constexpr int kEnabledOpacity = 255;
    static constexpr int kDisabledOpacity = 128;
    static constexpr char kBackgroundImage[] = "/boussole_background";
    static constexpr char kArrowImage[] = "/boussole_arrow";
    static constexpr char kDisabledArrowImage[] = "/boussole_arrow_disabled";

    explicit Compass(QWidget* parent = nullptr);
    ~Compass() override;

    // Reloads the images of the current theme.
    void OnSkinChanged();

    float MaxAngle() const { return maxAngle; }
    void SetMaxAngle(float angle) { maxAngle = angle; }

    void SetBackgroundPixmap(const QPixmap& pixmap);
    QPixmap BackgroundPixmap() const;

    // The arrow image turned clockwise by angle about its centre (by
    // 360 - angle when clockwise is false), cut back to its own size.
    static QPixmap RotatePixmap(const QPixmap& pixmap, float angle, bool clockwise);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LoadPixmaps();
    // The arrow's turn for the current value, in degrees clockwise.
    float ArrowAngle() const;

    QPixmap background;
    QPixmap arrow;
    float maxAngle = 180;
    QPainter::RenderHints renderHints;
    FittedDialPixmaps fitted;
};
