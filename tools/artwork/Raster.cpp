/*
 * Draws each picture with QPainter on a transparent canvas and hands the finished QImage to the
 * ArtworkSet. The device drawings are built from back to front, so the order of the shapes decides
 * what stays visible, and the black screen opening comes last. A skin or mask is added twice, as a
 * PNG and as compressed raw pixels. The loading animation is the one picture that is encoded here
 * and decoded again before it is added, and a mismatch is reported through the set.
 */
#include "Raster.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QtMath>

#include <cstdio>

#include "ArtworkSet.h"
#include "GifWriter.h"
#include "Pictures.h"
#include "uikit/RawPixels.h"

namespace {

// A new QImage holds uninitialised memory, so the fill is what makes the undrawn parts
// transparent.
QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Filled shapes need the pen off, or each would get an outline as well. Code that sets a pen later
// has to switch it off again before the next fill.
void Begin(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
}

// Light at both ends with a flat dark band from 45% to 55%, which reads as a rounded metal edge.
// Beyond the two points the end colours simply continue, so the points need not match the shape's
// bounds.
QLinearGradient Metal(const QPointF& from, const QPointF& to, const QColor& dark,
                      const QColor& light)
{
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0.0, light);
    gradient.setColorAt(0.45, dark);
    gradient.setColorAt(0.55, dark);
    gradient.setColorAt(1.0, light.darker(115));
    return gradient;
}

// A thin light edge along a rounded outline, as light catches a rim.
void Highlight(QPainter& painter, const QRectF& rect, double radius, double alpha)
{
    // The alpha argument scales all three stops: 0.10 gives 25 at the top, 9 in the middle and 16
    // at the bottom, out of 255.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, QColor(255, 255, 255, static_cast<int>(255 * alpha)));
    gradient.setColorAt(0.5, QColor(255, 255, 255, static_cast<int>(90 * alpha)));
    gradient.setColorAt(1, QColor(255, 255, 255, static_cast<int>(160 * alpha)));
    painter.setPen(QPen(QBrush(gradient), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
    // Back to the state Begin() set up. The brush stays off, so a caller must set one before its
    // next fill.
    painter.setPen(Qt::NoPen);
}

// --- Phone: 1165 x 2421, screen at (19.6, 22.4) to (1137, 2404) -------------

QImage Phone()
{
    // The body is 1157 wide, which leaves the last 8 columns to the side keys alone.
    QImage image = Canvas(1165, 2421);
    QPainter p(&image);
    Begin(p);
    const QRectF body(0, 0, 1157, 2421);
    // Side keys first, so the body covers their inner ends.
    p.setBrush(Metal(QPointF(1150, 0), QPointF(1165, 0), QColor("#2A2E34"), QColor("#6A717C")));
    p.drawRoundedRect(QRectF(1145, 560, 20, 250), 6, 6);
    p.drawRoundedRect(QRectF(1145, 900, 20, 150), 6, 6);

    p.setBrush(Metal(body.topLeft(), body.topRight(), QColor("#23262B"), QColor("#5B626C")));
    p.drawRoundedRect(body, 150, 150);
    // The radius shrinks with the inset (150 - 7 = 143), which keeps the corners concentric; the
    // highlight does the same with 2 more.
    const QRectF glass = body.adjusted(7, 7, -7, -7);
    p.setBrush(QColor("#0A0B0D"));
    p.drawRoundedRect(glass, 143, 143);
    Highlight(p, glass.adjusted(2, 2, -2, -2), 141, 0.10);
    // Earpiece in the top bezel.
    p.setBrush(QColor("#1C1F24"));
    p.drawRoundedRect(QRectF(498, 10, 160, 6), 3, 3);
    // The screen opening, opaque so the device looks off until the engine draws.
    p.setBrush(Qt::black);
    // Whole pixels just around the fractional screen area: this spans 19 to 1138 and 22 to 2405,
    // so no rim of glass shows beside the screen.
    p.drawRoundedRect(QRectF(19, 22, 1119, 2383), 104, 104);
    // Painting ends before the image is returned, because copying a QImage that is still being
    // painted on forces a deep copy.
    p.end();
    return image;
}

// White and opaque where the screen shows, transparent in the four corners. It has its own size,
// not that of the opening drawn in Phone().
QImage PhoneMask()
{
    QImage image = Canvas(1080, 2340);
    QPainter p(&image);
    Begin(p);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0, 0, 1080, 2340), 100, 100);
    p.end();
    return image;
}

