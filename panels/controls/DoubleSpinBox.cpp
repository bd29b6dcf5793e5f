/*
 * Judges typed text by a replaceable validator; passing null to SetValidator brings back the spin
 * box's own check.
 */
#include "panels/controls/DoubleSpinBox.h"

DoubleSpinBox::DoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

void DoubleSpinBox::SetValidator(QValidator* newValidator)
{
    validator = newValidator;
}

QValidator::State DoubleSpinBox::validate(QString& input, int& pos) const
{
    if (!validator) {
        return QDoubleSpinBox::validate(input, pos);
    }
    return validator->validate(input, pos);
}
