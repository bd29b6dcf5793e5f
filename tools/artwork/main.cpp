// Writes every embedded picture into the folder given as the only argument,
// with the resource list artwork.qrc, and ends with 0 when all was written.
// Run at build time on the offscreen platform.
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

#include "ArtworkSet.h"
#include "Icons.h"
#include "Palette.h"
#include "Pictures.h"
#include "Raster.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: emu_artwork <output folder>\n");
        return 2;
    }
    const QString output = arguments.at(1);
    if (!QDir().mkpath(output)) {
        std::fprintf(stderr, "artwork: cannot create %s\n", qPrintable(output));
        return 1;
    }
    ArtworkSet set(output);
    for (const Palette& palette : Palette::Themes()) {
        AddIcons(set, palette);
        AddPictures(set, palette);
    }
    AddCommonIcons(set);
    AddSkins(set);
    AddAppIcon(set);
    AddSpinBoxArrows(set);
    AddLoadingAnimation(set);
    if (!set.Ok() || !set.WriteQrc(QStringLiteral("artwork.qrc"))) {
        return 1;
    }
    std::printf("artwork: %d files in %s\n", set.Count(), qPrintable(output));
    return 0;
}
