// The record that the bug-report panel fills and hands to the archiver. A plain
// value; the archiver takes its own copy when a request is made.
#pragma once

#include <QImage>
#include <QString>

struct BugReport {
    QString hostOsName;
    QString hostOsVersion;
    QString emulatorVersion;
    QString guestOsVersion;
    QString hardwareProfileName;
    QString reproductionSteps;
    bool includeLogs = false;
    bool includeScreenshot = false;
    QImage screenshot;  // null when there is none
};
