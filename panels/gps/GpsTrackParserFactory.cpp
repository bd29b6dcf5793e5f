#include "panels/gps/GpsTrackParserFactory.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include "panels/gps/GpxParser.h"

namespace {
constexpr char kGpxSuffix[] = "gpx";
}  // namespace

std::unique_ptr<AbstractGpsTrackParser> CreateGpsTrackParser(const QString& path)
{
    const QFileInfo info(path);
    // The suffix is known before the file is touched, and only a regular file
    // is opened: a pipe or a device named *.gpx would block or never end.
    if (info.suffix() != QLatin1String(kGpxSuffix) || !info.isFile()) {
        return nullptr;
    }
    std::unique_ptr<QIODevice> file = std::make_unique<QFile>(path);
    // Binary: the XML reader takes line ends and encodings itself, and text
    // mode would drop every 0x0D byte, which breaks UTF-16.
    if (!file->open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open track file" << path << file->errorString();
        return nullptr;
    }
    return std::make_unique<GpxParser>(std::move(file));
}
