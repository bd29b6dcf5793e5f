// The colours the artwork is drawn in, one palette per theme. Changing a
// colour here changes every picture and state variant that uses it.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

struct Palette {
    QString name;  // the theme folder: "light" or "dark"

    // The side toolbar: the backgrounds its icons sit on, and the icon colours.
    QColor bar, barHover, barChecked;
    QColor icon, iconHover, iconDisabled, iconChecked, iconActive;
    QColor badge;  // the "feature on" dot of the panel icons

    // Dialog frames: title-bar buttons.
    QColor titleIcon, titleIconHover, closeHover;

    // Content: controls and pictures.
    QColor surface, field, border, track, muted, text;
    QColor accent, accentHover, accentPressed, danger;
    QColor card, limb, watchBody;
    QColor padBase, padKey, padKeyBorder;
    QColor dialRing, dialTick, dialKey;
    QColor compassBand, compassFace;

    static QList<Palette> Themes();
};

QColor Mix(const QColor& a, const QColor& b, double t);
