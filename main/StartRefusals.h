// The starts that end before the device window: a device whose front end
// already runs, a configuration that cannot be read. Each is told on
// standard error, so that a script or a terminal sees it, and in the device
// log. GUI thread, during start-up.
#pragma once

class QApplication;
class QString;

// A refused start ends with this; 0 stays the code of a run that ends itself.
constexpr int kStartRefusedExitCode = 2;

// Claims the current device for this front end for the rest of the process,
// before any file of the device is touched. False when another front end runs
// it: the user has been told (a line on standard error and a box naming the
// device, which Ctrl+C also closes) and nothing of the device was touched.
bool ClaimDevice(QApplication& app, const QString& deviceName);

// The file the configuration could not be read from, named in the log and on
// standard error. No box: the language and the look are in the settings
// file, which may be the one that cannot be read.
void ReportUnreadableConfig(const QString& path);
