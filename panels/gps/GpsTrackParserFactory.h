// Picks the track reader for a file by its suffix and opens the file for it.
// GUI thread.
#pragma once

#include <QString>

#include <memory>

#include "panels/gps/AbstractGpsTrackParser.h"

// Why a file got no parser.
struct TrackFileProblem {
    enum Cause {
        None,
        UnsupportedType,  // no reader for its suffix
        NotFound,
        Folder,
        NotRegularFile,  // a pipe or a device
        CannotOpen,      // reason says why
    };
    Cause cause = None;
    QString reason;  // the system's words, for CannotOpen
};

// The parser for the file at path, owning the opened file; null when the file
// has no reader (only "gpx", in exactly that case), is no regular file or
// cannot be opened, with *problem (when given) saying which.
std::unique_ptr<AbstractGpsTrackParser> CreateGpsTrackParser(const QString& path,
                                                             TrackFileProblem* problem = nullptr);
