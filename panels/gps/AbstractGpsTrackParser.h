// Base of the readers that turn a track file into time-sorted waypoints, and
// the error codes they report. A parser serves one load on the GUI thread.
#pragma once

#include <QString>
#include <QVector>

#include <memory>

#include "panels/gps/Waypoint.h"

class AbstractGpsTrackParser {
public:
    // The codes a load can end with; NoParser is set by the caller when the
    // factory has no parser for the file.
    enum Error {
        NoError = 0,
        NoParser = 1,
        NotAGpxFile = 2,
        UnsupportedGpxVersion = 3,
        NoTrackFound = 4,
        XmlParsingError = 5,
        InvalidWaypoint = 6,
    };

    AbstractGpsTrackParser() = default;
    AbstractGpsTrackParser(const AbstractGpsTrackParser&) = delete;
    AbstractGpsTrackParser& operator=(const AbstractGpsTrackParser&) = delete;
    virtual ~AbstractGpsTrackParser() = 0;

    // The track sorted by time, or null when the file was refused (see
    // GetError). Called once per parser.
    virtual std::unique_ptr<QVector<Waypoint>> parse() = 0;

    int GetError() const { return errorCode; }
    QString GetErrorString() const { return errorString; }
    // A later call overwrites an earlier one.
    void SetError(int code, const QString& text);

private:
    int errorCode = NoError;
    QString errorString;
};
