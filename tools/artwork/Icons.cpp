/*
 * Draws icons as SVG text and hands them to an ArtworkSet. Small helpers return SVG elements as
 * strings in which "{fg}" stands for the colour; LineIcon wraps such a body in a stroked group,
 * puts the real colour in and makes the document. For the toolbar, a table of drawings is crossed
 * with a table of variants, so a new icon or state is mostly a new row. AddIcons puts its files
 * under the palette's name and so can run for several palettes, while AddCommonIcons uses fixed
 * names and belongs in a set once.
 */
#include "Icons.h"

#include <QList>
#include <QString>
#include <QtMath>

#include <functional>

#include "ArtworkSet.h"
#include "Palette.h"
#include "Svg.h"

using Svg::Num;

namespace {

// Chooses the variant list in AddToolbar: a Key gets the 3 plain states, a Panel gets 12.
enum class Kind { Key, Panel };

struct Drawing {
    const char* name;
    Kind kind;
    // Called again for each variant. The colour stays a placeholder, so the same elements serve
    // them all.
    std::function<QString()> body;  // SVG elements in a 24 x 24 box, colour "{fg}"
};

struct Variant {
    const char* suffix;
    // A pointer to a member, so one static table serves every palette: the colour is looked up as
    // palette.*fg when the icon is drawn.
    QColor Palette::*fg;
    QColor Palette::*bg;  // what the icon sits on, for the dot's cut-out
    // The bg colour is read only when this is set.
    bool badge;
};

// Overrides the empty fill and the stroke that LineIcon sets on the surrounding group; without it
// a dot would come out as a ring.
const QString kFill = QStringLiteral(" fill=\"{fg}\" stroke=\"none\"");

QString Dot(double x, double y, double r)
{
    return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"%4/>")
        .arg(Num(x), Num(y), Num(r), kFill);
}

QString Path(const QString& d)
{
    return QStringLiteral("<path d=\"%1\"/>").arg(d);
}

QString Circle(double x, double y, double r)
{
    return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\"/>").arg(Num(x), Num(y), Num(r));
}

QString Rect(double x, double y, double w, double h, double r)
{
    return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"/>")
        .arg(Num(x), Num(y), Num(w), Num(h), Num(r));
}

// A gear of eight teeth as one closed outline.
QString Gear(double cx, double cy, double outer, double root)
{
    QString d;
    for (int i = 0; i < 8; ++i) {
        const double c = i * 45.0;
        // Each row is an angle in degrees and a radius. The tooth at 0 ends at 13 degrees and the
        // next one starts at 45 - 22.5 = 22.5, both on the root radius, so the line between them
        // is the gap.
        const double pts[][2] = {{c - 22.5, root},
                                 {c - 13.0, root},
                                 {c - 8.5, outer},
                                 {c + 8.5, outer},
                                 {c + 13.0, root}};
        for (const auto& p : pts) {
            // Only the first of the 40 points moves the pen, the others draw lines; the Z at the
            // end joins the last tooth to the first. Polar takes the radius before the angle, the
            // reverse of the table.
            d += (d.isEmpty() ? QStringLiteral("M") : QStringLiteral("L")) +
                 Svg::Polar(cx, cy, p[1], p[0]);
        }
    }
    return Path(d + QLatin1Char('Z'));
}

// Stays between x = 4 and 11, which leaves room for the minus and plus of the two sound icons from
// 14.5 to 20.
QString Speaker()
{
    return Path(QStringLiteral("M4 9.5h2.75L11 6v12l-4.25-3.5H4z"));
}

// Shared by both rotate icons, which differ only by a mirroring. 415 is 55 plus a full turn, so
// the angles keep rising from 125 and span 290 degrees.
QString RotateArrow()
{
    // Anticlockwise from eleven to one o'clock, the head at the top right.
    return Path(Svg::Arc(12, 12.5, 7.25, 125, 415) + Svg::ArcHead(12, 12.5, 7.25, 125, 415, 3.6));
}

