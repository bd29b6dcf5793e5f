// The crown dial against the stand-in engine: the 97 x 97 press square, the
// power key held while pressed inside and let go on the way out, the drag
// that turns the dial, the faded disabled look and the theme's images.
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "panels/controls/PowerButtonDial.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/PowerKeyLog.h"
#include "tests/support/WidgetDrawing.h"
#include "uikit/ThemeController.h"

namespace {
const auto Send = &TestSupport::SendMouse;

using TestSupport::Drawn;
using TestSupport::MaxAlpha;
}  // namespace

class TestPowerButtonDial : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine_.IsReady());
        // The dial drives the process-wide crown module and its client.
        QVERIFY(engine_.ServeProcessWideClient());
        QVERIFY(device_.IsValid());
        ThemeController::Init(0);
    }
    void init()
    {
        dial_ = std::make_unique<PowerButtonDial>();
        dial_->setFixedSize(140, 140);
        dial_->setRange(0, 359);
        dial_->setWrapping(true);
        engine_.Clear();
    }
    void cleanup() { dial_.reset(); }

    void pressAreaIsASquare_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("centre") << QPoint(70, 70) << true;
        QTest::newRow("48 below") << QPoint(70, 118) << true;
        QTest::newRow("49 below") << QPoint(70, 119) << false;
        QTest::newRow("48 left") << QPoint(22, 70) << true;
        QTest::newRow("49 left") << QPoint(21, 70) << false;
        // A square, not a circle: its corner counts.
        QTest::newRow("corner") << QPoint(118, 22) << true;
        QTest::newRow("past the corner") << QPoint(119, 21) << false;
    }
    void pressAreaIsASquare()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        QCOMPARE(dial_->IsInCenter(point), inside);
        Send(dial_.get(), QEvent::MouseButtonPress, point, Qt::LeftButton);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow") +
                                            (inside ? QStringLiteral("-pressed") : QString()));
        Send(dial_.get(), QEvent::MouseButtonRelease, point, Qt::NoButton);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow"));
        const QStringList expected =
            inside ? QStringList{"down Power", "up Power", "marker"} : QStringList{"marker"};
        QCOMPARE(KeyEvents(), expected);
    }

    // Dragging inside turns the dial; leaving the square lets go of the key at
    // once, and the release outside adds nothing.
    void dragTurnsAndLeavingReleases()
    {
        QSignalSpy changed(dial_.get(), &QDial::valueChanged);
        Send(dial_.get(), QEvent::MouseButtonPress, QPoint(70, 70), Qt::LeftButton);
        Send(dial_.get(), QEvent::MouseMove, QPoint(70, 30), Qt::LeftButton);
        QCOMPARE(dial_->value(), 180);  // straight up: half of the wrapping range
        QCOMPARE(changed.count(), 1);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow-pressed"));
        Send(dial_.get(), QEvent::MouseMove, QPoint(110, 70), Qt::LeftButton);
        QCOMPARE(changed.count(), 2);
        Send(dial_.get(), QEvent::MouseMove, QPoint(70, 10), Qt::LeftButton);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow"));
        const int turned = dial_->value();
        Send(dial_.get(), QEvent::MouseMove, QPoint(140, 10), Qt::LeftButton);
        Send(dial_.get(), QEvent::MouseButtonRelease, QPoint(140, 10), Qt::NoButton);
        QCOMPARE(dial_->value(), turned);
        QCOMPARE(KeyEvents(), (QStringList{"down Power", "up Power", "marker"}));
    }

    // Without a move on the way out, a release outside still lets go.
    void releaseOutsideWithoutMoveLetsGo()
    {
        Send(dial_.get(), QEvent::MouseButtonPress, QPoint(70, 70), Qt::LeftButton);
        Send(dial_.get(), QEvent::MouseButtonRelease, QPoint(139, 139), Qt::NoButton);
        QCOMPARE(KeyEvents(), (QStringList{"down Power", "up Power", "marker"}));
    }

    void disabledIsFadedUntilEnabled()
    {
        const int normal = MaxAlpha(Drawn(dial_.get()));
        QCOMPARE(normal, 255);
        dial_->setEnabled(false);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow-disable"));
        const int faded = MaxAlpha(Drawn(dial_.get()));
        // Ring and arrow at 128 each: where they overlap, 1 - (1 - 0.5)^2.
        QVERIFY2(faded > 0 && faded <= 192, qPrintable(QString::number(faded)));
        dial_->setEnabled(true);
        QCOMPARE(MaxAlpha(Drawn(dial_.get())), 255);
        // The arrow stays the disabled one until a press or a theme change.
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow-disable"));
        dial_->OnSkinChanged();
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/light/powerbutton-arrow"));
    }

    void themeChangeLoadsTheNewImages()
    {
        const QImage light = Drawn(dial_.get());
        ThemeController::GetInstance()->SetTheme(ThemeController::DARK);
        dial_->OnSkinChanged();
        const QImage dark = Drawn(dial_.get());
        ThemeController::GetInstance()->SetTheme(ThemeController::LIGHT);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/dark/powerbutton-arrow"));
        QVERIFY(light != dark);
    }

    void arrowFollowsItsValue()
    {
        const QImage still = Drawn(dial_.get());
        dial_->SetArrowValue(90);
        QCOMPARE(dial_->GetArrowValue(), 90);
        QVERIFY(Drawn(dial_.get()) != still);
        dial_->SetArrowValue(0);
        QCOMPARE(Drawn(dial_.get()), still);

        TestSupport::LogCapture log;
        dial_->setRange(0, 0);
        dial_->SetArrowValue(5);
        Drawn(dial_.get());
        QCOMPARE(log.Count(QtCriticalMsg, QStringLiteral("Maximum value is zero ")), 1);
    }

private:
    QStringList KeyEvents() { return TestSupport::PowerKeyEvents(engine_); }

    TestSupport::ModuleEngine engine_;
    TestSupport::DeviceFolder device_;
    std::unique_ptr<PowerButtonDial> dial_;
};

QTEST_MAIN(TestPowerButtonDial)
#include "tst_powerbuttondial.moc"
