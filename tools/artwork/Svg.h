// Small helpers that write SVG text: documents, numbers, colours, arcs and
// arrowheads. Angles are in degrees, 0 to the right and counting anticlockwise
// as on a clock face seen by the user.
#pragma once

#include <QColor>
#include <QString>

namespace Svg {

QString Num(double value);
QString Hex(const QColor& color);
// A document of the given pixel size; the view box is the same size unless given.
QString Document(double width, double height, const QString& body, double viewWidth = 0,
                 double viewHeight = 0);
// "x y" of the point at the angle on the circle.
QString Polar(double cx, double cy, double r, double degrees);
// A path "M..A.." along the circle from one angle to the other (anticlockwise
// when to > from).
QString Arc(double cx, double cy, double r, double from, double to);
// An open arrowhead whose tip lies at the end of the arc Arc(cx, cy, r, from, to).
QString ArcHead(double cx, double cy, double r, double from, double to, double length);
// An open arrowhead at (x, y) pointing along (dx, dy).
QString Head(double x, double y, double dx, double dy, double length);
// A ring sector between two radii, from one angle to the other.
QString Sector(double cx, double cy, double inner, double outer, double from, double to);

}  // namespace Svg
