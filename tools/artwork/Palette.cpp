/*
 * Builds the two colour tables of the artwork and hands them out as a list, light first and dark
 * second. Light and Dark fill the same set of fields by hand, and both sit in an unnamed
 * namespace, so other files reach them through Themes. Mix blends two finished colours, which lets
 * drawing code get in-between shades without a field for each.
 */
#include "Palette.h"

namespace {
Palette Light()
{
    Palette p;
    p.name = QStringLiteral("light");
    p.bar = QColor("#FAFAFA");
    p.barHover = QColor("#207FEE");
    p.barChecked = QColor("#3391FF");
    p.icon = QColor("#4A4F57");
    p.iconHover = QColor("#FFFFFF");
    p.iconDisabled = QColor("#BCC0C6");
    p.iconChecked = QColor("#FFFFFF");
    p.iconActive = QColor("#3391FF");
    p.badge = QColor("#2FBF71");
    p.titleIcon = QColor("#6B7079");
    p.titleIconHover = QColor("#3391FF");
    p.closeHover = QColor("#E5484D");
    p.surface = QColor("#FFFFFF");
    p.field = QColor("#FFFFFF");
    p.border = QColor("#B3B3B3");
    p.track = QColor("#C9CED6");
    p.muted = QColor("#8A9099");
    p.text = QColor("#212121");
    p.accent = QColor("#3391FF");
    p.accentHover = QColor("#207FEE");
    p.accentPressed = QColor("#0053B3");
    p.danger = QColor("#E5484D");
    p.card = QColor("#F2F6FB");
    p.limb = QColor("#C3CDD9");
    p.watchBody = QColor("#2E3440");
    p.padBase = QColor("#EEF1F5");
    p.padKey = QColor("#FFFFFF");
    p.padKeyBorder = QColor("#D5DAE1");
    p.dialRing = QColor("#EEF1F5");
    p.dialTick = QColor("#B8C0CA");
    p.dialKey = QColor("#FFFFFF");
    p.compassBand = QColor("#EEF1F5");
    p.compassFace = QColor("#FFFFFF");
    return p;
}

// Sets the same fields as Light. A field added to Palette needs a value in both functions: a
// QColor left unset is invalid and its name reads as black, with no error at build time.
Palette Dark()
{
    Palette p;
    p.name = QStringLiteral("dark");
    p.bar = QColor("#1A1A1A");
    p.barHover = QColor("#0563D1");
    p.barChecked = QColor("#0076FF");
    p.icon = QColor("#D0D3D8");
    p.iconHover = QColor("#FFFFFF");
    p.iconDisabled = QColor("#555B63");
    p.iconChecked = QColor("#FFFFFF");
    p.iconActive = QColor("#4DA3FF");
    p.badge = QColor("#3DD68C");
    p.titleIcon = QColor("#B9BCC1");
    p.titleIconHover = QColor("#4DA3FF");
    p.closeHover = QColor("#FF5C61");
    p.surface = QColor("#333840");
    p.field = QColor("#2A2E35");
    p.border = QColor("#66696F");
    p.track = QColor("#4A505A");
    p.muted = QColor("#999B9F");
    p.text = QColor("#FFFFFF");
    p.accent = QColor("#3391FF");
    p.accentHover = QColor("#207FEE");
    p.accentPressed = QColor("#0053B3");
    p.danger = QColor("#FF5C61");
    p.card = QColor("#2A2F36");
    p.limb = QColor("#5B6572");
    p.watchBody = QColor("#15171A");
    p.padBase = QColor("#2A2F36");
    p.padKey = QColor("#3A404A");
    p.padKeyBorder = QColor("#4A515C");
    p.dialRing = QColor("#2A2F36");
    p.dialTick = QColor("#5B6370");
    p.dialKey = QColor("#3A404A");
    p.compassBand = QColor("#2A2F36");
    p.compassFace = QColor("#3A404A");
    return p;
}
}  // namespace

QList<Palette> Palette::Themes()
{
    return {Light(), Dark()};
}

// Blends each channel, alpha included, in a straight line: t = 0 gives a, t = 1 gives b. Nothing
// clamps t, so keep it within 0 to 1. For the light theme's border (red 179) and compassBand (red
// 238), t = 0.35 gives 179 * 0.65 + 238 * 0.35, about 200.
QColor Mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(
        a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
        a.blueF() * (1 - t) + b.blueF() * t, a.alphaF() * (1 - t) + b.alphaF() * t);
}
