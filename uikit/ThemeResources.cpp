#include "uikit/ThemeResources.h"

#include <QFile>
#include <QFontDatabase>

namespace {
constexpr char kFontPattern[] = ":/theme/fonts/%1-%2";
const char* const kMarlekStyles[] = {"Bold", "Light", "Medium", "Regular", "Thin"};
const char* const kLanTingStyles[] = {"chuhei", "GBK", "GBK_Mobil", "GBK_xihei", "jian"};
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
        const QString path = QString::fromLatin1(kFontPattern)
                                 .arg(QLatin1String(family), QLatin1String(style));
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
}
