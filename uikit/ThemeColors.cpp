/*
 * Derives state colours by scaling the alpha or by blending a colour towards white or black,
 * whichever is further from its own brightness.
 */
#include "uikit/ThemeColors.h"

#include <algorithm>

namespace {
constexpr double kDisabledAlpha = 0.58;
constexpr double kHoverMix = 0.2;
constexpr double kPressedMix = 0.4;

int Mix(int a, int b, double t)
{
    // The cast cuts the fraction off: 127 towards 255 at 0.2 is 152.6 and gives 152.
    return static_cast<int>(a * (1.0 - t) + b * t);
}

QColor TowardsContrast(const QColor& color, double t)
{
    // The largest channel is the HSV value, so pure blue counts as light.
    const int value = std::max({color.red(), color.green(), color.blue()});
    const bool dark = value / 255.0 < 0.5;
    return MixColor(color, dark ? QColor(Qt::white) : QColor(Qt::black), t);
}
}  // namespace

QColor DeriveDisabledColor(const QColor& color)
{
    QColor result = color;
    result.setAlpha(static_cast<int>(color.alpha() * kDisabledAlpha));
    return result;
}

QColor DeriveHoverColor(const QColor& color)
{
    return TowardsContrast(color, kHoverMix);
}

QColor DerivePressedColor(const QColor& color)
{
    return TowardsContrast(color, kPressedMix);
}

QColor MixColor(const QColor& a, const QColor& b, double t)
{
    return QColor(Mix(a.red(), b.red(), t), Mix(a.green(), b.green(), t),
                  Mix(a.blue(), b.blue(), t), Mix(a.alpha(), b.alpha(), t));
}
