// Where the panels open on common screens: beside the device window of a
// phone, a tv and a wearable with its tool bar, as the window first opens
// (centred in the free area), and inside that area; and where each opens
// after a language or theme switch that passed while it was hidden.
#include <QTest>

#include <QComboBox>
#include <QFrame>
#include <QMap>
#include <QScreen>

#include "panels/WidgetSettings.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/PanelsByName.h"
#include "tests/support/ProgramWindow.h"
#include "uikit/PanelPlacement.h"
#include "uikit/Skin.h"
#include "window/EmulatorUiController.h"
#include "window/PlayerSkinnedWindow.h"
#include "window/toolbar/ToolBarWidget.h"

namespace {

QString Text(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class TestPanelPlacement : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        EmulatorUiController* ui = TestSupport::StartProgramWindow();
        QVERIFY(ui);
        // The bodies of the real panels, as they are laid out here.
        const QMap<QString, Panel*> panels = TestSupport::PanelsByName(ui);
        for (auto it = panels.begin(); it != panels.end(); ++it) {
            it.value()->show();
            QVERIFY(QTest::qWaitForWindowExposed(it.value()));
            bodies_.insert(
                it.key(),
                it.value()->findChild<QFrame*>(QStringLiteral("frameBackground"))->size());
            it.value()->hide();
        }
        toolBarWidth_ = ui->GetToolBarWidget()->width();
        QVERIFY(toolBarWidth_ > 0);
    }

    void panelsOpenBesideTheDevice_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QSize>("screen");
        // Where no panel may cover the guest screen.
        QTest::addColumn<bool>("guestInView");
        for (const QSize& screen : {QSize(1920, 1080), QSize(1366, 768)}) {
            const bool wide = screen.width() == 1920;
            QTest::addRow("phone %dx%d", screen.width(), screen.height())
                << "phone" << QSize(1080, 2340) << screen << wide;
            QTest::addRow("tv %dx%d", screen.width(), screen.height())
                << "tv" << QSize(1920, 1080) << screen << false;
            QTest::addRow("wearable %dx%d", screen.width(), screen.height())
                << "wearable" << QSize(466, 466) << screen << wide;
        }
    }
    void panelsOpenBesideTheDevice()
    {
        QFETCH(QString, type);
        QFETCH(QSize, display);
        QFETCH(QSize, screen);
        QFETCH(bool, guestInView);
        Skin* skin = Skin::GetInstance();
        skin->Load(type, display.width(), display.height(), 0);
        // A top bar of the desktop takes its share.
        const QRect area(QPoint(0, 27), screen - QSize(0, 27));
        const auto g = PlayerSkinnedWindow::ComputeInitialGeometry(
            type, QSize(skin->GetImageWidth(), skin->GetImageHeight()), skin->GetFrameDivisor(),
            6.5, 0, area, display, toolBarWidth_);
        QVERIFY(g.known);
        QRect device(QPoint(), g.window + QSize(toolBarWidth_, 0));
        device.moveCenter(area.center());
        const QRect guest = g.screen.translated(device.topLeft());

        QStringList faults;
        for (auto it = bodies_.begin(); it != bodies_.end(); ++it) {
            const QSize body = it.value();
            const QRect placed(PanelPosition(body, device, area), body);
            const bool room = area.right() - device.right() > body.width() ||
                              device.left() - area.left() > body.width();
            if (!area.contains(placed)) {
                faults << it.key() + QStringLiteral(" at ") + Text(placed) +
                              QStringLiteral(" outside ") + Text(area);
            }
            if (room && placed.intersects(device)) {
                faults << it.key() + QStringLiteral(" at ") + Text(placed) +
                              QStringLiteral(" over the device at ") + Text(device);
            }
            if (guestInView && placed.intersects(guest)) {
                faults << it.key() + QStringLiteral(" at ") + Text(placed) +
                              QStringLiteral(" over the guest screen at ") + Text(guest);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // What passed while the panels were hidden, each after the one before:
    // a language switch re-lays every text in another font, a theme switch
    // applies the style sheet again (the two themes share their fonts today:
    // those rows guard a theme that brings others).
    void panelsOpenBesideTheDeviceAfterASwitch_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        QTest::newRow("to Chinese") << "LanguageComboBox" << 1;
        QTest::newRow("dark theme") << "SkinComboBox" << 1;
        QTest::newRow("back to English") << "LanguageComboBox" << 0;
        QTest::newRow("light theme") << "SkinComboBox" << 0;
    }
    // Each panel, opened for the first time since, lies where the placement
    // puts a body of the size it now has: beside the device, level with its
    // top and with the other panels where the screen has room below.
    void panelsOpenBesideTheDeviceAfterASwitch()
    {
        QFETCH(QString, box);
        QFETCH(int, index);
        EmulatorUiController* ui = TestSupport::ProgramUi();
        QWidget* device = ui->GetSkinnedWindow();
        device->show();
        QVERIFY(QTest::qWaitForWindowExposed(device));
        auto* combo = ui->GetSettingsPanel()->findChild<QComboBox*>(box);
        QVERIFY(combo);
        combo->setCurrentIndex(index);
        emit combo->textActivated(combo->currentText());

        const QRect area = device->screen()->availableGeometry();
        const QList<Panel*> panels =
            device->findChildren<Panel*>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(panels.size(), bodies_.size());
        QStringList faults;
        for (Panel* panel : panels) {
            const QString name = panel->objectName();
            panel->show();
            QVERIFY(QTest::qWaitForWindowExposed(panel));
            // Settled: the texts fitted on opening have been laid out.
            QCoreApplication::sendPostedEvents();
            const auto* frame = panel->findChild<QFrame*>(QStringLiteral("frameBackground"));
            const QRect body(frame->mapToGlobal(QPoint(0, 0)), frame->size());
            const QRect placed(PanelPosition(body.size(), device->frameGeometry(), area),
                               body.size());
            panel->hide();
            if (body != placed) {
                faults << name + QStringLiteral(" at ") + Text(body) +
                              QStringLiteral(", placed at ") + Text(placed);
            }
            const int top = device->frameGeometry().top();
            if (top + body.height() <= area.bottom() + 1 && body.top() != top) {
                faults << name + QStringLiteral(" at ") + Text(body) +
                              QStringLiteral(" not level with the device at ") +
                              Text(device->frameGeometry());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private:
    TestSupport::DeviceFolder device_;
    QMap<QString, QSize> bodies_;
    int toolBarWidth_ = 0;
};

QTEST_MAIN(TestPanelPlacement)
#include "tst_panelplacement.moc"
