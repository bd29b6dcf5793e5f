/*
 * Draws the themed pictures as SVG text and files them in an ArtworkSet under the palette's name.
 * AddPictures is the entry point and runs once per palette; the drawing functions below it each
 * return a complete SVG document and keep no state, so their order does not matter. Colours come
 * from the palette or from a Mix of two of its entries, apart from a few fixed whites and blacks
 * and the logo. Several pictures are made to be laid over each other or turned by the panel, so
 * their canvas sizes and centres have to stay in step.
 */
#include "Pictures.h"

#include <QList>
#include <QtMath>

#include "ArtworkSet.h"
#include "Palette.h"
#include "Svg.h"

using Svg::Hex;
using Svg::Num;

namespace {

constexpr double kDisabledOpacity = 0.45;

// Registers one picture under its theme: play_hover in the light palette becomes the name
// "light/play_hover" and the path "light/play_hover.svg". The theme prefix keeps equal names of
// the two themes apart.
void Add(ArtworkSet& set, const Palette& palette, const QString& name, const QString& svg)
{
    set.AddFile(palette.name + QLatin1Char('/') + name,
                palette.name + QLatin1Char('/') + name + QStringLiteral(".svg"), svg.toUtf8());
}

// Puts the opacity on a group round the whole drawing, not on its shapes. SVG blends a group as
// one image, so the switch track does not show through the faded knob. An enabled picture is
// returned unchanged.
QString Faded(const QString& body, bool disabled)
{
    return disabled ? QStringLiteral("<g opacity=\"%1\">%2</g>").arg(Num(kDisabledOpacity), body)
                    : body;
}

// --- Switch, check box, radio button ---------------------------------------

QString Switch(const Palette& p, bool on, bool disabled)
{
    // The two knob positions mirror each other about the middle, x = 16. With radius 6 inside a
    // track of half-height 8, the knob keeps a margin of 2 at the end and at the top and bottom.
    // The dark circle under it, slightly larger and half a unit lower, is its shadow.
    const double knobX = on ? 24 : 8;
    const QString body =
        QStringLiteral(
            "<rect x=\"0\" y=\"0\" width=\"32\" height=\"16\" rx=\"8\" fill=\"%1\"/>"
            "<circle cx=\"%2\" cy=\"8.5\" r=\"6.25\" fill=\"#000000\" fill-opacity=\"0.12\"/>"
            "<circle cx=\"%2\" cy=\"8\" r=\"6\" fill=\"#FFFFFF\"/>")
            .arg(Hex(on ? p.accent : p.track), Num(knobX));
    return Svg::Document(32, 16, Faded(body, disabled));
}

// Only 0 and 1 are tested, so any other state is drawn as partly checked.
QString CheckBox(const Palette& p, int state, bool disabled)
{
    // state 0 unchecked, 1 checked, 2 partly checked.
    QString body;
    // The outline is 1 wide and centred on its path, so the rectangle is inset by 0.5 to stay
    // inside the canvas. Its outer edge then runs from 0 to 16 with a corner radius of 3, the same
    // as the filled box below, and the control does not change size when it is toggled.
    if (state == 0) {
        body = QStringLiteral(
                   "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" rx=\"2.5\" "
                   "fill=\"%1\" stroke=\"%2\"/>")
                   .arg(Hex(p.field), Hex(p.border));
    } else {
        body = QStringLiteral(
                   "<rect x=\"0\" y=\"0\" width=\"16\" height=\"16\" rx=\"3\" fill=\"%1\"/>")
                   .arg(Hex(p.accent));
        body +=
            state == 1
                ? QStringLiteral(
                      "<path d=\"M4.1 8.3l2.6 2.6 5.2-5.4\" fill=\"none\" stroke=\"#FFFFFF\" "
                      "stroke-width=\"1.7\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>")
                : QStringLiteral(
                      "<path d=\"M4.5 8h7\" stroke=\"#FFFFFF\" stroke-width=\"1.7\" "
                      "stroke-linecap=\"round\"/>");
    }
    return Svg::Document(16, 16, Faded(body, disabled));
}

// Both forms reach exactly the edge of the 16 by 16 canvas: 7.25 plus half of the 1.5 stroke, and
// 7.5 plus half of the 1 stroke, are both 8. Change a radius and its stroke width together, or the
// circle is clipped or jumps in size on selection.
QString Radio(const Palette& p, bool selected, bool disabled)
{
    QString body;
    if (selected) {
        body = QStringLiteral(
                   "<circle cx=\"8\" cy=\"8\" r=\"7.25\" fill=\"%1\" stroke=\"%2\" "
                   "stroke-width=\"1.5\"/>"
                   "<circle cx=\"8\" cy=\"8\" r=\"3.6\" fill=\"%2\"/>")
                   .arg(Hex(p.field), Hex(p.accent));
    } else {
        body = QStringLiteral("<circle cx=\"8\" cy=\"8\" r=\"7.5\" fill=\"%1\" stroke=\"%2\"/>")
                   .arg(Hex(p.field), Hex(p.border));
    }
    return Svg::Document(16, 16, Faded(body, disabled));
}

void AddControls(ArtworkSet& set, const Palette& p)
{
    Add(set, p, "btn_switch_off", Switch(p, false, false));
    Add(set, p, "btn_switch_off_disabled", Switch(p, false, true));
    Add(set, p, "btn_switch_on", Switch(p, true, false));
    Add(set, p, "btn_switch_on_disabled", Switch(p, true, true));

    Add(set, p, "checkbox-normal", CheckBox(p, 0, false));
    Add(set, p, "checkbox-normal-disabled", CheckBox(p, 0, true));
    Add(set, p, "checkbox-selected", CheckBox(p, 1, false));
    Add(set, p, "checkbox-selected-disabled", CheckBox(p, 1, true));
    Add(set, p, "checkbox-half-selected", CheckBox(p, 2, false));

    // Two names for the same radio indicator: the panels' own and the style sheet's.
    for (const char* prefix : {"single-choice", "gesture-btn"}) {
        // The two families differ in more than the prefix: "-normal" and "-disabled" in one are
        // "-default" and "-disable" in the other. Only "-selected" is spelled alike, so the
        // endings cannot be shared.
        const bool gesture = QLatin1String(prefix) == QLatin1String("gesture-btn");
        const QString base = QString::fromLatin1(prefix);
        Add(set, p, base + (gesture ? "-default" : "-normal"), Radio(p, false, false));
        Add(set, p, base + (gesture ? "-disable" : "-disabled"), Radio(p, false, true));
        Add(set, p, base + "-selected", Radio(p, true, false));
        Add(set, p, base + (gesture ? "-selected-disable" : "-selected-disabled"),
            Radio(p, true, true));
    }
}

// --- Glyphs ------------------------------------------------------------------

void AddGlyphs(ArtworkSet& set, const Palette& p)
{
    // Draws the battery shell and its terminal in the icon colour and puts the given shapes on
    // top. The caller fills in the colour of those shapes first, because they go in as finished
    // SVG.
    const auto battery = [&p](const QString& inside) {
        return Svg::Document(
            32, 32,
            QStringLiteral(
                "<rect x=\"3\" y=\"9.25\" width=\"22.5\" height=\"13.5\" rx=\"3\" fill=\"none\" "
                "stroke=\"%1\" stroke-width=\"1.75\"/>"
                "<path d=\"M28.5 13.75v4.5\" stroke=\"%1\" stroke-width=\"2\" "
                "stroke-linecap=\"round\"/>%2")
                .arg(Hex(p.icon), inside));
    };
    Add(set, p, "charging_on",
        battery(
            QStringLiteral("<path d=\"M15.6 10.9 9.9 17h4.1l-1.6 4.1 5.8-6.2h-4.1z\" fill=\"%1\" "
                           "stroke=\"%1\" stroke-width=\"0.6\" stroke-linejoin=\"round\"/>")
                .arg(Hex(p.badge))));
    // The bar is a fixed part of the glyph, 9 wide in a shell of 22.5; it does not show a real
    // charge level.
    Add(set, p, "charging_off",
        battery(
            QStringLiteral(
                "<rect x=\"6\" y=\"12.25\" width=\"9\" height=\"7.5\" rx=\"1.25\" fill=\"%1\"/>")
                .arg(Hex(p.muted))));

    // Both shapes keep their %1 open, and each arg call below works on a copy, so one outline
    // serves all colour variants. Any new variant needs only another Add line.
    const QString play = QStringLiteral(
        "<path d=\"M5.5 3.75v10.5a.9.9 0 0 0 1.37.77l8.4-5.25a.9.9 0 0 0 "
        "0-1.54l-8.4-5.25A.9.9 0 0 0 5.5 3.75z\" fill=\"%1\"/>");
    const QString pause = QStringLiteral(
        "<rect x=\"4.25\" y=\"3\" width=\"3.5\" height=\"12\" rx=\"1\" fill=\"%1\"/>"
        "<rect x=\"10.25\" y=\"3\" width=\"3.5\" height=\"12\" rx=\"1\" fill=\"%1\"/>");
    Add(set, p, "play_default", Svg::Document(18, 18, play.arg(Hex(p.accent))));
    Add(set, p, "play_hover", Svg::Document(18, 18, play.arg(Hex(p.accentHover))));
    Add(set, p, "play_disabled", Svg::Document(18, 18, play.arg(Hex(p.iconDisabled))));
    Add(set, p, "pause_default", Svg::Document(18, 18, pause.arg(Hex(p.accent))));
    Add(set, p, "pause_disabled", Svg::Document(18, 18, pause.arg(Hex(p.iconDisabled))));
}

// --- Compass -------------------------------------------------------------------

QString Letter(char letter, double x, double y, const QColor& color)
{
    // Letters of the compass rose as strokes, 4.4 wide and 5.2 high.
    QString d;
    // The strokes are drawn round the origin, so the translate below puts the middle of the
    // letter, not its corner, at x and y. A letter without a case leaves the path empty and
    // nothing is drawn.
    switch (letter) {
    case 'N':
        d = "M-2 2.6V-2.6L2 2.6V-2.6";
        break;
    case 'E':
        d = "M1.8-2.6H-1.7V2.6H1.8M-1.7 0H1.2";
        break;
    case 'S':
        d = "M1.7-1.7A1.75 1.15 0 0 0-1.75-1.45C-1.75 0.1 1.8-0.35 1.8 1.3A1.8 1.25 0 0 1-1.8 1.6";
        break;
    case 'W':
        d = "M-2.5-2.6-1.3 2.6 0-1.2 1.3 2.6 2.5-2.6";
        break;
    default:
        break;
    }
    return QStringLiteral(
               "<path transform=\"translate(%1 %2)\" d=\"%3\" fill=\"none\" stroke=\"%4\" "
               "stroke-width=\"1.2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>")
        .arg(Num(x), Num(y), d, Hex(color));
}

QString CompassBackground(const Palette& p, bool disabled)
{
    // Disabling changes the marks only: ring and face keep their colours, and the red N takes the
    // tick colour like the other letters.
    const QColor tick = disabled ? p.iconDisabled : p.muted;
    QString body =
        QStringLiteral(
            "<circle cx=\"28\" cy=\"28\" r=\"27.25\" fill=\"%1\" stroke=\"%2\" stroke-width=\"1\"/>"
            "<circle cx=\"28\" cy=\"28\" r=\"19.5\" fill=\"%3\" stroke=\"%2\" "
            "stroke-width=\"0.75\"/>")
            .arg(Hex(p.compassBand), Hex(Mix(p.border, p.compassBand, 0.35)), Hex(p.compassFace));
    // Leaves ticks at 45, 135, 225 and 315 degrees. They run from radius 21.75 to 25, inside the
    // band between the face at 19.5 and the rim at 27.25.
    for (int i = 0; i < 8; ++i) {
        if (i % 2 == 0) {
            continue;  // the letters stand at the four main points
        }
        const double a = i * 45.0;
        body +=
            QStringLiteral(
                "<path d=\"M%1L%2\" stroke=\"%3\" stroke-width=\"1.2\" stroke-linecap=\"round\"/>")
                .arg(Svg::Polar(28, 28, 21.75, a), Svg::Polar(28, 28, 25, a), Hex(tick));
    }
    // The four letters stand 23.1 from the centre at (28, 28), for example 28 - 4.9 and 51.1 - 28.
    // Move them together to keep the rose round.
    body += Letter('N', 28, 4.9, disabled ? tick : p.danger);
    body += Letter('E', 51.1, 28, tick);
    body += Letter('S', 28, 51.1, tick);
    body += Letter('W', 4.9, 28, tick);
    return Svg::Document(56, 56, body);
}

// The panel turns the dial half a turn past the bearing, so the red tip
// points down in the picture and north once the dial has turned.
QString CompassArrow(const Palette& p, bool disabled)
{
    const QColor tip = disabled ? p.muted : p.danger;
    const QColor tail = disabled ? Mix(p.muted, p.compassFace, 0.45) : p.muted;
    // The first path is the upper half and takes the tail colour; the second is the lower half and
    // takes the tip colour. The points reach 18.5 from the centre, just inside the face of radius
    // 19.5. The canvas and centre match those of CompassBackground, so the needle turns about the
    // middle of the rose. The hub comes last to cover the seam between the halves.
    const QString body =
        QStringLiteral(
            "<path d=\"M28 9.5 31.6 28H24.4z\" fill=\"%1\"/>"
            "<path d=\"M28 46.5 31.6 28H24.4z\" fill=\"%2\"/>"
            "<circle cx=\"28\" cy=\"28\" r=\"2.6\" fill=\"%3\" stroke=\"%4\" "
            "stroke-width=\"1.2\"/>")
            .arg(Hex(tail), Hex(tip), Hex(p.compassFace), Hex(disabled ? p.muted : p.text));
    return Svg::Document(56, 56, body);
}

// --- Power-button dial ------------------------------------------------------------

QString DialBackground(const Palette& p)
{
    QString body =
        QStringLiteral("<circle cx=\"70\" cy=\"70\" r=\"69\" fill=\"%1\" stroke=\"%2\"/>")
            .arg(Hex(p.dialRing), Hex(Mix(p.border, p.dialRing, 0.3)));
    // Sixty ticks stand 6 degrees apart, and every fifth, twelve in all, is longer, thicker and
    // darker or lighter by its own colour. All end at radius 65; the long ones start at 57.5 and
    // the short ones at 60, so the disc of radius 54 painted afterwards does not cover them.
    for (int i = 0; i < 60; ++i) {
        const double a = i * 6.0;
        const bool major = i % 5 == 0;
        body +=
            QStringLiteral(
                "<path d=\"M%1L%2\" stroke=\"%3\" stroke-width=\"%4\" stroke-linecap=\"round\"/>")
                .arg(Svg::Polar(70, 70, major ? 57.5 : 60, a), Svg::Polar(70, 70, 65, a),
                     Hex(major ? p.muted : p.dialTick), QLatin1String(major ? "1.6" : "1.1"));
    }
    body +=
        QStringLiteral(
            "<circle cx=\"70\" cy=\"70\" r=\"54\" fill=\"%1\" stroke=\"%2\" stroke-width=\"1\"/>")
            .arg(Hex(Mix(p.dialRing, p.surface, 0.5)), Hex(Mix(p.border, p.dialRing, 0.4)));
    return Svg::Document(140, 140, body);
}

QString DialArrow(const Palette& p, int state)
{
    // state 0 normal, 1 pressed, 2 disabled.
    const QColor key = state == 1   ? p.accent
                       : state == 2 ? Mix(p.dialKey, p.dialRing, 0.5)
                                    : p.dialKey;
    // The pressed key is filled with the accent, so its symbol turns white. The marker lies
    // outside the key, on the ring, and keeps the accent in both the normal and the pressed state.
    const QColor glyph = state == 1 ? QColor("#FFFFFF") : state == 2 ? p.iconDisabled : p.icon;
    const QColor marker = state == 2 ? p.iconDisabled : p.accent;
    const QColor edge = state == 1 ? p.accentPressed : Mix(p.border, p.dialKey, 0.3);
    // The shadow is the key's own circle moved down by 2, and it is weaker while pressed, so the
    // key seems to sink. In the turned group below, the arc from 118 to 422 degrees covers 304 and
    // leaves a gap of 56 centred on 90, where the stem passes. The marker is drawn at y = 23.5,
    // and the half turn about (70, 70) takes it to 116.5, between the key's edge at radius 41 and
    // the disc's at 54.
    QString body = QStringLiteral(
                       "<circle cx=\"70\" cy=\"72\" r=\"41\" fill=\"#000000\" fill-opacity=\"%1\"/>"
                       "<circle cx=\"70\" cy=\"70\" r=\"41\" fill=\"%2\" stroke=\"%3\" "
                       "stroke-width=\"1.25\"/>")
                       .arg(QLatin1String(state == 1 ? "0.06" : "0.12"), Hex(key), Hex(edge));
    // The dial counts its angle clockwise from 6 o'clock, and the panel turns
    // this picture by that angle: the marker stands at the bottom, with the
    // power symbol upside down, so that both stand upright at 12 o'clock.
    body += QStringLiteral(
                "<g transform=\"rotate(180 70 70)\">"
                "<g fill=\"none\" stroke=\"%1\" stroke-width=\"3.5\" stroke-linecap=\"round\">"
                "<path d=\"M70 53.5v15\"/><path d=\"%2\"/></g>")
                .arg(Hex(glyph), Svg::Arc(70, 71, 15, 118, 422));
    // The marker on the ring shows how far the crown has turned.
    body += QStringLiteral("<circle cx=\"70\" cy=\"23.5\" r=\"3.6\" fill=\"%1\"/></g>")
                .arg(Hex(marker));
    return Svg::Document(140, 140, body);
}

// --- Remote-control pad --------------------------------------------------------------

// The pad's centre in the panel lies at (180, 132); each picture is placed at
// its origin there, so the centre in picture coordinates is that point minus it.
struct PadKey {
    // Becomes part of the file name, and "ok" also selects the round drawing in PadPicture.
    const char* name;
    double originX, originY, width, height;
    double from, to;  // the sector's angles; ok is the centre disc
};

// Angles count anticlockwise from the right. The right key runs from -45 to 45, not from 315 to
// 45, because PadPicture averages the two ends: the first gives 0, the second would give 180 and
// point its chevron to the left.
const QList<PadKey>& PadKeys()
{
    static const QList<PadKey> keys = {
        {"up", 111, 36, 138, 78, 45, 135},   {"down", 111, 151, 138, 78, 225, 315},
        {"left", 83, 64, 78, 138, 135, 225}, {"right", 200, 64, 78, 138, -45, 45},
        {"ok", 142, 94, 76, 76, 0, 0},
    };
    return keys;
}

constexpr double kPadX = 180, kPadY = 132;
// Each sector loses the gap, in degrees, at both ends, so neighbours stand 3.2 degrees apart: up
// covers 46.6 to 133.4. The centre disc ends 6.5 short of the inner radius, which leaves a ring of
// background round it.
constexpr double kPadOuter = 94.5, kPadInner = 43, kPadGap = 1.6, kOkRadius = 36.5;

QString PadPicture(const Palette& p, const PadKey& key, bool pressed)
{
    // The centre may fall outside the picture. For up it is (180 - 111, 132 - 36) = (69, 96) on a
    // canvas 78 high, so only the sector above it shows; for ok it is (38, 38), the middle of the
    // 76 by 76 canvas.
    const double cx = kPadX - key.originX;
    const double cy = kPadY - key.originY;
    const QColor fill = pressed ? p.accent : p.padKey;
    const QColor glyph = pressed ? QColor("#FFFFFF") : p.icon;
    const QColor edge = pressed ? p.accent : p.padKeyBorder;
    QString body;
    // The centre key returns early, because its angles are both 0 and describe no sector.
    if (QLatin1String(key.name) == QLatin1String("ok")) {
        body = QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" stroke=\"%5\"/>")
                   .arg(Num(cx), Num(cy), Num(kOkRadius), Hex(fill), Hex(edge));
        // "OK" as strokes.
        body += QStringLiteral(
                    "<g fill=\"none\" stroke=\"%1\" stroke-width=\"2.6\" stroke-linecap=\"round\" "
                    "stroke-linejoin=\"round\"><ellipse cx=\"%2\" cy=\"%3\" rx=\"5.5\" ry=\"7\"/>"
                    "<path d=\"M%4 %5V%6M%4 %7L%8 %5M%9 %10L%8 %6\"/></g>")
                    .arg(Hex(glyph), Num(cx - 6.5), Num(cy), Num(cx + 3), Num(cy - 7), Num(cy + 7),
                         Num(cy + 0.8), Num(cx + 10), Num(cx + 5.4), Num(cy - 1.6));
        return Svg::Document(key.width, key.height, body);
    }
    body = QStringLiteral("<path d=\"%1\" fill=\"%2\" stroke=\"%3\"/>")
               .arg(Svg::Sector(cx, cy, kPadInner, kPadOuter, key.from + kPadGap, key.to - kPadGap),
                    Hex(fill), Hex(edge));
    // A chevron in the middle of the ring, pointing outwards.
    const double mid = (key.from + key.to) / 2.0;
    const double a = qDegreesToRadians(mid);
    const double r = (kPadInner + kPadOuter) / 2.0 + 3.5;
    // Screen y grows downwards, so the sine is subtracted here and negated again in the direction
    // given to Head. For up, mid is 90 and r is 68.75 + 3.5 = 72.25, which puts the chevron at
    // (69, 23.75), pointing up.
    const double tx = cx + r * qCos(a), ty = cy - r * qSin(a);
    body += QStringLiteral(
                "<path d=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"2.6\" "
                "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>")
                .arg(Svg::Head(tx, ty, qCos(a), -qSin(a), 9), Hex(glyph));
    return Svg::Document(key.width, key.height, body);
}

