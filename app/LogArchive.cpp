/*
 * Looks up each known log name, hands the found files to the archive one by one and sorts the
 * outcomes into added, gone and failed. One file's failure does not stop the rest.
 */
#include "app/LogArchive.h"

#include <QDebug>

#include "app/Common.h"
#include "app/DevicePaths.h"
#include "app/Minizip.h"

bool AddLogFilesToZip(std::unique_ptr<Minizip>& zip, const QString& folder, int* failures)
{
    int failed = 0;
    bool added = false;
    // Without an archive nothing is tried: the result is false and the failure count 0.
    if (zip) {
        for (const QString& name : LOG_FILE_NAMES) {
            const QString path = FindDeviceFile(name, folder);
            if (path.isEmpty()) {
                continue;
            }
            switch (AddLogFileToZip(*zip, path, name)) {
            case LogFileResult::Added:
                added = true;
                break;
            case LogFileResult::Gone:
                break;
            case LogFileResult::Failed:
                ++failed;
                break;
            }
        }
    }
    if (failures) {
        *failures = failed;
    }
    return added;
}

LogFileResult AddLogFileToZip(Minizip& zip, const QString& path, const QString& name)
{
    bool missing = false;
    // AddFile clears missing first and sets it only when the open failed and the file no longer
    // exists, so read and write errors end as Failed.
    if (zip.AddFile(path, name, &missing)) {
        return LogFileResult::Added;
    }
    if (missing) {
        qInfo() << "Log file gone before it was archived, skipped:" << path;
        return LogFileResult::Gone;
    }
    qWarning() << "Failed to add log file to archive:" << path;
    return LogFileResult::Failed;
}
