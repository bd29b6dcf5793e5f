/*
 * Turns geometry into SVG text, with coordinates rounded to two decimals by Num(). Angles count
 * anticlockwise while SVG's y axis points down, so the sine is subtracted wherever an angle
 * becomes a point. The path functions return only path data, which a caller places in a body for
 * Document().
 */
#include "Svg.h"

#include <QtMath>

namespace Svg {

QString Num(double value)
{
    // Two decimals, then trailing zeros go: 12.50 becomes "12.5" and 3.00 becomes "3". The test
    // for a point stops the loop before it eats the zeros of 100.
    QString text = QString::number(qRound64(value * 100.0) / 100.0, 'f', 2);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.')))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Any alpha in the colour is dropped.
QString Hex(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

QString Document(double width, double height, const QString& body, double viewWidth,
                 double viewHeight)
{
    const double vw = viewWidth > 0 ? viewWidth : width;
    const double vh = viewHeight > 0 ? viewHeight : height;
    // All texts are filled in by one arg() call, so a "%1" inside the body is not replaced. The
    // body goes in as markup, unescaped.
    return QStringLiteral(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
               "viewBox=\"0 0 %3 %4\">%5</svg>\n")
        .arg(Num(width), Num(height), Num(vw), Num(vh), body);
}

// For example, Polar(10, 10, 5, 90) is "10 5", the top of the circle.
QString Polar(double cx, double cy, double r, double degrees)
{
    const double a = qDegreesToRadians(degrees);
    return Num(cx + r * qCos(a)) + QLatin1Char(' ') + Num(cy - r * qSin(a));
}

// Arc(12, 12, 9, 0, 270) gives "M21 12A9 9 0 1 0 12 21". A full turn has equal end points, for
// which SVG draws no arc, so keep the span below 360.
QString Arc(double cx, double cy, double r, double from, double to)
{
    const bool large = qAbs(to - from) > 180.0;
    // SVG sweeps clockwise on screen for flag 1: our anticlockwise is flag 0.
    const bool sweep = to < from;
    return QStringLiteral("M%1A%2 %2 0 %3 %4 %5")
        .arg(Polar(cx, cy, r, from), Num(r), large ? QStringLiteral("1") : QStringLiteral("0"),
             sweep ? QStringLiteral("1") : QStringLiteral("0"), Polar(cx, cy, r, to));
}

// The direction may have any length except zero, as it is divided by its norm; length is that of
// each wing. Head(10, 10, 1, 0, 5) gives "M6.28 6.65L10 10L6.28 13.35".
QString Head(double x, double y, double dx, double dy, double length)
{
    const double norm = qSqrt(dx * dx + dy * dy);
    dx /= norm;
    dy /= norm;
    // Wings 42 degrees either side of the reversed direction.
    const double c = qCos(qDegreesToRadians(42.0));
    const double s = qSin(qDegreesToRadians(42.0));
    const double bx = -dx, by = -dy;
    const double w1x = bx * c - by * s, w1y = bx * s + by * c;
    const double w2x = bx * c + by * s, w2y = -bx * s + by * c;
    return QStringLiteral("M%1 %2L%3 %4L%5 %6")
        .arg(Num(x + w1x * length), Num(y + w1y * length), Num(x), Num(y), Num(x + w2x * length),
             Num(y + w2y * length));
}

QString ArcHead(double cx, double cy, double r, double from, double to, double length)
{
    const double a = qDegreesToRadians(to);
    const double x = cx + r * qCos(a);
    const double y = cy - r * qSin(a);
    // Screen tangent of the travel direction at the end point.
    const double sign = to > from ? 1.0 : -1.0;
    // The derivative of (cos a, -sin a), reversed for clockwise travel. At 0 degrees going
    // anticlockwise it is (0, -1), straight up.
    return Head(x, y, -qSin(a) * sign, -qCos(a) * sign, length);
}

// Runs out along the outer circle and back along the inner one. The arc flags are fixed, so from
// must be less than to and the span at most 180 degrees.
QString Sector(double cx, double cy, double inner, double outer, double from, double to)
{
    return QStringLiteral("M%1A%2 %2 0 0 0 %3L%4A%5 %5 0 0 1 %6Z")
        .arg(Polar(cx, cy, outer, from), Num(outer), Polar(cx, cy, outer, to),
             Polar(cx, cy, inner, to), Num(inner), Polar(cx, cy, inner, from));
}

}  // namespace Svg