void AddRemotePad(ArtworkSet& set, const Palette& p)
{
    // The inner line lies 2.5 outside the keys' outer radius, at 97. The centre is (100, 100), so
    // it meets the pad's centre at (180, 132) when the picture's origin is at (80, 32).
    const QString background =
        QStringLiteral(
            "<circle cx=\"100\" cy=\"100\" r=\"99.5\" fill=\"%1\" stroke=\"%2\"/>"
            "<circle cx=\"100\" cy=\"100\" r=\"%3\" fill=\"none\" stroke=\"%2\" "
            "stroke-opacity=\"0.6\"/>")
            .arg(Hex(p.padBase), Hex(p.padKeyBorder), Num(kPadOuter + 2.5));
    Add(set, p, "btn-remote-background", Svg::Document(200, 200, background));
    for (const PadKey& key : PadKeys()) {
        const QString base = QStringLiteral("btn-remote-%1-").arg(QLatin1String(key.name));
        Add(set, p, base + "default", PadPicture(p, key, false));
        Add(set, p, base + "checked", PadPicture(p, key, true));
    }
}

// --- Wrist gestures ----------------------------------------------------------------------

// A forearm seen from the side, turning about the elbow; the watch sits on the
// wrist with its face towards the viewer.
QString Forearm(const Palette& p, double angle, double opacity)
{
    // A positive angle turns the arm clockwise, so a negative one lifts the hand. Watch and hand
    // are inside the turned group and follow the arm. The limb starts at x = -14, left of the
    // elbow at 24, so the arm seems to enter from beyond the picture's edge.
    return QStringLiteral(
               "<g transform=\"rotate(%1 24 100)\" opacity=\"%2\">"
               "<path d=\"M-14 100H112\" stroke=\"%3\" stroke-width=\"24\" "
               "stroke-linecap=\"round\"/>"
               "<ellipse cx=\"124\" cy=\"99\" rx=\"16\" ry=\"14\" fill=\"%3\"/>"
               "<path d=\"M119 87.5c5-3.2 12.5-3 17 1.2\" fill=\"none\" stroke=\"%4\" "
               "stroke-width=\"2\" stroke-linecap=\"round\"/>"
               "<rect x=\"84\" y=\"83\" width=\"20\" height=\"34\" rx=\"4.5\" fill=\"%5\"/>"
               "<rect x=\"87\" y=\"87.5\" width=\"14\" height=\"25\" rx=\"3\" fill=\"%6\"/>"
               "</g>")
        .arg(Num(angle), Num(opacity), Hex(p.limb), Hex(Mix(p.limb, p.card, 0.5)), Hex(p.watchBody),
             Hex(p.accent));
}

