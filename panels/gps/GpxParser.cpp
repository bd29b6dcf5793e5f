#include "panels/gps/GpxParser.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {
constexpr char kGpx[] = "gpx";
constexpr char kVersion[] = "version";
constexpr char kTrk[] = "trk";
constexpr char kTrkSeg[] = "trkseg";
constexpr char kTrkPt[] = "trkpt";
constexpr char kLat[] = "lat";
constexpr char kLon[] = "lon";
constexpr char kEle[] = "ele";
constexpr char kTime[] = "time";

// A decimal number with a dot and no group separators, whatever the host's
// locale. "nan" and "inf"
// are no coordinates: they would poison every later computation.
bool ReadNumber(const QString& text, double& value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}
}  // namespace

const VersionNumber GpxParser::kSupportedVersion(1, 0, 0, VersionNumber::Release, 0);

GpxParser::GpxParser(std::unique_ptr<QIODevice> source) : device(std::move(source))
{
    reader.setDevice(device.get());
}

GpxParser::~GpxParser()
{
    reader.setDevice(nullptr);
    device.reset();
}

std::unique_ptr<QVector<Waypoint>> GpxParser::parse()
{
    if (!reader.readNextStartElement() || reader.name() != QLatin1String(kGpx)) {
        SetError(NotAGpxFile, QString());
        return nullptr;
    }

    const VersionNumber version =
        VersionNumber::FromString(reader.attributes().value(QLatin1String(kVersion)).toString());
    if (version < kSupportedVersion || version.major > kSupportedVersion.major) {
        qWarning().noquote() << "Unsupported GPX version" << version;
        SetError(UnsupportedGpxVersion, QString());
        return nullptr;
    }

    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String(kTrk)) {
            return ParseTrack();
        }
        reader.skipCurrentElement();
    }
    SetError(NoTrackFound, QString());
    return nullptr;
}

std::unique_ptr<QVector<Waypoint>> GpxParser::ParseTrack()
{
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String(kTrkSeg)) {
            return ParseTrackSegment();
        }
        reader.skipCurrentElement();
    }
    SetError(InvalidWaypoint, QString());
    return nullptr;
}

std::unique_ptr<QVector<Waypoint>> GpxParser::ParseTrackSegment()
{
    auto track = std::make_unique<QVector<Waypoint>>();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String(kTrkPt)) {
            reader.skipCurrentElement();
            continue;
        }
        const Waypoint point = ParseTrackPoint();
        if (GetError() != NoError) {
            return nullptr;
        }
        track->append(point);
    }
    // A break inside the segment still hands back what was read before it;
    // a break before the first point leaves nothing to play.
    if (reader.hasError()) {
        SetError(XmlParsingError, reader.errorString());
        if (track->isEmpty()) {
            return nullptr;
        }
    }
    // Stable: points with the same time keep the file's order.
    std::stable_sort(track->begin(), track->end(), [](const Waypoint& a, const Waypoint& b) {
        return a.timestamp < b.timestamp;
    });
    return track;
}

QString GpxParser::ReadWholeText()
{
    const QString text = reader.readElementText();
    // Up to a break the reader hands over the characters it has read: a time
    // cut off by a NUL, a stray "<" or a nested element, or by the end of the
    // file inside its end tag, would read "2021-03-01" as midnight. A text
    // that did not reach its end counts as none, as when the file ends inside
    // the text itself.
    return reader.hasError() ? QString() : text;
}

Waypoint GpxParser::ParseTrackPoint()
{
    Waypoint point;
    bool altitudeFound = false;
    bool timeFound = false;

    const QXmlStreamAttributes attributes = reader.attributes();
    const QString lat = attributes.value(QLatin1String(kLat)).toString();
    if (!ReadNumber(lat, point.latitude)) {
        qWarning().noquote() << "Invalid latitude" << lat;
        SetError(InvalidWaypoint, QString());
    }
    const QString lon = attributes.value(QLatin1String(kLon)).toString();
    if (!ReadNumber(lon, point.longitude)) {
        qWarning().noquote() << "Invalid longitude" << lon;
        SetError(InvalidWaypoint, QString());
    }

    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String(kEle)) {
            altitudeFound = true;
            const QString text = ReadWholeText();
            if (!ReadNumber(text, point.altitude)) {
                qWarning().noquote() << "Invalid altitude" << text;
                SetError(InvalidWaypoint, QString());
            }
        } else if (reader.name() == QLatin1String(kTime)) {
            timeFound = true;
            const QString text = ReadWholeText();
            const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
            if (!time.isValid()) {
                qWarning().noquote() << "Invalid time" << text;
                SetError(InvalidWaypoint, QString());
                return point;
            }
            point.timestamp = time.toMSecsSinceEpoch();
        } else {
            reader.skipCurrentElement();
        }
    }

    if (!altitudeFound) {
        qWarning() << "No altitude found";
        SetError(InvalidWaypoint, QString());
    }
    if (!timeFound) {
        qWarning() << "No time found";
        SetError(InvalidWaypoint, QString());
    }
    return point;
}
