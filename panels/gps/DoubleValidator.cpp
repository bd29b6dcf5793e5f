/*
 * Checks number text in two passes: validate runs the strict check on the text as typed and, if
 * that refuses it, retries with the separators exchanged. The retry goes through the same strict
 * check, so both passes keep the same range and leading-zero rules.
 */
#include "panels/gps/DoubleValidator.h"

namespace {
const QChar kDot = QLatin1Char('.');
const QChar kComma = QLatin1Char(',');
}  // namespace

DoubleValidator::DoubleValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent)
{}

DoubleValidator::~DoubleValidator() = default;

QValidator::State DoubleValidator::validate(QString& input, int& pos) const
{
    const State state = ValidateStrict(input, pos);
    if (state != Invalid) {
        return state;
    }
    return ValidateSwappedSeparators(input, pos);
}

QValidator::State DoubleValidator::ValidateStrict(QString& input, int& pos) const
{
    State state = QDoubleValidator::validate(input, pos);

    // "05" and "00" are refused here, while "0" and "0.5" pass.
    if (input.startsWith(QLatin1Char('e')) || input.startsWith(QLatin1String("00")) ||
        (input.startsWith(QLatin1Char('0')) && input.size() > 1 &&
         !input.startsWith(QLatin1String("0.")))) {
        state = Invalid;
    }

    // QDoubleValidator calls an out-of-range number Intermediate; refusing it
    // here keeps the user from typing one at all.
    if (state == Intermediate) {
        const bool keep = input.isEmpty() || input == kDot || input == QLatin1String("-") ||
                          input == kComma || input.endsWith(QLatin1Char('e'));
        if (!keep) {
            state = Invalid;
        }
    }
    return state;
}

QValidator::State DoubleValidator::ValidateSwappedSeparators(QString& input, int pos) const
{
    // Each trial runs on a copy, so input stays untouched when both fail. One character replaces
    // one, so the cursor position still fits.
    QString swapped = input;
    swapped.replace(kDot, kComma);
    // Where the locale's decimal point is a comma, a refused "12.5" becomes "12,5" here.
    State state = ValidateStrict(swapped, pos);
    if (state != Invalid) {
        input = swapped;
        return state;
    }

    swapped = input;
    swapped.replace(kComma, kDot);
    state = ValidateStrict(swapped, pos);
    if (state != Invalid) {
        input = swapped;
        return state;
    }
    return Invalid;
}