QString Wrist(const Palette& p, bool raise)
{
    // The gesture: the arm in its first place, faint, and in its last, with the
    // motion as an arrow round the elbow.
    const double low = 2, high = -38;
    // Raising and dropping use the same two places with start and end swapped, so the pair of
    // pictures stays consistent when low or high is changed.
    const double from = raise ? low : high, to = raise ? high : low;
    const QString card =
        QStringLiteral("<rect x=\"0\" y=\"0\" width=\"200\" height=\"132\" rx=\"8\" fill=\"%1\"/>")
            .arg(Hex(p.card));
    // Screen angles turn clockwise; the arc helpers count anticlockwise.
    const double a0 = -from - 2, a1 = -to + (raise ? 4 : -4);
    // Raising runs from 2 to -38 on the screen, which gives an arc from -4 to 42; dropping gives
    // one from 36 to -6. The head gets the same centre, radius and angles as the arc, so that it
    // sits on its end. Radius 134 clears the fingertips, which reach 116 from the elbow.
    const QString arrow = QStringLiteral(
                              "<path d=\"%1%2\" fill=\"none\" stroke=\"%3\" stroke-width=\"3\" "
                              "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>")
                              .arg(Svg::Arc(24, 100, 134, a0, a1),
                                   Svg::ArcHead(24, 100, 134, a0, a1, 8), Hex(p.accent));
    // Later parts cover earlier ones: the card lies at the back, then the faint starting arm, the
    // solid final arm and the arrow.
    return Svg::Document(200, 132, card + Forearm(p, from, 0.3) + Forearm(p, to, 1.0) + arrow);
}

}  // namespace

