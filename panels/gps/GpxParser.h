// Streaming reader of GPX 1.x track files: the first segment of the first
// track becomes the list of waypoints, sorted by time. One load, GUI thread.
#pragma once

#include <QIODevice>
#include <QXmlStreamReader>

#include <memory>

#include "app/VersionNumber.h"
#include "panels/gps/AbstractGpsTrackParser.h"

class GpxParser : public AbstractGpsTrackParser {
public:
    // The oldest version read; a higher major version is refused too.
    static const VersionNumber kSupportedVersion;

    // Takes the opened device and reads from it.
    explicit GpxParser(std::unique_ptr<QIODevice> device);
    // The device (and with it the file) goes first, then the reader.
    ~GpxParser() override;

    std::unique_ptr<QVector<Waypoint>> parse() override;

private:
    std::unique_ptr<QVector<Waypoint>> ParseTrack();
    std::unique_ptr<QVector<Waypoint>> ParseTrackSegment();
    Waypoint ParseTrackPoint();
    // The current element's text, or an empty one when the reader stopped at
    // an error before the element's end.
    QString ReadWholeText();

    QXmlStreamReader reader;
    std::unique_ptr<QIODevice> device;
};
