// A slider over values with a fixed number of decimals: the integer slider
// underneath holds value x 10^decimals, and the double setters and signals
// scale on the way in and out. GUI thread.
#pragma once

#include <QSlider>

class DoubleSliderCommon : public QSlider {
    Q_OBJECT

public:
    DoubleSliderCommon(int decimals, QWidget* parent = nullptr);

    // Each bound times 10^decimals, truncated toward zero.
    void SetRange(double minimum, double maximum);
    // value times 10^decimals rounded to the nearest whole number, then
    // clamped to the range as QSlider does.
    void SetValue(double value);
    int Decimals() const { return decimals; }

signals:
    // QSlider's sliderMoved and valueChanged scaled back; both on the GUI thread.
    void SliderMoved(double val);
    void ValueChanged(double val);

protected slots:
    void SliderMovedIntToDouble(int val);
    void ValueChangedIntToDouble(int val);

private:
    int Factor() const;

    const int decimals;
};