// Built on first use and kept. Each name is the first part of the resource names that AddToolbar
// makes, so renaming a row renames its icons.
const QList<Drawing>& Drawings()
{
    static const QList<Drawing> drawings = {
        {"about", Kind::Panel,
         [] { return Circle(12, 12, 8.25) + Path("M12 11v5.25") + Dot(12, 7.9, 1.05); }},
        {"bug-report", Kind::Panel,
         [] {
             return Path(
                        "M8.75 10h6.5A1.75 1.75 0 0 1 17 11.75v2.75a5 5 0 0 1-10 0v-2.75A1.75 "
                        "1.75 0 0 1 8.75 10z") +
                    Path("M9.5 10V9.25a2.5 2.5 0 0 1 5 0V10") + Path("M12 13v6.25") +
                    Path(
                        "M7 13.25H4M17 13.25h3M7.35 17.1l-2.6 1.5M16.65 17.1l2.6 1.5M7.3 10.75 "
                        "5.1 9M16.7 10.75l2.2-1.75");
         }},
        {"back", Kind::Key, [] { return Path("M16.25 5.75v12.5L6.5 12z"); }},
        {"home", Kind::Key, [] { return Circle(12, 12, 6.75); }},
        {"overview", Kind::Key, [] { return Rect(5.75, 5.75, 12.5, 12.5, 2); }},
        {"help", Kind::Key,
         [] {
             return Circle(12, 12, 8.25) +
                    Path("M9.55 9.6a2.5 2.5 0 0 1 4.9.7c0 1.7-2.45 2.05-2.45 3.6") +
                    Dot(12, 16.7, 1.05);
         }},
        {"power", Kind::Key,
         [] { return Path("M12 3.75v7.5") + Path("M7.4 6.9a7.25 7.25 0 1 0 9.2 0"); }},
        {"rotate-left", Kind::Key, [] { return RotateArrow(); }},
        {"rotate-right", Kind::Key,
         [] {
             // The matrix maps x to 24 - x, which mirrors the arrow inside the box and leaves the
             // centre at 12 where it is.
             return QStringLiteral("<g transform=\"matrix(-1 0 0 1 24 0)\">") + RotateArrow() +
                    "</g>";
         }},
        {"screenshot", Kind::Key,
         [] {
             return Path(
                        "M4 8.75A1.75 1.75 0 0 1 5.75 7h2.1l1.5-2.25h5.3L16.15 7h2.1A1.75 1.75 0 0 "
                        "1 20 8.75v8.5A1.75 1.75 0 0 1 18.25 19H5.75A1.75 1.75 0 0 1 4 17.25z") +
                    Circle(12, 12.75, 3.25);
         }},
        {"sound-down", Kind::Key, [] { return Speaker() + Path("M14.5 12h5.5"); }},
        {"sound-up", Kind::Key, [] { return Speaker() + Path("M14.5 12h5.5M17.25 9.25v5.5"); }},
        {"zoom", Kind::Key,
         [] {
             return Circle(10.5, 10.5, 6.25) + Path("M15.1 15.1 19.75 19.75") +
                    Path("M8 10.5h5M10.5 8v5");
         }},
        {"battery", Kind::Panel,
         [] {
             // The charge bar carries kFill itself, because Rect draws outlines only.
             return Rect(3.25, 7.25, 15.5, 9.5, 2) + Path("M21 10.5v3") +
                    QStringLiteral(
                        "<rect x=\"5.75\" y=\"9.75\" width=\"7\" height=\"4.5\" rx=\"0.75\"%1/>")
                        .arg(kFill);
         }},
        {"gesture", Kind::Panel,
         [] {
             return Rect(7.25, 7.25, 9.5, 9.5, 2.75) +
                    Path("M9.25 7.25 10 4.25h4l.75 3M9.25 16.75l.75 3h4l.75-3") +
                    Path("M4.5 9.5a4.25 4.25 0 0 0 0 5M19.5 9.5a4.25 4.25 0 0 1 0 5");
         }},
        {"gps", Kind::Panel,
         [] {
             return Path(
                        "M12 20.5s-6.25-5.3-6.25-10.5a6.25 6.25 0 0 1 12.5 0c0 5.2-6.25 10.5-6.25 "
                        "10.5z") +
                    Circle(12, 10, 2.25);
         }},
        {"network", Kind::Panel,
         [] {
             // The inner group overrides the toolbar's stroke width of 1.5 for these bars alone.
             return QStringLiteral("<g stroke-width=\"2\">") +
                    Path("M5 19v-2.5M9.67 19v-5.5M14.33 19v-8.5M19 19V5") + "</g>";
         }},
        {"pushbutton", Kind::Panel,
         [] {
             return Path("M4.5 18.75h15") +
                    Path(
                        "M6.5 18.75v-2.25A1.75 1.75 0 0 1 8.25 14.75h7.5a1.75 1.75 0 0 1 1.75 "
                        "1.75v2.25") +
                    Path("M12 4v7.25") + Path(Svg::Head(12, 11.25, 0, 1, 3.4));
         }},
        {"record", Kind::Panel, [] { return Circle(12, 12, 8.25) + Dot(12, 12, 4); }},
        {"remotecontrol", Kind::Panel,
         [] {
             return Rect(7.75, 3.25, 8.5, 17.5, 2.5) + Circle(12, 8.25, 1.9) +
                    Dot(10.3, 13.25, 0.95) + Dot(13.7, 13.25, 0.95) + Dot(10.3, 16.5, 0.95) +
                    Dot(13.7, 16.5, 0.95);
         }},
        {"settings", Kind::Panel, [] { return Gear(12, 12, 8.6, 6.3) + Circle(12, 12, 2.6); }},
        {"virtualsensor", Kind::Panel,
         [] {
             // Three axes from one origin: the device's motion sensors.
             const double ox = 12, oy = 13.25;
             const double ux = 12, uy = 4.25;
             // The right and left ends mirror each other about x = 12: each lies 7.6 to the side
             // and 4.35 below the origin, about 30 degrees under the horizontal. Move both
             // together to keep the figure even.
             const double rx = 19.6, ry = 17.6;
             const double lx = 4.4, ly = 17.6;
             return Path(QStringLiteral("M%1 %2L%3 %4M%1 %2L%5 %6M%1 %2L%7 %8")
                             .arg(Num(ox), Num(oy), Num(ux), Num(uy), Num(rx), Num(ry), Num(lx),
                                  Num(ly))) +
                    Path(Svg::Head(ux, uy, 0, -1, 3)) +
                    Path(Svg::Head(rx, ry, rx - ox, ry - oy, 3)) +
                    Path(Svg::Head(lx, ly, lx - ox, ly - oy, 3)) + Dot(ox, oy, 1.6);
         }},
    };
    return drawings;
}

