// The position part of the way between two waypoints, with the initial
// great-circle bearing of that leg. A pure function, any thread.
#pragma once

#include "panels/gps/Waypoint.h"

// latitude, longitude and altitude from + fraction * (to - from); bearing the
// leg's initial bearing in whole degrees 0..359 (0 when it is undefined);
// timestamp 0, for the caller to set.
Waypoint InterpolateWaypoint(const Waypoint& from, const Waypoint& to, double fraction);
