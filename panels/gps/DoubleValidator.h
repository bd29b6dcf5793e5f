// The validator of the GPS panel's coordinate editors: a QDoubleValidator
// that refuses out-of-range numbers while they are typed and superfluous
// leading zeros, and retries a refused text with "." and "," swapped.
// GUI thread.
#pragma once

#include <QDoubleValidator>

class DoubleValidator : public QDoubleValidator {
    Q_OBJECT

public:
    DoubleValidator(double bottom, double top, int decimals, QObject* parent);
    ~DoubleValidator() override;

    QValidator::State validate(QString& input, int& pos) const override;

    // The own check, without the separator repair.
    QValidator::State ValidateStrict(QString& input, int& pos) const;
    // The input with "." turned into ",", else with "," into "."; the first
    // form that is not Invalid replaces the input.
    QValidator::State ValidateSwappedSeparators(QString& input, int pos) const;
};