// These states serve the keys and also begin the panel list, so a row added here reaches both
// kinds of icon.
const QList<Variant>& KeyVariants()
{
    static const QList<Variant> variants = {
        {"default", &Palette::icon, &Palette::bar, false},
        {"hover", &Palette::iconHover, &Palette::barHover, false},
        {"disabled", &Palette::iconDisabled, &Palette::bar, false},
    };
    return variants;
}

// Panel actions: plain while the panel is hidden, "-default-checked" while it is
// open, "-active-checked" while it is open with its feature on ("-active" for
// the feature on alone).
const QList<Variant>& PanelVariants()
{
    // The key states come first and stand for a hidden panel with its feature off. Hover and
    // disabled use the same colours in all four groups, and no disabled row has a badge, so a
    // disabled icon looks the same whatever its state.
    static const QList<Variant> variants =
        KeyVariants() +
        QList<Variant>{
            {"default-checked-default", &Palette::iconChecked, &Palette::barChecked, false},
            {"default-checked-hover", &Palette::iconHover, &Palette::barHover, false},
            {"default-checked-disabled", &Palette::iconDisabled, &Palette::bar, false},
            {"active-default", &Palette::iconActive, &Palette::bar, true},
            {"active-hover", &Palette::iconHover, &Palette::barHover, true},
            {"active-disabled", &Palette::iconDisabled, &Palette::bar, false},
            {"active-checked-default", &Palette::iconChecked, &Palette::barChecked, true},
            {"active-checked-hover", &Palette::iconHover, &Palette::barHover, true},
            {"active-checked-disabled", &Palette::iconDisabled, &Palette::bar, false},
        };
    return variants;
}

