/*
 * Maps doubles onto an integer slider by a power of ten. SetRange and SetValue scale up, while the
 * base class's own signals are caught and scaled back down, so a SetValue that moves the slider
 * also emits ValueChanged.
 */
#include "panels/controls/DoubleSliderCommon.h"

#include <QString>
#include <QtMath>

#include <cmath>
#include <limits>

namespace {
// A double beyond int would make the conversion undefined; the slider cannot
// go there anyway, so it ends at the nearer end of int.
int ClampToInt(double value)
{
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    if (value <= kMin) {
        return std::numeric_limits<int>::min();
    }
    if (value >= kMax) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}
}  // namespace

DoubleSliderCommon::DoubleSliderCommon(int decimalCount, QWidget* parent)
    : QSlider(parent), decimals(decimalCount)
{
    connect(this, &QAbstractSlider::sliderMoved, this, &DoubleSliderCommon::SliderMovedIntToDouble);
    connect(this, &QAbstractSlider::valueChanged, this,
            &DoubleSliderCommon::ValueChangedIntToDouble);
}

int DoubleSliderCommon::Factor() const
{
    // Nine decimals is the most whose factor still fits int.
    return static_cast<int>(qPow(10.0, decimals));
}

void DoubleSliderCommon::SetRange(double minimum, double maximum)
{
    const int factor = Factor();
    // Ordered comparisons with NaN are false, so it would slip through ClampToInt to the undefined
    // cast.
    if (std::isnan(minimum) || std::isnan(maximum)) {
        return;
    }
    setRange(ClampToInt(minimum * factor), ClampToInt(maximum * factor));
}

void DoubleSliderCommon::SetValue(double value)
{
    if (std::isnan(value)) {
        return;
    }
    const double scaled = value * Factor();
    // Through fixed notation, which rounds to the nearest whole number.
    const double bounded = qBound(double(std::numeric_limits<int>::min()), scaled,
                                  double(std::numeric_limits<int>::max()));
    bool ok = false;
    // 0.29 x 100 is 28.999999999999996 in floating point; a plain cast would give 28, this gives
    // 29.
    const int position = QString::number(bounded, 'f', 0).toInt(&ok, 10);
    setValue(ok ? position : ClampToInt(bounded));
}

void DoubleSliderCommon::SliderMovedIntToDouble(int val)
{
    emit SliderMoved(val / qPow(10.0, decimals));
}

void DoubleSliderCommon::ValueChangedIntToDouble(int val)
{
    // Reports the stored step, not the double that was set: with one decimal and 36.67 inside the
    // range, SetValue(36.67) stores 367 and emits 36.7.
    emit ValueChanged(val / qPow(10.0, decimals));
}
