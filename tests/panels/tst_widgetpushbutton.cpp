// The crown panel against the stand-in engine: each turn of the dial as one
// rotary step that crosses the 359/0 seam the short way, a held key let go
// before the turn, the marker standing where the crown was dragged, the
// feature switch and the texts.
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>

#include "panels/controls/PowerButtonDial.h"
#include "panels/WidgetPushButton.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/PowerKeyLog.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "tests/support/WidgetDrawing.h"
#include "uikit/ThemeController.h"

namespace {
const auto Send = &TestSupport::SendMouse;

constexpr double kPi = 3.14159265358979323846;

// Clockwise from 12 o'clock, in degrees 0 to 360, of a point seen from (70, 70).
double ClockAngle(double dx, double dy)
{
    const double degrees = std::atan2(dx, -dy) * 180 / kPi;
    return degrees < 0 ? degrees + 360 : degrees;
}

// The colour most pixels at a distance from..to of the centre have.
QRgb CommonColour(const QImage& drawn, double from, double to)
{
    QHash<QRgb, int> counts;
    QRgb common = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const double r = std::hypot(x + 0.5 - 70, y + 0.5 - 70);
            if (r >= from && r <= to && ++counts[drawn.pixel(x, y)] > counts.value(common)) {
                common = drawn.pixel(x, y);
            }
        }
    }
    return common;
}

bool Differs(QRgb pixel, QRgb plain)
{
    return std::abs(qRed(pixel) - qRed(plain)) + std::abs(qGreen(pixel) - qGreen(plain)) +
               std::abs(qBlue(pixel) - qBlue(plain)) >
           60;
}

// Where the turn marker stands in a drawing of the dial: the pixels of the
// ring just outside the key that differ from the ring's own colour, averaged
// as directions; -1 when there are none.
double MarkerAngle(const QImage& drawn)
{
    const QRgb plain = CommonColour(drawn, 45, 49);
    double sumX = 0;
    double sumY = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const double r = std::hypot(x + 0.5 - 70, y + 0.5 - 70);
            if (r >= 45 && r <= 49 && Differs(drawn.pixel(x, y), plain)) {
                const double a = ClockAngle(x + 0.5 - 70, y + 0.5 - 70) * kPi / 180;
                sumX += std::sin(a);
                sumY += std::cos(a);
            }
        }
    }
    return sumX == 0 && sumY == 0 ? -1 : ClockAngle(sumX, -sumY);
}

// How many points of the key, 5 to 11 pixels from the centre in the given
// direction, belong to the power symbol rather than to the key's face.
int SymbolPointsToward(const QImage& drawn, double clockAngle)
{
    const QRgb face = CommonColour(drawn, 0, 38);
    const double a = clockAngle * kPi / 180;
    int count = 0;
    for (int r = 5; r <= 11; ++r) {
        const QPoint point(qRound(70 + r * std::sin(a) - 0.5), qRound(70 - r * std::cos(a) - 0.5));
        count += Differs(drawn.pixel(point), face) ? 1 : 0;
    }
    return count;
}
}  // namespace