QString LineIcon(double size, double view, double stroke, const QString& body, const QColor& fg)
{
    QString content = QStringLiteral(
                          "<g fill=\"none\" stroke=\"{fg}\" stroke-width=\"%1\" "
                          "stroke-linecap=\"round\" stroke-linejoin=\"round\">%2</g>")
                          .arg(Num(stroke), body);
    // Runs after the body is in place, so that the placeholders of filled shapes inside it are
    // replaced as well as the group's stroke.
    content.replace(QLatin1String("{fg}"), Svg::Hex(fg));
    return Svg::Document(size, size, content, view, view);
}

// The larger circle is painted in the background colour to cut the drawing away around the dot,
// leaving a ring 4.25 - 2.9 = 1.35 wide. It reaches x = 23.25 and y = 0.75, just inside the 24
// box.
QString Badge(const QColor& cutOut, const QColor& dot)
{
    return QStringLiteral(
               "<circle cx=\"19\" cy=\"5\" r=\"4.25\" fill=\"%1\"/>"
               "<circle cx=\"19\" cy=\"5\" r=\"2.9\" fill=\"%2\"/>")
        .arg(Svg::Hex(cutOut), Svg::Hex(dot));
}

// The resource name has no extension, the file on disk has one. Both start with the palette's
// name, which keeps equal icons of different palettes apart.
void AddSvg(ArtworkSet& set, const Palette& palette, const QString& name, const QString& svg)
{
    set.AddFile(palette.name + QLatin1Char('/') + name,
                palette.name + QLatin1Char('/') + name + QStringLiteral(".svg"), svg.toUtf8());
}

void AddToolbar(ArtworkSet& set, const Palette& palette)
{
    for (const Drawing& drawing : Drawings()) {
        const QList<Variant>& variants =
            drawing.kind == Kind::Panel ? PanelVariants() : KeyVariants();
        for (const Variant& variant : variants) {
            QString svg = LineIcon(24, 24, 1.5, drawing.body(), palette.*variant.fg);
            if (variant.badge) {
                // Placed just before the closing tag, the badge is painted last and lies over the
                // drawing. Its colours must be final, as LineIcon has already replaced the
                // placeholders.
                svg.replace(QLatin1String("</svg>"),
                            Badge(palette.*variant.bg, palette.badge) + QStringLiteral("</svg>"));
            }
            // For example, "gps" with "active-checked-hover" becomes "gps-active-checked-hover".
            AddSvg(set, palette,
                   QStringLiteral("%1-%2").arg(QLatin1String(drawing.name),
                                               QLatin1String(variant.suffix)),
                   svg);
        }
    }
    // The overflow button sits on the toolbar like the others.
    const QString dots = Dot(6, 12, 1.7) + Dot(12, 12, 1.7) + Dot(18, 12, 1.7);
    // The stroke width has no effect here, since dots have no stroke.
    AddSvg(set, palette, "overflow-default", LineIcon(24, 24, 1.5, dots, palette.icon));
    AddSvg(set, palette, "overflow-hover", LineIcon(24, 24, 1.5, dots, palette.iconHover));
}

