// The main window: the skin view and the toolbar host laid side by side in the
// skinned window, which grows by the host's width; the first record published
// on Init (no window handle while the device boots from its snapshot), with
// every part of the window built and the skin's shape as its mask; the
// orientation after the last turn written back and the whole tree deleted.
#include <QAbstractButton>
#include <QScreen>
#include <QTest>

#include "engine/BootSnapshotFlag.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/WindowRecord.h"
#include "uikit/Skin.h"
#include "window/EmulatorUiController.h"
#include "window/EmulatorWindowEvent.h"
#include "window/MainWindow.h"
#include "window/PlayerSkinnedWindow.h"
#include "window/SkinView.h"
#include "window/toolbar/ToolBarWidget.h"

using TestSupport::ReadRecord;

namespace {
// The skinned window's own widgets: the loading box, the panels in the order
// they are built, then the skin view and the toolbar host of its layout.
const QStringList kWindowParts = {
    QStringLiteral("LoadingWidget"),       QStringLiteral("WidgetBattery"),
    QStringLiteral("WidgetGps"),           QStringLiteral("WidgetBugReport"),
    QStringLiteral("WidgetAbout"),         QStringLiteral("WidgetNetwork"),
    QStringLiteral("WidgetVirtualSensor"), QStringLiteral("WidgetRemoteControl"),
    QStringLiteral("WidgetSettings"),      QStringLiteral("WidgetPushButton"),
    QStringLiteral("WidgetGesture"),       QStringLiteral("SkinView"),
    QStringLiteral("ToolBarWidget")};
}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        // As start-up does before the window is built.
        QVERIFY(TestSupport::UseProgramLook());
        main_ = new MainWindow(TestSupport::ProgramUi(), nullptr);
    }

    void laysOutTheSkinnedWindow()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        PlayerSkinnedWindow* window = main_->SkinnedWindow();
        QCOMPARE(window, ui->GetSkinnedWindow());
        ToolBarWidget* host = ui->GetToolBarWidget();
        QCOMPARE(ui->GetSkinView()->parentWidget(), window);
        QCOMPARE(host->parentWidget(), window);
        QCOMPARE(window->GetToolBarWidth(), host->width());
        const Skin* skin = Skin::GetInstance();
        const auto first = PlayerSkinnedWindow::ComputeInitialGeometry(
            QStringLiteral("phone"), QSize(skin->GetImageWidth(), skin->GetImageHeight()),
            skin->GetFrameDivisor(), ui->GetDiagonalSize(), 0,
            QGuiApplication::screens().first()->geometry(),
            QSize(skin->GetDisplayWidth(), skin->GetDisplayHeight()));
        QCOMPARE(window->size(), first.window + QSize(host->width(), 0));
        QCOMPARE(window->GetBaseWindowSize(), window->size());
    }

    void initPublishesTheFirstRecord()
    {
        PlayerSkinnedWindow* window = main_->SkinnedWindow();
        EmulatorWindowEvent* screen = TestSupport::ProgramUi()->GetWindowEvent();
        main_->Init();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(!main_->isVisible());
        QCOMPARE(SubWindMemory::GetInstance()->Key(), device_.Key());
        const QRect area = window->screen()->geometry();
        QTRY_COMPARE(window->pos(), QPoint(area.center().x() - window->width() / 2,
                                           area.center().y() - window->height() / 2));
        const auto handle = static_cast<qint32>(static_cast<quint32>(screen->winId()));
        QVERIFY(!BootSnapshotFlag::GetInstance()->Get());
        QCOMPARE(ReadRecord(device_.Key()).windowId, handle);
        QCOMPARE(device_.Ui()->GetWindowId(), handle);
    }

    // What start-up builds before the first window stays built, in the same
    // order, however the work is scheduled: the window's own parts, the ten
    // panels hidden, and the shape of the skin as the window's mask.
    void initShowsEveryPartInOrder()
    {
        PlayerSkinnedWindow* window = main_->SkinnedWindow();
        QStringList parts;
        for (QWidget* child :
             window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            parts << QString::fromLatin1(child->metaObject()->className());
            if (child->inherits("Panel")) {
                QVERIFY2(!child->isVisible(), child->metaObject()->className());
                QVERIFY(!child->findChildren<QWidget*>().isEmpty());
            }
        }
        QCOMPARE(parts, kWindowParts);
        EmulatorWindowEvent* screen = TestSupport::ProgramUi()->GetWindowEvent();
        QVERIFY(window->mask().contains(screen->geometry().center()));
        QVERIFY(!window->mask().contains(QPoint(0, 0)));
        QVERIFY(!window->mask().contains(QPoint(0, window->height() - 1)));
    }

    // Under X the tool bar takes its height after the window has taken its
    // size: the mask is of the window as it shows, every button of the tool
    // bar in it. The offscreen platform keeps no masks and lays out at once.
    void maskHoldsTheToolBar()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QSKIP("the offscreen platform keeps no window masks");
        }
        PlayerSkinnedWindow* window = main_->SkinnedWindow();
        QWidget* toolBar = TestSupport::ProgramUi()->GetToolBarWidget();
        QVERIFY(toolBar && toolBar->isVisible());
        int buttons = 0;
        for (QAbstractButton* button : toolBar->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window)) {
                continue;
            }
            ++buttons;
            const QPoint centre = button->mapTo(window, button->rect().center());
            QVERIFY2(window->mask().contains(centre), qPrintable(QStringLiteral("%1 at %2,%3")
                                                                     .arg(button->objectName())
                                                                     .arg(centre.x())
                                                                     .arg(centre.y())));
        }
        QVERIFY(buttons > 0);
    }

    void quickBootWithholdsTheHandle()
    {
        EmulatorWindowEvent* screen = TestSupport::ProgramUi()->GetWindowEvent();
        QVERIFY(device_.Write("snapshots/default_boot/textures.bin", "t"));
        main_->Init();
        QVERIFY(BootSnapshotFlag::GetInstance()->Get());
        const auto handle = static_cast<qint32>(static_cast<quint32>(screen->winId()));
        QCOMPARE(ReadRecord(device_.Key()).windowId, 0);
        QCOMPARE(device_.Ui()->GetWindowId(), handle);
    }

    void destructorSavesTheLastTurn()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        PlayerSkinnedWindow* window = main_->SkinnedWindow();
        window->Rotate(3, -90.0);
        window->Rotate(2, -90.0);
        window->Rotate(1, -90.0);
        QCOMPARE(device_.StoredLayout(), QStringLiteral("portrait"));
        delete main_;
        main_ = nullptr;
        QCOMPARE(device_.StoredLayout(), QStringLiteral("reverse_landscape"));
        QCOMPARE(ui->GetSkinnedWindow(), nullptr);
        QCOMPARE(ui->GetSkinView(), nullptr);
        QCOMPARE(ui->GetWindowEvent(), nullptr);
        QCOMPARE(ui->GetSettingsPanel(), nullptr);
        QCOMPARE(ui->GetWindowManagementWidget(), nullptr);
    }

    void cleanupTestCase() { delete main_; }

private:
    TestSupport::DeviceFolder device_;
    MainWindow* main_ = nullptr;
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
