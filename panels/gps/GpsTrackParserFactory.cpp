#include "panels/gps/GpsTrackParserFactory.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "panels/gps/GpxParser.h"

namespace {
constexpr char kGpxSuffix[] = "gpx";

std::unique_ptr<AbstractGpsTrackParser> NoParser(TrackFileProblem* problem,
                                                 TrackFileProblem::Cause cause,
                                                 const QString& reason = QString())
{
    if (problem) {
        problem->cause = cause;
        problem->reason = reason;
    }
    return nullptr;
}
}  // namespace

std::unique_ptr<AbstractGpsTrackParser> CreateGpsTrackParser(const QString& path,
                                                             TrackFileProblem* problem)
{
    const QFileInfo info(path);
    // The suffix is known before the file is touched, and only a regular file
    // is opened: a pipe or a device named *.gpx would block or never end.
    if (info.suffix() != QLatin1String(kGpxSuffix)) {
        return NoParser(problem, TrackFileProblem::UnsupportedType);
    }
    if (!info.exists()) {
        return NoParser(problem, TrackFileProblem::NotFound);
    }
    if (info.isDir()) {
        return NoParser(problem, TrackFileProblem::Folder);
    }
    if (!info.isFile()) {
        return NoParser(problem, TrackFileProblem::NotRegularFile);
    }
    std::unique_ptr<QIODevice> file = std::make_unique<QFile>(path);
    // Binary: the XML reader takes line ends and encodings itself, and text
    // mode would drop every 0x0D byte, which breaks UTF-16.
    if (!file->open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open track file" << path << file->errorString();
        return NoParser(problem, TrackFileProblem::CannotOpen, file->errorString());
    }
    if (problem) {
        *problem = TrackFileProblem();
    }
    return std::make_unique<GpxParser>(std::move(file));
}