// --- TV: 3874 x 2327, screen 3840 x 2160 centred ------------------------------

QImage Tv()
{
    QImage image = Canvas(3874, 2327);
    QPainter p(&image);
    Begin(p);
    const QRectF body(0, 0, 3874, 2327);
    p.setBrush(Metal(body.topLeft(), body.bottomLeft(), QColor("#16181B"), QColor("#3A3E45")));
    p.drawRoundedRect(body, 18, 18);
    p.setBrush(QColor("#0B0C0E"));
    // The larger bottom inset ends the glass at 2327 - 44 = 2283, where the gradient of the chin
    // starts.
    p.drawRoundedRect(body.adjusted(5, 5, -5, -44), 14, 14);
    Highlight(p, body.adjusted(6, 6, -6, -45), 13, 0.07);
    // The chin with its status light.
    QLinearGradient chin(0, 2283, 0, 2327);
    chin.setColorAt(0, QColor("#2C3036"));
    chin.setColorAt(1, QColor("#1A1C20"));
    p.setBrush(chin);
    p.drawRoundedRect(QRectF(5, 2284, 3864, 38), 10, 10);
    p.setBrush(QColor("#3C4149"));
    p.drawRoundedRect(QRectF(1887, 2298, 100, 10), 5, 5);
    p.setBrush(QColor("#E8EDF5"));
    // The centre of the slot above: 1887 + 50 = 1937 and 2298 + 5 = 2303.
    p.drawEllipse(QPointF(1937, 2303), 3, 3);
    p.setBrush(Qt::black);
    // The centred screen starts at x = (3874 - 3840) / 2 = 17, so the black reaches 2 pixels past
    // it on either side. Downwards it runs on to the chin.
    p.drawRect(QRectF(15, 82, 3844, 2203));
    p.end();
    return image;
}

// --- Watch: 544 x 646, a round face of 466 x 466 centred --------------------------

QImage Watch()
{
    QImage image = Canvas(544, 646);
    QPainter p(&image);
    Begin(p);
    const QPointF centre(272, 323);
    // Strap, top and bottom.
    QLinearGradient strap(152, 0, 392, 0);
    strap.setColorAt(0, QColor("#23262B"));
    strap.setColorAt(0.5, QColor("#33373E"));
    strap.setColorAt(1, QColor("#23262B"));
    p.setBrush(strap);
    // The strap overshoots the canvas by 40 at the top and bottom, as much as its corner radius,
    // so the rounded corners are cut off and it seems to run on.
    p.drawRoundedRect(QRectF(156, -40, 232, 726), 40, 40);
    p.setBrush(QColor("#1B1D21"));
    // The holes sit at y = 592, 614 and 636, below the case, which ends at 323 + 252 = 575.
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(272, 592 + i * 22), 5.5, 5.5);
    }
    // Crown.
    p.setBrush(Metal(QPointF(0, 290), QPointF(0, 356), QColor("#3A3F47"), QColor("#8A919C")));
    // The crown starts at x = 508, but the case drawn later reaches 272 + 252 = 524 and hides its
    // inner end. The ridges start at 528 and stay visible.
    p.drawRoundedRect(QRectF(508, 292, 36, 62), 9, 9);
    p.setPen(QPen(QColor(0, 0, 0, 70), 2));
    for (int y = 300; y <= 346; y += 6) {
        p.drawLine(QPointF(528, y), QPointF(542, y));
    }
    p.setPen(Qt::NoPen);
    // Case.
    QRadialGradient metal(centre - QPointF(80, 90), 420);
    metal.setColorAt(0, QColor("#8C939E"));
    metal.setColorAt(0.55, QColor("#4A5059"));
    metal.setColorAt(1, QColor("#2B2F35"));
    p.setBrush(metal);
    p.drawEllipse(centre, 252, 252);
    p.setPen(QPen(QColor(255, 255, 255, 40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 250, 250);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#0A0B0D"));
    p.drawEllipse(centre, 243, 243);
    p.setBrush(Qt::black);
    // The face has a radius of 233, so 3 pixels of black remain around it.
    p.drawEllipse(centre, 236, 236);
    p.end();
    return image;
}

// The circle touches all four edges, and only the corners outside it stay transparent.
QImage WatchMask()
{
    // The face is round: the screen widget takes this shape.
    QImage image = Canvas(466, 466);
    QPainter p(&image);
    Begin(p);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(0, 0, 466, 466));
    p.end();
    return image;
}