// Takes no palette, so the logo is the same in both themes. The order of the shapes makes the
// depth: the orbit is painted before the ring, which hides part of it, and the moon comes last.
// The wider blue circle under the ring shows 3 units on each side as a soft edge.
QString LogoSvg(double size)
{
    // A bright ring, the device's world, with a moon on its orbit.
    const QString body = QStringLiteral(
        "<defs>"
        "<linearGradient id=\"face\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#4FB0FF\"/><stop offset=\"1\" "
        "stop-color=\"#1F56D6\"/></linearGradient>"
        "<linearGradient id=\"ring\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#FFFFFF\"/><stop offset=\"1\" "
        "stop-color=\"#DDEBFF\"/></linearGradient>"
        "</defs>"
        "<rect x=\"4\" y=\"4\" width=\"120\" height=\"120\" rx=\"28\" fill=\"url(#face)\"/>"
        "<path d=\"M4 60C30 40 92 34 124 52V32C124 16.5 111.5 4 96 4H32C16.5 4 4 16.5 4 32z\" "
        "fill=\"#FFFFFF\" fill-opacity=\"0.08\"/>"
        "<ellipse cx=\"64\" cy=\"66\" rx=\"50\" ry=\"16\" transform=\"rotate(-28 64 66)\" "
        "fill=\"none\" "
        "stroke=\"#FFFFFF\" stroke-opacity=\"0.45\" stroke-width=\"3.5\"/>"
        "<circle cx=\"64\" cy=\"64\" r=\"27\" fill=\"none\" stroke=\"#1F56D6\" "
        "stroke-opacity=\"0.35\" stroke-width=\"18\"/>"
        "<circle cx=\"64\" cy=\"64\" r=\"27\" fill=\"none\" stroke=\"url(#ring)\" "
        "stroke-width=\"12\"/>"
        "<path d=\"M22.6 91.2A50 16 -28 0 0 38 87\" fill=\"none\" stroke=\"#FFFFFF\" "
        "stroke-opacity=\"0.45\" stroke-width=\"3.5\" stroke-linecap=\"round\"/>"
        "<circle cx=\"101\" cy=\"40\" r=\"7.5\" fill=\"#FFFFFF\"/>"
        "<circle cx=\"101\" cy=\"40\" r=\"7.5\" fill=\"none\" stroke=\"#1F56D6\" "
        "stroke-opacity=\"0.25\" stroke-width=\"3\"/>");
    // The drawing uses a grid of 128 by 128 whatever the size asked for; passing that grid
    // separately lets the logo scale without touching its coordinates.
    return Svg::Document(size, size, body, 128, 128);
}

void AddPictures(ArtworkSet& set, const Palette& palette)
{
    AddControls(set, palette);
    AddGlyphs(set, palette);
    Add(set, palette, "boussole_background", CompassBackground(palette, false));
    Add(set, palette, "boussole_background_disabled", CompassBackground(palette, true));
    Add(set, palette, "boussole_arrow", CompassArrow(palette, false));
    Add(set, palette, "boussole_arrow_disabled", CompassArrow(palette, true));
    Add(set, palette, "powerbutton-background", DialBackground(palette));
    // The last argument is the state DialArrow switches on: 0 normal, 1 pressed, 2 disabled. The
    // dial behind it has a single picture for all three.
    Add(set, palette, "powerbutton-arrow", DialArrow(palette, 0));
    Add(set, palette, "powerbutton-arrow-pressed", DialArrow(palette, 1));
    Add(set, palette, "powerbutton-arrow-disable", DialArrow(palette, 2));
    AddRemotePad(set, palette);
    Add(set, palette, "Raise-wrist", Wrist(palette, true));
    Add(set, palette, "Wrist-drop", Wrist(palette, false));
    Add(set, palette, "ov_logo", LogoSvg(128));
}
