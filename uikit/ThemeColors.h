// How a theme's disabled, hover and pressed colours follow from a role's base
// colour when theme.ini does not give them. Pure functions, any thread.
#pragma once

#include <QColor>

// Same red, green and blue; alpha times 0.58.
QColor DeriveDisabledColor(const QColor& color);
// A fifth of the way to white for a dark colour (HSV value below 0.5), else to black.
QColor DeriveHoverColor(const QColor& color);
// As the hover colour, two fifths of the way.
QColor DerivePressedColor(const QColor& color);
// Each channel, alpha included: int(a * (1 - t) + b * t).
QColor MixColor(const QColor& a, const QColor& b, double t);
