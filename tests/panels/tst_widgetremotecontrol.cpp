// The TV remote's pad against the stand-in engine: each button's press and
// release as key-down and key-up of its name with its pressed image between,
// clicks routed by the images' opaque pixels, the feature switch dimming and
// muting the pad, showing that leaves it as it is, and a theme change.
#include <QBitmap>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

#include "engine/RemoteControlModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "panels/RemoteControlBtn.h"
#include "panels/WidgetRemoteControl.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "tests/support/WidgetDrawing.h"
#include "uikit/ThemeController.h"

namespace {
// QImage's equality also compares the pixel format, so a pixmap turned back into an image could
// differ from the file it was loaded from although both look alike. Bringing both sides to one
// format leaves only size and pixels to compare.
QImage Normalised(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

using TestSupport::MaxAlpha;
}  // namespace

// Each test gets its own module and panel, while the engine and the capabilities are shared by the
// whole run. Mouse events go in at the buttons or the window, the panel passes them to the module,
// and Sent() reads what reached the engine. Because Sent() stops the module, it has to be the last
// step of a test that sends keys.
class TestWidgetRemoteControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine_.IsReady());
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
        // Set before the first init(), so that each module is built with the capability already
        // on.
        capabilities_.SetRemoteControlCapable(true);
    }
    void init()
    {
        // The module comes first because the panel takes a raw pointer to it; cleanup() takes them
        // down in the opposite order.
        module_ = std::make_unique<RemoteControlModule>(engine_.Client(), &capabilities_);
        panel_ = std::make_unique<WidgetRemoteControl>(module_.get(), nullptr);
        // Cleared last, so that Sent() reports only what the test itself causes.
        engine_.Clear();
    }
    void cleanup()
    {
        panel_.reset();
        module_.reset();
    }

    void pressAndReleaseSendTheKeyName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("image");
        // The key is both the button's object name and the name expected at the engine, while the
        // image is the middle of a resource path. They differ for "ok": the button is found as
        // "Enter", its picture as ":/light/btn-remote-ok-default".
        QTest::newRow("up") << "ArrowUp"
                            << "up";
        QTest::newRow("down") << "ArrowDown"
                              << "down";
        QTest::newRow("left") << "ArrowLeft"
                              << "left";
        QTest::newRow("right") << "ArrowRight"
                               << "right";
        QTest::newRow("ok") << "Enter"
                            << "ok";
    }
    void pressAndReleaseSendTheKeyName()
    {
        QFETCH(QString, key);
        QFETCH(QString, image);
        auto* button = panel_->findChild<RemoteControlBtn*>(key);
        QVERIFY(button);
        QCOMPARE(button->property("category").toString(), QStringLiteral("remotecontrol"));
        const QImage normal(QStringLiteral(":/light/btn-remote-%1-default").arg(image));
        const QImage pressed(QStringLiteral(":/light/btn-remote-%1-checked").arg(image));
        // A wrong resource path gives a null image without any error, so both are checked before
        // they serve as expected values.
        QVERIFY(!normal.isNull() && !pressed.isNull());
        QCOMPARE(button->size(), normal.size());

        const QPoint middle = button->rect().center();
        // The pressed image exists only between press and release, so the two are sent separately,
        // with a comparison after each.
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, middle);
        QCOMPARE(Normalised(button->GetPixmap().toImage()), Normalised(pressed));
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, middle);
        QCOMPARE(Normalised(button->GetPixmap().toImage()), Normalised(normal));
        QCOMPARE(Sent(), (QStringList{"down " + key, "up " + key}));
    }

    // The button rectangles overlap; only a button's opaque pixels take its
    // clicks, as the window routes them.
    void clicksFollowTheOpaquePixels()
    {
        // A widget has no window handle until its native window is created, which showing it does.
        panel_->show();
        QWindow* window = panel_->windowHandle();
        QVERIFY(window);
        auto* up = panel_->findChild<RemoteControlBtn*>(QStringLiteral("ArrowUp"));
        const QImage image = QImage(QStringLiteral(":/light/btn-remote-up-default"))
                                 .convertToFormat(QImage::Format_ARGB32);
        QPoint clear(-1, -1);
        QPoint solid(-1, -1);
        // The outer loop ends once both points are found, but the inner one finishes its row; the
        // tests for x below 0 therefore keep the first hit of each kind.
        for (int y = 0; y < image.height() && (clear.x() < 0 || solid.x() < 0); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QPoint point(x, y);
                QWidget* under = panel_->childAt(up->mapTo(panel_.get(), point));
                // Transparency alone is not enough: where rectangles overlap, a neighbour may be
                // opaque at this point and would send its own key. The point counts only if no
                // button at all lies under it.
                if (qAlpha(image.pixel(x, y)) == 0 && clear.x() < 0 &&
                    !qobject_cast<RemoteControlBtn*>(under)) {
                    clear = point;
                }
                // The childAt() lookup respects masks, so this also confirms that the opaque pixel
                // belongs to this button and not to one lying above it.
                if (qAlpha(image.pixel(x, y)) == 255 && solid.x() < 0 && under == up) {
                    solid = point;
                }
            }
        }
        QVERIFY(clear.x() >= 0 && solid.x() >= 0);

        // The events go to the window, which leaves Qt to find the receiver through the masks.
        // Sent straight to the button, as in the test above, they would arrive whatever the pixel.
        const auto click = [&](const QPoint& point) {
            const QPoint at = up->mapTo(panel_.get(), point);
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        };
        click(clear);
        click(solid);
        // A single pair for two clicks: the one on the clear point added nothing.
        QCOMPARE(Sent(), (QStringList{"down ArrowUp", "up ArrowUp"}));
    }

    void switchOffDimsAndMutes()
    {
        auto* switchButton =
            panel_->findChild<QPushButton*>(QStringLiteral("activateWidgetButton"));
        auto* background = panel_->findChild<QLabel*>(QStringLiteral("backgroundLabel"));
        const QList<RemoteControlBtn*> buttons = panel_->findChildren<RemoteControlBtn*>();
        QCOMPARE(buttons.size(), 5);
        QCOMPARE(MaxAlpha(background->pixmap(Qt::ReturnByValue).toImage()), 255);
        QSignalSpy active(panel_.get(), &Panel::FeatureActiveChanged);

        switchButton->click();
        QVERIFY(!panel_->isActive());
        QCOMPARE(active.count(), 1);
        // Half of 255 is 127.5. The dimmed background is expected at 127 and the buttons below at
        // 128, so the two numbers are not interchangeable.
        QCOMPARE(MaxAlpha(background->pixmap(Qt::ReturnByValue).toImage()), 127);
        for (RemoteControlBtn* button : buttons) {
            QVERIFY(!button->isEnabled());
            QCOMPARE(MaxAlpha(button->GetPixmap().toImage()), 128);
            // A click on a disabled button; that it sent nothing shows in the last check of this
            // test.
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        }
        // Showing the pad applies no enabling rule of its own.
        panel_->show();
        QVERIFY(background->isEnabled());
        QVERIFY(!buttons.first()->isEnabled());

        switchButton->click();
        QVERIFY(panel_->isActive());
        QCOMPARE(MaxAlpha(background->pixmap(Qt::ReturnByValue).toImage()), 255);
        for (RemoteControlBtn* button : buttons) {
            QVERIFY(button->isEnabled());
            QCOMPARE(MaxAlpha(button->GetPixmap().toImage()), 255);
        }
        // Read only at the end, since it stops the module; it covers the clicks made while the pad
        // was off.
        QVERIFY(Sent().isEmpty());
    }

    // New images from the new theme; the click masks stay the first ones.
    void themeChangeReloadsTheImages()
    {
        auto* left = panel_->findChild<RemoteControlBtn*>(QStringLiteral("ArrowLeft"));
        const QRegion mask = left->mask();
        QVERIFY(!mask.isEmpty());
        ThemeController::GetInstance()->SetTheme(ThemeController::DARK);
        panel_->OnSkinChanged();
        const QImage dark(QStringLiteral(":/dark/btn-remote-left-default"));
        const QImage darkBackground(QStringLiteral(":/dark/btn-remote-background"));
        // The controller is shared by all tests, and a failed comparison returns at once, so the
        // light theme is restored before the comparisons. The panel keeps its dark images because
        // OnSkinChanged() is not called again.
        ThemeController::GetInstance()->SetTheme(ThemeController::LIGHT);
        QCOMPARE(Normalised(left->GetPixmap().toImage()), Normalised(dark));
        QCOMPARE(Normalised(panel_->findChild<QLabel*>(QStringLiteral("backgroundLabel"))
                                ->pixmap(Qt::ReturnByValue)
                                .toImage()),
                 Normalised(darkBackground));
        QCOMPARE(left->mask(), mask);
        QVERIFY(panel_->isActive());
    }

    void retranslatesTheTitle()
    {
        TestSupport::Translation english(QStringLiteral("en"));
        QVERIFY(english.IsLoaded());
        panel_->RetranslateUi();
        const QString title = panel_->findChild<QLabel*>(QStringLiteral("ActivationLabel"))->text();
        // Without a translation tr() returns the key itself, and the comparison below would then
        // pass on an untranslated title.
        QVERIFY(title != QStringLiteral("remote.widget.activation.title"));
        QCOMPARE(title, WidgetRemoteControl::tr("remote.widget.activation.title"));
    }

private:
    // The key events that reached the engine, once the module sent them all.
    QStringList Sent()
    {
        module_->Stop();
        QStringList events;
        for (const QJsonObject& r : engine_.Requests("sendKey")) {
            // Type 0 is a key-down, anything else counts as a key-up; the result is text such as
            // "down Enter".
            events << QStringLiteral("%1 %2").arg(r.value("eventType").toInt() == 0 ? "down" : "up",
                                                  r.value("key").toString());
        }
        return events;
    }

    // Members are destroyed in reverse order, so the engine and the capabilities outlive the
    // module and panel that use them.
    TestSupport::ModuleEngine engine_;
    TestSupport::DeviceFolder device_;
    VirtualDeviceCapabilities capabilities_;
    std::unique_ptr<RemoteControlModule> module_;
    std::unique_ptr<WidgetRemoteControl> panel_;
};

QTEST_MAIN(TestWidgetRemoteControl)
#include "tst_widgetremotecontrol.moc"
