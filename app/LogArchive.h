// Collection of the device's log files into an open archive. Runs on the
// thread that owns the archive.
#pragma once

#include <QString>

#include <memory>

class Minizip;

// Adds every file of LOG_FILE_NAMES that exists in folder (the current device
// folder when folder is empty), in list order, under its bare name; every found
// file is tried. True when at least one was added. *failures, when given,
// counts the files that exist but could not be added.
bool AddLogFilesToZip(std::unique_ptr<Minizip>& zip, const QString& folder,
                      int* failures = nullptr);
