// The text of a number in the GPS panel's editors: fixed-point with the given
// decimals in the given locale, without trailing zeros or a trailing decimal
// point. Pure, any thread.
#pragma once

#include <QLocale>
#include <QRegularExpression>
#include <QString>

// value: double or float; a float is formatted with its exact value. Empty,
// or "-", when the locale's text has no ASCII digits.
template <typename T>
QString NumberToText(T value, int decimals, QLocale locale)
{
    const QString text = locale.toString(static_cast<double>(value), 'f', decimals);
    const QString group = QRegularExpression::escape(QString(locale.groupSeparator()));
    const QString point = QRegularExpression::escape(QString(locale.decimalPoint()));
    // Leading zeros, then digits and group separators, then the decimal point
    // with the digits up to where only zeros remain.
    const QRegularExpression pattern(QStringLiteral("^0*([\\d") + group + QStringLiteral("]+(?:") +
                                     point + QStringLiteral("(?:(?!0+$)\\d)+)?)"));
    const QChar minus = QLatin1Char('-');
    if (text.startsWith(minus)) {
        return minus + pattern.match(text.mid(1)).captured(1);
    }
    return pattern.match(text).captured(1);
}
