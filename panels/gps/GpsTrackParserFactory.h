// Picks the track reader for a file by its suffix and opens the file for it.
// GUI thread.
#pragma once

#include <QString>

#include <memory>

#include "panels/gps/AbstractGpsTrackParser.h"

// The parser for the file at path, owning the opened file; null when the file
// is no regular file, cannot be opened or has no reader (only "gpx", in
// exactly that case).
std::unique_ptr<AbstractGpsTrackParser> CreateGpsTrackParser(const QString& path);
