#include "panels/gps/InterpolateWaypoint.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979;
constexpr double kRadiansPerDegree = kPi / 180;
constexpr double kDegreesPerRadian = 180 / kPi;
constexpr int kDegreesPerTurn = 360;

double Lerp(double from, double to, double fraction)
{
    // The ends are taken as they are: far-apart values would overflow the
    // difference and turn even the start point into NaN.
    if (fraction == 0) {
        return from;
    }
    if (fraction == 1) {
        return to;
    }
    return from + fraction * (to - from);
}

float InitialBearing(const Waypoint& from, const Waypoint& to)
{
    const double phi1 = from.latitude * kRadiansPerDegree;
    const double phi2 = to.latitude * kRadiansPerDegree;
    const double deltaLambda = (to.longitude - from.longitude) * kRadiansPerDegree;
    const double y = std::sin(deltaLambda) * std::cos(phi2);
    const double x =
        std::cos(phi1) * std::sin(phi2) - (std::sin(phi1) * std::cos(phi2)) * std::cos(deltaLambda);
    const float degrees = static_cast<float>(std::atan2(y, x) * kDegreesPerRadian);
    // Only non-finite coordinates get here without a finite angle.
    if (!std::isfinite(degrees)) {
        return 0;
    }
    // Truncation toward zero: a leg just west of north reads 0, not 359.
    return static_cast<float>((static_cast<int>(degrees) + kDegreesPerTurn) % kDegreesPerTurn);
}
}  // namespace

Waypoint InterpolateWaypoint(const Waypoint& from, const Waypoint& to, double fraction)
{
    Waypoint result;
    result.timestamp = 0;
    result.latitude = Lerp(from.latitude, to.latitude, fraction);
    result.longitude = Lerp(from.longitude, to.longitude, fraction);
    result.altitude = Lerp(from.altitude, to.altitude, fraction);
    result.bearing = InitialBearing(from, to);
    return result;
}