class TestWidgetPushButton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine_.IsReady());
        // The dial drives the process-wide crown module and its client.
        QVERIFY(engine_.ServeProcessWideClient());
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }
    void init()
    {
        panel_ = std::make_unique<WidgetPushButton>(nullptr);
        dial_ = panel_->findChild<PowerButtonDial*>();
        QVERIFY(dial_);
        engine_.Clear();
    }
    void cleanup() { panel_.reset(); }

    void builtActiveWithTheDial()
    {
        QCOMPARE(panel_->objectName(), QStringLiteral("PushButtonWidget"));
        QVERIFY(panel_->isActive());
        QCOMPARE(dial_->minimum(), 0);
        QCOMPARE(dial_->maximum(), 359);
        QVERIFY(dial_->wrapping());
        QCOMPARE(dial_->size(), QSize(140, 140));
        QCOMPARE(dial_->value(), 0);
    }

    void turnSendsTheShortStep_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("step");
        QTest::newRow("10 to 350") << 10 << 350 << -20;
        QTest::newRow("350 to 10") << 350 << 10 << 20;
        QTest::newRow("0 to 180") << 0 << 180 << 180;
        QTest::newRow("180 to 0 counts forward") << 180 << 0 << 180;
        QTest::newRow("359 to 0") << 359 << 0 << 1;
        QTest::newRow("0 to 359") << 0 << 359 << -1;
        QTest::newRow("100 to 279") << 100 << 279 << 179;
        QTest::newRow("279 to 100") << 279 << 100 << -179;
    }
    void turnSendsTheShortStep()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, step);
        QStringList expected;
        if (from != 0) {
            dial_->setValue(from);
            // Measured from the dial's first value, 0.
            expected << QStringLiteral("rotary %1").arg(from > 180 ? from - 360 : from);
        }
        dial_->setValue(to);
        QCOMPARE(dial_->GetArrowValue(), to);
        expected << QStringLiteral("rotary %1").arg(step) << QStringLiteral("marker");
        QCOMPARE(KeyEvents(), expected);
    }

    // A held key is let go, pressed and let go again before the turn goes out.
    void turnWhileHeldReleasesFirst()
    {
        Send(dial_, QEvent::MouseButtonPress, QPoint(70, 70), Qt::LeftButton);
        dial_->setValue(30);
        Send(dial_, QEvent::MouseButtonRelease, QPoint(70, 70), Qt::NoButton);
        QCOMPARE(KeyEvents(), (QStringList{"down Power", "up Power", "down Power", "up Power",
                                           "rotary 30", "marker"}));
    }

    void switchOffDisablesTheDial()
    {
        panel_->show();
        auto* switchButton =
            panel_->findChild<QPushButton*>(QStringLiteral("activateWidgetButton"));
        auto* caption = panel_->findChild<QLabel*>(QStringLiteral("powerLabel"));
        switchButton->click();
        QVERIFY(!panel_->isActive());
        QVERIFY(!dial_->isEnabled());
        QVERIFY(!caption->isEnabled());
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow-disable"));
        QTest::mouseClick(dial_, Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
        QCOMPARE(KeyEvents(), QStringList{"marker"});

        switchButton->click();
        QVERIFY(panel_->isActive());
        QVERIFY(dial_->isEnabled());
        QVERIFY(caption->isEnabled());
    }

    void markerStandsWhereTheCrownWasDragged_data()
    {
        QTest::addColumn<QPoint>("to");
        QTest::newRow("12 o'clock") << QPoint(70, 30);
        QTest::newRow("3 o'clock") << QPoint(110, 70);
        QTest::newRow("6 o'clock") << QPoint(70, 110);
        QTest::newRow("9 o'clock") << QPoint(30, 70);
        QTest::newRow("half past 4") << QPoint(100, 100);
        QTest::newRow("half past 10") << QPoint(40, 40);
    }
    // Pressed in the centre, dragged and let go: the marker and the power
    // symbol turn with the pointer.
    void markerStandsWhereTheCrownWasDragged()
    {
        QFETCH(QPoint, to);
        Send(dial_, QEvent::MouseButtonPress, QPoint(70, 70), Qt::LeftButton);
        Send(dial_, QEvent::MouseMove, to, Qt::LeftButton);
        Send(dial_, QEvent::MouseButtonRelease, to, Qt::NoButton);
        const double expected = ClockAngle(to.x() - 70, to.y() - 70);
        const QImage drawn = TestSupport::Drawn(dial_);
        const double marker = MarkerAngle(drawn);
        QVERIFY2(marker >= 0, "no marker drawn");
        double off = std::abs(marker - expected);
        off = std::min(off, 360 - off);
        QVERIFY2(
            off <= 4,
            qPrintable(QStringLiteral("marker at %1, dragged to %2").arg(marker).arg(expected)));
        // The symbol's stem points at the marker, its open ring away from it.
        QCOMPARE(SymbolPointsToward(drawn, expected), 7);
        QCOMPARE(SymbolPointsToward(drawn, expected + 180), 0);
    }

    void themeAndLanguage()
    {
        ThemeController::GetInstance()->SetTheme(ThemeController::DARK);
        panel_->OnSkinChanged();
        ThemeController::GetInstance()->SetTheme(ThemeController::LIGHT);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/dark/powerbutton-arrow"));

        TestSupport::Translation english(QStringLiteral("en"));
        QVERIFY(english.IsLoaded());
        panel_->RetranslateUi();
        const QString title = panel_->findChild<QLabel*>(QStringLiteral("ActivationLabel"))->text();
        QVERIFY(title != QStringLiteral("pushbutton.widget.activation.title"));
        QCOMPARE(title, WidgetPushButton::tr("pushbutton.widget.activation.title"));
        QCOMPARE(panel_->findChild<QLabel*>(QStringLiteral("powerLabel"))->text(),
                 QStringLiteral("Power"));
    }

private:
    QStringList KeyEvents() { return TestSupport::PowerKeyEvents(engine_); }

    TestSupport::ModuleEngine engine_;
    TestSupport::DeviceFolder device_;
    std::unique_ptr<WidgetPushButton> panel_;
    PowerButtonDial* dial_ = nullptr;
};

QTEST_MAIN(TestWidgetPushButton)
#include "tst_widgetpushbutton.moc"
