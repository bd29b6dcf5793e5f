// Device and panel actions: the tooltip (first line, shortcut, incompatible
// line) and when it is rebuilt, the themed icon files chosen by the panel's
// visibility and feature state, and a panel shown, reset, raised and hidden
// by its action, with the checked state following the panel's real
// visibility.
#include <QSignalSpy>
#include <QTest>

#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "tests/support/UrlRecorder.h"
#include "uikit/Panel.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "window/toolbar/DeviceAction.h"
#include "window/toolbar/PanelAction.h"

namespace {

// A panel that counts its resets.
class CountingPanel : public Panel {
public:
    CountingPanel() : Panel(nullptr) {}
    void Reset() override { ++resets; }
    int resets = 0;
};

QImage ImageOf(const QString& path)
{
    return QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The picture the icon holds for one mode; null when it has none of its own.
QImage IconImage(const QIcon& icon, QIcon::Mode mode)
{
    if (icon.availableSizes(mode, QIcon::Off).isEmpty()) {
        return {};
    }
    const QSize size = icon.availableSizes(mode, QIcon::Off).first();
    return icon.pixmap(size, mode, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestDeviceAction : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
        QCOMPARE(ThemeController::GetInstance()->GetCurrentTheme()->assetsDir, QString(":/light"));
    }

    void nameAndRelay()
    {
        DeviceAction action("battery", nullptr);
        QCOMPARE(action.ObjectName(), QString("action-battery"));
        QCOMPARE(action.GetAction()->objectName(), QString("action-battery"));
        QCOMPARE(action.GetAction()->parent(), &action);
        QCOMPARE(action.Priority(), QAction::NormalPriority);
        action.SetPriority(QAction::HighPriority);
        QCOMPARE(action.GetAction()->priority(), QAction::HighPriority);
        QSignalSpy triggered(&action, &DeviceAction::triggered);
        action.Trigger();
        QCOMPARE(triggered.count(), 1);
        // An action whose QAction is gone answers with defaults.
        delete action.GetAction();
        QCOMPARE(action.ObjectName(), QString());
        QCOMPARE(action.Priority(), QAction::LowPriority);
        action.SetText("x");
        action.SetCompatible(false);
        action.Trigger();
        QCOMPARE(triggered.count(), 1);
    }

    void toolTip_data()
    {
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("toolTipText");
        QTest::addColumn<bool>("compatible");
        QTest::addColumn<QString>("expected");
        const QString incompatible = "\ntooltip.incompatible-device";
        QTest::newRow("shortcut, incompatible")
            << QKeySequence(0x6000050) << "" << false << "Power (Ctrl+Shift+P)" + incompatible;
        QTest::newRow("no shortcut, incompatible")
            << QKeySequence() << "" << false << "Power" + incompatible;
        QTest::newRow("shortcut, compatible")
            << QKeySequence(0x400002B) << "" << true << "Power (Ctrl++)";
        QTest::newRow("own tip text")
            << QKeySequence(0x4000052) << "Turn" << true << "Turn (Ctrl+R)";
    }
    // SetText builds the whole tooltip.
    void toolTip()
    {
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, toolTipText);
        QFETCH(bool, compatible);
        QFETCH(QString, expected);
        DeviceAction action("power", nullptr);
        action.SetTextAndShortcut("Power", shortcut);
        action.SetCompatible(compatible);
        if (!toolTipText.isEmpty()) {
            action.SetToolTipText(toolTipText);
        }
        action.SetText("Power");
        QCOMPARE(action.GetAction()->toolTip(), expected);
    }

    // Building the action does not build the tooltip, and setting the stored
    // compatibility again rebuilds nothing.
    void toolTipRebuiltOnlyOnChange()
    {
        DeviceAction action("back", nullptr);
        action.SetTextAndShortcut("Back", QKeySequence(0x5000003));
        action.SetCompatible(true);
        QCOMPARE(action.GetAction()->toolTip(), QString("Back"));  // Qt's own
        QVERIFY(action.GetAction()->isEnabled());

        action.SetCompatible(false);
        QVERIFY(!action.GetAction()->isEnabled());
        QCOMPARE(action.GetAction()->toolTip(),
                 QString("Back (Ctrl+Backspace)\ntooltip.incompatible-device"));
        action.GetAction()->setToolTip("untouched");
        action.SetCompatible(false);
        QCOMPARE(action.GetAction()->toolTip(), QString("untouched"));
        action.SetCompatible(true);
        QVERIFY(action.GetAction()->isEnabled());
        QCOMPARE(action.GetAction()->toolTip(), QString("Back (Ctrl+Backspace)"));
    }

    // The incompatible line comes from the translation files.
    void incompatibleLineIsTranslated()
    {
        TestSupport::Translation english("en");
        QVERIFY(english.IsLoaded());
        DeviceAction action("gps", nullptr);
        action.SetTextAndShortcut("GPS", QKeySequence());
        action.SetCompatible(false);
        const QStringList lines = action.GetAction()->toolTip().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), QString("GPS"));
        QVERIFY(!lines.last().isEmpty());
        QVERIFY(lines.last() != DeviceAction::kIncompatibleKey);
    }

    void panelIcon_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("featureOn");
        QTest::addColumn<QString>("base");
        QTest::newRow("hidden, feature off") << false << false << "battery";
        QTest::newRow("hidden, feature on") << false << true << "battery";
        QTest::newRow("open, feature on") << true << true << "battery-active-checked";
        QTest::newRow("open, feature off") << true << false << "battery-default-checked";
    }
    // The icon follows the panel: its three modes from the base's
    // "-default", "-hover" and "-disabled" files.
    void panelIcon()
    {
        QFETCH(bool, visible);
        QFETCH(bool, featureOn);
        QFETCH(QString, base);
        CountingPanel panel;
        PanelAction action("battery", &panel, nullptr);
        panel.SetFeatureActive(featureOn);
        panel.setVisible(visible);
        QCOMPARE(action.GetAction()->isChecked(), visible);
        const QIcon icon = action.GetAction()->icon();
        const QString folder = ":/light/" + base;
        QCOMPARE(IconImage(icon, QIcon::Normal), ImageOf(folder + "-default"));
        QCOMPARE(IconImage(icon, QIcon::Active), ImageOf(folder + "-hover"));
        QCOMPARE(IconImage(icon, QIcon::Disabled), ImageOf(folder + "-disabled"));
        QVERIFY(ImageOf(":/light/battery-default") !=
                ImageOf(":/light/battery-active-checked-default"));
    }

    // Missing files are skipped: a name without pictures gets an empty icon,
    // and a name with only some leaves the rest to Qt.
    void missingIconFiles()
    {
        DeviceAction none("no-such-action", nullptr);
        none.ChangeIcon();
        QVERIFY(none.GetAction()->icon().isNull());
        // Key actions have no checked pictures of their own.
        DeviceAction back("back", nullptr);
        back.UpdateIcon(true, true);
        QVERIFY(back.GetAction()->icon().isNull());
        back.UpdateIcon(false, false);
        QCOMPARE(IconImage(back.GetAction()->icon(), QIcon::Normal),
                 ImageOf(":/light/back-default"));
    }

    // A trigger opens the hidden panel (reset, then raised) and closes the
    // open one without a reset; closing the panel itself unchecks the action.
    void triggerTogglesThePanel()
    {
        CountingPanel panel;
        PanelAction action("gps", &panel, nullptr);
        QVERIFY(action.GetAction()->isCheckable());
        QVERIFY(!action.IsPopupVisible());

        action.GetAction()->trigger();
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.resets, 1);
        QVERIFY(action.GetAction()->isChecked());

        action.GetAction()->trigger();
        QVERIFY(!panel.isVisible());
        QCOMPARE(panel.resets, 1);
        QVERIFY(!action.GetAction()->isChecked());

        action.GetAction()->trigger();
        QCOMPARE(panel.resets, 2);
        QVERIFY(panel.close());
        QVERIFY(!panel.isVisible());
        QVERIFY(!action.GetAction()->isChecked());

        // The feature switch of an open panel changes the icon at once.
        action.GetAction()->trigger();
        panel.SetFeatureActive(true);
        QVERIFY(action.IsActive());
        QCOMPARE(IconImage(action.GetAction()->icon(), QIcon::Normal),
                 ImageOf(":/light/gps-active-checked-default"));
    }

    // The action survives its panel.
    void panelGoneFirst()
    {
        auto* panel = new CountingPanel;
        PanelAction action("about", panel, nullptr);
        delete panel;
        action.GetAction()->trigger();
        QVERIFY(!action.IsPopupVisible());
        QVERIFY(!action.IsActive());
        QCOMPARE(action.GetPanel(), nullptr);
    }

    void helpAddress()
    {
        QList<QUrl> opened;
        DeviceAction action("help", nullptr);
        {
            TestSupport::Translation english("en");
            QVERIFY(english.IsLoaded());
            action.OpenHelp(TestSupport::RecordUrls(opened));
        }
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().isValid(), qPrintable(opened.first().toString()));
        QCOMPARE(opened.first().scheme(), QString("https"));
    }

private:
    TestSupport::DeviceFolder device_;
};

QTEST_MAIN(TestDeviceAction)
#include "tst_deviceaction.moc"