// --- Car: 937 x 562, a dashboard display --------------------------------------------

QImage Car()
{
    QImage image = Canvas(937, 562);
    QPainter p(&image);
    Begin(p);
    const QRectF body(0, 0, 937, 562);
    QLinearGradient housing(0, 0, 0, 562);
    housing.setColorAt(0, QColor("#3B3F46"));
    housing.setColorAt(0.08, QColor("#24272C"));
    housing.setColorAt(1, QColor("#15171A"));
    p.setBrush(housing);
    p.drawRoundedRect(body, 34, 34);
    Highlight(p, body.adjusted(1.5, 1.5, -1.5, -1.5), 33, 0.16);
    p.setBrush(QColor("#050607"));
    p.drawRoundedRect(QRectF(8, 16, 921, 530), 20, 20);
    p.setBrush(Qt::black);
    // Centred in the housing: 10 + 917 + 10 = 937 and 20 + 522 + 20 = 562.
    p.drawRoundedRect(QRectF(10, 20, 917, 522), 12, 12);
    p.end();
    return image;
}

QImage Transparent(int width, int height)
{
    return Canvas(width, height);
}

// The drawing is scaled to fill the square. Text that does not parse as SVG draws nothing and
// gives a transparent image.
QImage RenderSvg(const QString& svg, int size)
{
    QSvgRenderer renderer(svg.toUtf8());
    QImage image = Canvas(size, size);
    QPainter p(&image);
    renderer.render(&p, QRectF(0, 0, size, size));
    p.end();
    return image;
}

// Begin() is not used because this is a stroked line and needs its pen. The ends and the tip swap
// between y = 3 and y = 6, so both arrows stay centred in the height of 9.
QImage Chevron(bool up)
{
    QImage image = Canvas(15, 9);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor("#8A9099"), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const double top = up ? 6.0 : 3.0, tip = up ? 3.0 : 6.0;
    p.drawPolyline(QPolygonF({QPointF(4.5, top), QPointF(7.5, tip), QPointF(10.5, top)}));
    p.end();
    return image;
}

}  // namespace

namespace {
// The PNG for whoever looks at the picture, and the raw pixels the front end
// reads at start, which need no decoding.
void AddSkinPicture(ArtworkSet& set, const QString& type, const QString& name, const QImage& image)
{
    // The type is part of the alias but not of the file name, so a name must be unique across all
    // types: "tv-mask" becomes resources/skins/tv/tv-mask.png and skins/tv-mask.png.
    const QString alias = QStringLiteral("resources/skins/%1/%2").arg(type, name);
    const QString file = QStringLiteral("skins/%1").arg(name);
    set.AddPng(alias + QStringLiteral(".png"), file + QStringLiteral(".png"), image);
    set.AddCompressed(alias + QStringLiteral(".argb"), file + QStringLiteral(".argb"),
                      qCompress(EncodeRawPixels(image), 9));
}
}  // namespace

// Only the phone and watch masks carry a shape; those for tv and car are empty canvases of a fixed
// size.
void AddSkins(ArtworkSet& set)
{
    AddSkinPicture(set, "phone", "phone", Phone());
    AddSkinPicture(set, "phone", "phone-mask", PhoneMask());
    AddSkinPicture(set, "tv", "tv", Tv());
    AddSkinPicture(set, "tv", "tv-mask", Transparent(3840, 2160));
    AddSkinPicture(set, "watch", "watch", Watch());
    AddSkinPicture(set, "watch", "watch-mask", WatchMask());
    AddSkinPicture(set, "car", "car", Car());
    AddSkinPicture(set, "car", "car-mask", Transparent(889, 503));
}

