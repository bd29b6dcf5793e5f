// Collection of the device's log files into an open archive. Runs on the
// thread that owns the archive.
#pragma once

#include <QString>

#include <memory>

class Minizip;

// What became of one log file handed to the archive.
enum class LogFileResult { Added, Gone, Failed };

// Adds every file of LOG_FILE_NAMES that exists in folder (the current device
// folder when folder is empty), in list order, under its bare name; every found
// file is tried. True when at least one was added. *failures, when given,
// counts the files that exist but could not be added; a file that is gone by
// the time it is added (the log was rotated meanwhile) is skipped instead.
bool AddLogFilesToZip(std::unique_ptr<Minizip>& zip, const QString& folder,
                      int* failures = nullptr);

// Adds the log file found at path under name. A file gone since it was found
// is skipped with a log line; any other failure is logged as one.
LogFileResult AddLogFileToZip(Minizip& zip, const QString& path, const QString& name);
