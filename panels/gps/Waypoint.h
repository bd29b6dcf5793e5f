// One timed position of a GPS track, as read from a GPX file and played back.
// A plain value, copied freely; no thread affinity.
#pragma once

#include <QMetaType>
#include <QtGlobal>

struct Waypoint {
    qint64 timestamp = 0;  // ms since 1970-01-01T00:00:00 UTC
    double latitude = 0;   // degrees
    double longitude = 0;  // degrees
    double altitude = 0;   // metres, as the file gives it
    float bearing = 0;     // whole degrees 0..359, filled in by playback
};

Q_DECLARE_METATYPE(Waypoint)