void AddAppIcon(ArtworkSet& set)
{
    set.AddPng("icon/themes/light/logo/icon.png", "logo/icon.png", RenderSvg(LogoSvg(512), 512));
}

void AddSpinBoxArrows(ArtworkSet& set)
{
    // The alias has no extension, while the file written does.
    set.AddPng("icon/spinbox-up-button", "icon/spinbox-up-button.png", Chevron(true));
    set.AddPng("icon/spinbox-down-button", "icon/spinbox-down-button.png", Chevron(false));
}

void AddLoadingAnimation(ArtworkSet& set)
{
    // Twelve dots on a ring in the middle of the picture; the lead dot is the
    // largest and the tail fades into smaller, lighter dots. Edges stay hard: GIF has no partial
    // alpha, and the box behind is white or black.
    constexpr int kWidth = 80, kHeight = 60, kDots = 12, kDelayCs = 8;
    // Indexed by a dot's age, from the strongest blue at 0 to the palest at 11. The factor 0.5 * i
    // comes first, which keeps the division in floating point.
    QVector<QColor> palette;
    for (int i = 0; i < kDots; ++i) {
        palette.append(QColor::fromRgbF(0.2 + 0.5 * i / kDots, 0.57 + 0.28 * i / kDots, 1.0));
    }
    GifWriter gif(kWidth, kHeight, palette);
    QList<QImage> frames;
    for (int frame = 0; frame < kDots; ++frame) {
        QImage image = Canvas(kWidth, kHeight);
        QPainter p(&image);
        Begin(p);
        for (int i = 0; i < kDots; ++i) {
            // Adding kDots keeps the remainder from going negative: dot 0 in frame 1 gives (0 - 1
            // + 12) % 12 = 11.
            const int age = (i - frame + kDots) % kDots;  // 0: the lead dot
            // Dot 0 is at the top and the index runs clockwise, 30 degrees a step.
            const double angle = qDegreesToRadians(90.0 - i * 360.0 / kDots);
            // The loading box shows the middle 38 rows of the picture.
            const QPointF centre(40 + 14.5 * qCos(angle), 30 - 14.5 * qSin(angle));
            // The radius falls from 3.8 to 1.93. The ring plus the largest dot reaches 14.5 + 3.8
            // = 18.3 from the middle, inside the 19 rows visible on each side, and neighbouring
            // dots, about 7.5 apart, do not touch.
            const double radius = 3.8 - 0.17 * age;
            p.setBrush(palette[age]);
            p.drawEllipse(centre, radius, radius);
        }
        p.end();
        gif.AddFrame(image, kDelayCs);
        frames.append(image);
    }
    const QByteArray bytes = gif.Finish();

    // Our own encoder: read the result back and insist that it is what we drew.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    int count = 0;
    bool same = true;
    // A null image means the end or a decoding error, so a damaged stream shows up as a wrong
    // count. For a surplus frame value() returns a null image instead of reading past the list.
    for (QImage decoded = reader.read(); !decoded.isNull(); decoded = reader.read(), ++count) {
        const QImage expected = frames.value(count).convertToFormat(QImage::Format_ARGB32);
        decoded = decoded.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < kHeight && same; ++y) {
            for (int x = 0; x < kWidth && same; ++x) {
                // Only coverage is compared, not colour: a pixel drawn with alpha 128 or more must
                // come back opaque, and one with 127 must not.
                same =
                    (qAlpha(expected.pixel(x, y)) >= 128) == (qAlpha(decoded.pixel(x, y)) == 255);
            }
        }
    }
    // Fail() does not leave this function, so the bytes are still added; main() asks set.Ok() once
    // everything has been drawn.
    if (count != kDots || !same) {
        set.Fail(QStringLiteral("the loading animation does not read back as drawn (%1 frames)")
                     .arg(count));
    }
    set.AddFile("common/Loading", "common/loading.gif", bytes);
}