// Adds a default and a hover icon for each title bar button, in a 13 x 13 box. The bodies keep
// their colour placeholder, so one body serves both states.
void AddWindowButtons(ArtworkSet& set, const Palette& palette)
{
    struct Button {
        const char* name;
        QString body;
        QColor hover;
    };
    // Closing has a hover colour of its own, the others share one. In the restore icon the rear
    // window is an open path that stops at the front window's right edge, x = 2.75 + 5.5 = 8.25,
    // so its covered part is not drawn.
    const QList<Button> buttons = {
        {"close-window", Path("M3.25 3.25l6.5 6.5M9.75 3.25l-6.5 6.5"), palette.closeHover},
        {"minimize-window", Path("M2.75 6.5h7.5"), palette.titleIconHover},
        {"maximize-window", Rect(2.75, 2.75, 7.5, 7.5, 1), palette.titleIconHover},
        {"restore-window",
         Rect(2.75, 4.75, 5.5, 5.5, 1) +
             Path("M4.75 4.75v-.75a1 1 0 0 1 1-1h3.25a1 1 0 0 1 1 1v3.25a1 "
                  "1 0 0 1-1 1h-.75"),
         palette.titleIconHover},
    };
    for (const Button& button : buttons) {
        AddSvg(set, palette, QStringLiteral("%1-default").arg(button.name),
               LineIcon(13, 13, 1.2, button.body, palette.titleIcon));
        // Hovering also thickens the line, from 1.2 to 1.4.
        AddSvg(set, palette, QStringLiteral("%1-hover").arg(button.name),
               LineIcon(13, 13, 1.4, button.body, button.hover));
    }
}

// Icons outside the toolbar, each in a box of its own size and with names joined by underscores.
// They bypass the variant tables, so a further state needs its own AddSvg call.
void AddSmallIcons(ArtworkSet& set, const Palette& palette)
{
    AddSvg(set, palette, "arrow_up_preview",
           LineIcon(10, 10, 1.3, Path("M2.25 6.25 5 3.5l2.75 2.75"), palette.muted));
    // The up arrow mirrored about y = 5: 6.25 becomes 3.75 and 3.5 becomes 6.5.
    AddSvg(set, palette, "arrow_down_preview",
           LineIcon(10, 10, 1.3, Path("M2.25 3.75 5 6.5l2.75-2.75"), palette.muted));
    AddSvg(
        set, palette, "file_browse",
        LineIcon(16, 16, 1.25,
                 Path("M2 4.5A1.25 1.25 0 0 1 3.25 3.25h3l1.5 1.5h5A1.25 1.25 0 0 1 14 6v5.75A1.25 "
                      "1.25 0 0 1 12.75 13h-9.5A1.25 1.25 0 0 1 2 11.75z") +
                     Path("M2 6.75h12"),
                 palette.icon));
    // The three dots lie on the diagonal through the centre of the 20 x 20 box, at 10.
    const QString dice =
        Rect(3.25, 3.25, 13.5, 13.5, 3) + Dot(7, 7, 1.15) + Dot(10, 10, 1.15) + Dot(13, 13, 1.15);
    AddSvg(set, palette, "random_default", LineIcon(20, 20, 1.3, dice, palette.icon));
    // Hover takes the accent colour here, not the iconHover of the toolbar.
    AddSvg(set, palette, "random_hover", LineIcon(20, 20, 1.3, dice, palette.accent));
}

}  // namespace

// Call it once for each palette in a set: a second call with the same palette would list every
// name twice.
void AddIcons(ArtworkSet& set, const Palette& palette)
{
    AddToolbar(set, palette);
    AddWindowButtons(set, palette);
    AddSmallIcons(set, palette);
}

void AddCommonIcons(ArtworkSet& set)
{
    // The help buttons of the sensor panel: one grey that reads on both themes.
    const QString body = Circle(8, 8, 6.25) +
                         Path("M6.35 6.35a1.7 1.7 0 0 1 3.3.5c0 1.15-1.65 1.4-1.65 2.45") +
                         Dot(8, 11.35, 0.8);
    // Goes straight to AddFile, because AddSvg would put the icon under a palette's name.
    set.AddFile("icon/help-content", "icon/help-content.svg",
                LineIcon(16, 16, 1.25, body, QColor("#8A9099")).toUtf8());
}
