#include "uikit/ThemeResources.h"

#include <QDebug>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include "app/DevicePaths.h"

namespace {
constexpr char kFontPattern[] = ":/theme/fonts/%1-%2";
const char* const kMarlekStyles[] = {"Bold", "Light", "Medium", "Regular", "Thin"};
const char* const kLanTingStyles[] = {"chuhei", "GBK", "GBK_Mobil", "GBK_xihei", "jian"};
// The first of kStandInFamilies, in the application folder with its licence.
constexpr char kCarriedFontFile[] = "/fonts/wqy-microhei.ttc";
}  // namespace

QByteArray ReadResourceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

void RegisterThemeFonts()
{
    const auto add = [](const char* family, const char* style) {
        const QString path =
            QString::fromLatin1(kFontPattern).arg(QLatin1String(family), QLatin1String(style));
        if (QFile::exists(path)) {
            QFontDatabase::addApplicationFont(path);
        }
    };
    for (const char* style : kMarlekStyles) {
        add("MarlekSans", style);
    }
    for (const char* style : kLanTingStyles) {
        add("FZLanTingHei", style);
    }

    // Where the product's fonts are not shipped, one font that draws the
    // Chinese texts and the Latin ones alike: the platform's default sans has
    // no Chinese glyphs, and its Latin is too wide for the captions whose
    // sizes were laid out for the product's narrow sans. The program carries
    // the first, so that the look does not change with whatever the machine
    // has installed; the others only stand in for a carried file that is
    // gone. Added once per process, however often this runs.
    static const bool carried = [] {
        const QString path = GetAppDir() + QLatin1String(kCarriedFontFile);
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qWarning() << "Unable to load the font" << path;
            return false;
        }
        return true;
    }();
    Q_UNUSED(carried);
    const QFontDatabase database;
    const QStringList installed = database.families();
    QString standIn;
    for (const char* family : kStandInFamilies) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) {
            standIn = QLatin1String(family);
            break;
        }
    }
    if (standIn.isEmpty()) {
        return;
    }
    for (const char* family : kThemeFontFamilies) {
        const QString name = QLatin1String(family);
        if (!installed.contains(name, Qt::CaseInsensitive) &&
            !QFont::substitutes(name).contains(standIn)) {
            QFont::insertSubstitution(name, standIn);
        }
    }
}
