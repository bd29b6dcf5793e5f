// Small GPX documents built from
// track points.
#pragma once

#include <QByteArray>

namespace TestSupport {

// A GPX document (version 1.1 unless given) with one named track whose only
// segment holds the given points.
inline QByteArray Gpx(const QByteArray& segment, const QByteArray& version = "1.1")
{
    return "<?xml version=\"1.0\"?>\n<gpx version=\"" + version +
           "\" creator=\"test\"><trk><name>t</name><trkseg>" + segment + "</trkseg></trk></gpx>\n";
}

// One track point with its elevation and time.
inline QByteArray Point(const QByteArray& lat, const QByteArray& lon, const QByteArray& ele,
                        const QByteArray& time)
{
    return "<trkpt lat=\"" + lat + "\" lon=\"" + lon + "\"><ele>" + ele + "</ele><time>" + time +
           "</time></trkpt>";
}

}  // namespace TestSupport
