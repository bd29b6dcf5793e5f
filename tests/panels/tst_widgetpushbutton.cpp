// The crown panel against the stand-in engine: each turn of the dial as one
// rotary step that crosses the 359/0 seam the short way, a held key let go
// before the turn, the feature switch and the texts.
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "panels/WidgetPushButton.h"
#include "panels/controls/PowerButtonDial.h"
#include "tests/engine/ModuleTestSupport.h"
#include "tests/panels/PanelTestSupport.h"
#include "tests/panels/PowerKeyLog.h"
#include "tests/uikit/UikitFixture.h"
#include "uikit/ThemeController.h"

namespace {
const auto Send = &PanelTest::SendMouse;
}  // namespace

class TestWidgetPushButton : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine_.IsReady());
        QVERIFY(device_.IsValid());
        ThemeController::Init(0);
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

    void themeAndLanguage()
    {
        ThemeController::GetInstance()->SetTheme(ThemeController::DARK);
        panel_->OnSkinChanged();
        ThemeController::GetInstance()->SetTheme(ThemeController::LIGHT);
        QCOMPARE(dial_->GetArrowPath(), QStringLiteral(":/dark/powerbutton-arrow"));

        UikitFixture::Translation english(QStringLiteral("en"));
        QVERIFY(english.IsLoaded());
        panel_->RetranslateUi();
        const QString title = panel_->findChild<QLabel*>(QStringLiteral("ActivationLabel"))->text();
        QVERIFY(title != QStringLiteral("pushbutton.widget.activation.title"));
        QCOMPARE(title, WidgetPushButton::tr("pushbutton.widget.activation.title"));
        QCOMPARE(panel_->findChild<QLabel*>(QStringLiteral("powerLabel"))->text(),
                 QStringLiteral("Power"));
    }

private:
    QStringList KeyEvents() { return PanelTest::PowerKeyEvents(engine_); }

    ModuleTest::Engine engine_;
    UikitFixture::Device device_;
    std::unique_ptr<WidgetPushButton> panel_;
    PowerButtonDial* dial_ = nullptr;
};

QTEST_MAIN(TestWidgetPushButton)
#include "tst_widgetpushbutton.moc"
