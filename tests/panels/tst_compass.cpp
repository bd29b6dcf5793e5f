// The compass dial: the arrow drawn turned by the value (clockwise for
// positive values, anticlockwise for negative ones, scaled by maxAngle), the
// half-opacity disabled images, and the images of a new theme after a skin
// change. The theme folder holds small pictures of our own whose arrow is a
// coloured dot at the top, so where the dot lands shows the turn.
#include <QTest>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>

#include "panels/controls/Compass.h"
#include "tests/support/WidgetDrawing.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace {
constexpr int kSize = Compass::kImageSize;

// A transparent 56 x 56 picture with a 6 x 6 dot of colour at (x, y).
QImage Dot(const QColor& color, int x, int y)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(x - 3, y - 3, 6, 6, color);
    return image;
}

// The theme folder: a background with a white square in the bottom-left
// corner, the arrow a dot near the top edge.
bool WriteTheme(const QString& folder, const QColor& arrow, const QColor& disabledArrow)
{
    return Dot(Qt::white, 5, 50).save(folder + QLatin1String(Compass::kBackgroundImage), "PNG") &&
           Dot(arrow, 28, 6).save(folder + QLatin1String(Compass::kArrowImage), "PNG") &&
           Dot(disabledArrow, 28, 6)
               .save(folder + QLatin1String(Compass::kDisabledArrowImage), "PNG");
}

using TestSupport::Drawn;

struct Blob {
    int count = 0;
    double x = 0;
    double y = 0;
    int maxAlpha = 0;
};

// The pixels where the given channel clearly leads the other two.
Blob Find(const QImage& image, int channel)
{
    Blob blob;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int values[] = {c.red(), c.green(), c.blue()};
            const int lead = values[channel];
            if (c.alpha() > 40 && lead > 100 && lead > 3 * values[(channel + 1) % 3] &&
                lead > 3 * values[(channel + 2) % 3]) {
                ++blob.count;
                blob.x += x;
                blob.y += y;
                blob.maxAlpha = std::max(blob.maxAlpha, c.alpha());
            }
        }
    }
    if (blob.count > 0) {
        blob.x /= blob.count;
        blob.y /= blob.count;
    }
    return blob;
}

// Clockwise from straight up, 0 to 360.
double AngleOf(const Blob& blob)
{
    const double degrees =
        std::atan2(blob.x + 0.5 - kSize / 2.0, kSize / 2.0 - (blob.y + 0.5)) * 180 / M_PI;
    return degrees < 0 ? degrees + 360 : degrees;
}

double TurnDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

constexpr int kRed = 0;
constexpr int kGreen = 1;
constexpr int kBlue = 2;
}  // namespace

class TestCompass : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void arrowTurnsWithTheValue_data();
    void arrowTurnsWithTheValue();
    void disabledDrawsFadedImages();
    void skinChangeLoadsTheNewTheme();

private:
    void UseTheme(const QString& folder);

    QTemporaryDir dir;
    QString firstTheme;
    QString secondTheme;
};

void TestCompass::initTestCase()
{
    QVERIFY(dir.isValid());
    firstTheme = dir.filePath(QStringLiteral("first"));
    secondTheme = dir.filePath(QStringLiteral("second"));
    QVERIFY(QDir().mkpath(firstTheme) && QDir().mkpath(secondTheme));
    QVERIFY(WriteTheme(firstTheme, Qt::red, Qt::blue));
    QVERIFY(WriteTheme(secondTheme, Qt::green, Qt::blue));
    UseTheme(firstTheme);
}

void TestCompass::cleanup()
{
    UseTheme(firstTheme);
}

void TestCompass::UseTheme(const QString& folder)
{
    ThemeController::GetInstance()->GetCurrentTheme()->assetsDir = folder;
}

void TestCompass::arrowTurnsWithTheValue_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("maxAngle");  // set by name, as an int
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("angle");
    QTest::newRow("bearing dial at 0") << 0 << 359 << 360 << 0 << 0.0;
    QTest::newRow("bearing dial at 90") << 0 << 359 << 360 << 90 << 90.25;
    QTest::newRow("bearing dial at 225") << 0 << 359 << 360 << 225 << 225.6;
    QTest::newRow("bearing dial at 359, full turn") << 0 << 359 << 360 << 359 << 0.0;
    QTest::newRow("default half turn at the end") << 0 << 359 << 180 << 359 << 180.0;
    QTest::newRow("signed range at -90") << -180 << 180 << 180 << -90 << 270.0;
    QTest::newRow("signed range at 180") << -180 << 180 << 180 << 180 << 180.0;
    QTest::newRow("signed range at 45") << -180 << 180 << 180 << 45 << 45.0;
}

void TestCompass::arrowTurnsWithTheValue()
{
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, maxAngle);
    QFETCH(int, value);
    QFETCH(double, angle);
    Compass compass;
    QCOMPARE(compass.MaxAngle(), 180.0f);
    compass.setFixedSize(kSize, kSize);
    compass.setRange(minimum, maximum);
    QVERIFY(compass.setProperty("maxAngle", maxAngle));
    QCOMPARE(compass.property("maxAngle").toFloat(), float(maxAngle));
    compass.setValue(value);

    const QImage image = Drawn(&compass);
    const Blob arrow = Find(image, kRed);
    QVERIFY2(arrow.count > 10, "the arrow is drawn");
    QVERIFY2(TurnDistance(AngleOf(arrow), angle) < 4,
             qPrintable(QStringLiteral("arrow at %1 degrees").arg(AngleOf(arrow))));
    // The background is never turned.
    const QColor corner = image.pixelColor(5, 50);
    QCOMPARE(corner.alpha(), 255);
    QCOMPARE(corner.red(), 255);
}

void TestCompass::disabledDrawsFadedImages()
{
    Compass compass;
    compass.setFixedSize(kSize, kSize);
    compass.setRange(0, 359);
    compass.setProperty("maxAngle", 360);
    compass.setValue(90);

    compass.setEnabled(false);
    QImage image = Drawn(&compass);
    QCOMPARE(Find(image, kRed).count, 0);
    const Blob faded = Find(image, kBlue);
    QVERIFY(faded.count > 10);
    QVERIFY(qAbs(faded.maxAlpha - 128) <= 2);
    QVERIFY(TurnDistance(AngleOf(faded), 90.25) < 4);
    QVERIFY(qAbs(image.pixelColor(5, 50).alpha() - 128) <= 2);

    compass.setEnabled(true);
    image = Drawn(&compass);
    QCOMPARE(Find(image, kBlue).count, 0);
    QCOMPARE(Find(image, kRed).maxAlpha, 255);
    QCOMPARE(image.pixelColor(5, 50).alpha(), 255);
}

void TestCompass::skinChangeLoadsTheNewTheme()
{
    Compass compass;
    compass.setFixedSize(kSize, kSize);
    QVERIFY(Find(Drawn(&compass), kRed).count > 10);

    UseTheme(secondTheme);
    // Nothing reloads until the owner says the skin changed.
    QVERIFY(Find(Drawn(&compass), kRed).count > 10);
    compass.OnSkinChanged();
    const QImage image = Drawn(&compass);
    QCOMPARE(Find(image, kRed).count, 0);
    QVERIFY(Find(image, kGreen).count > 10);
}

QTEST_MAIN(TestCompass)
#include "tst_compass.moc"
