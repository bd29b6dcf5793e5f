// A double spin box whose typed text is judged by a validator given from
// outside (the sensor panel's patterns) instead of its own number check.
// GUI thread.
#pragma once

#include <QDoubleSpinBox>
#include <QValidator>

class DoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

    // Not owned: the caller keeps it alive as long as the spin box.
    void SetValidator(QValidator* validator);

    // The held validator's verdict; without one, the spin box's own check.
    QValidator::State validate(QString& input, int& pos) const override;

private:
    QValidator* validator = nullptr;
};
