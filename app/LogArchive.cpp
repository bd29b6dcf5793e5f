#include "app/LogArchive.h"

#include <QDebug>

#include "app/Common.h"
#include "app/DevicePaths.h"
#include "app/Minizip.h"

bool AddLogFilesToZip(std::unique_ptr<Minizip>& zip, const QString& folder, int* failures)
{
    int failed = 0;
    bool added = false;
    if (zip) {
        for (const QString& name : LOG_FILE_NAMES) {
            const QString path = FindDeviceFile(name, folder);
            if (path.isEmpty()) {
                continue;
            }
            if (zip->AddFile(path, name)) {
                added = true;
            } else {
                qWarning() << "Failed to add log file to archive:" << path;
                ++failed;
            }
        }
    }
    if (failures) {
        *failures = failed;
    }
    return added;
}
