// The toolbar host and the window buttons: the column's margins by screen
// diagonal and its parts in order; the buttons' names, tooltips, themed icons
// and hover bubble; minimise; and the exit button removing the device's
// "<name>Ov.ini" and nothing else, then stopping the engine or quitting.
#include <QTest>
#include <QDirIterator>
#include <QTimer>

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

#include "app/DevicePaths.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "uikit/Skin.h"
#include "uikit/ThemeController.h"
#include "uikit/TipsWidget.h"
#include "window/toolbar/ToolBar.h"
#include "window/toolbar/ToolBarController.h"
#include "window/toolbar/ToolBarWidget.h"
#include "window/toolbar/WindowManagementWidget.h"

namespace {
// Takes the first size the icon really has for this mode, so the pixmap comes back unscaled and
// can match its source file pixel for pixel. An icon with no sizes gives a null image. ARGB32 is
// forced here and in FileImage because QImage comparison also looks at the format.
QImage ImageOf(const QIcon& icon, QIcon::Mode mode)
{
    const QList<QSize> sizes = icon.availableSizes(mode, QIcon::Off);
    return sizes.isEmpty() ? QImage()
                           : icon.pixmap(sizes.first(), mode, QIcon::Off)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
}

// Loads through QPixmap, as the icon side does, so both images go through the same conversion
// before they are compared.
QImage FileImage(const QString& path)
{
    return QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
}

bool Send(QObject* target, QEvent::Type type)
{
    QEvent event(type);
    return QCoreApplication::sendEvent(target, &event);
}

// Makes missing parent folders first, since QFile does not create them. The result is true only
// when the open and the one-byte write both succeed; an existing file is cut to that byte.
bool Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

// Every file under the folder, relative to it.
QStringList FilesUnder(const QString& root)
{
    QStringList files;
    // Hidden is asked for explicitly, as otherwise a dot file that came or went would not show in
    // the listing.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    // QDirIterator promises no order, so two listings can be compared only after sorting.
    files.sort();
    return files;
}
}  // namespace

class TestToolBarWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip all the test functions, so none of them runs without
        // its device folder or the program's look.
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
    }
    // Runs after each row, also a failed one, so the name set by exitWithAnUnsafeName does not
    // reach a later test.
    void cleanup() { g_ovmName = "Dev1"; }

    // Both ends of 4.5 to 6.5 are included, and the outside rows give 50. The inside rows fit a
    // straight line from 45 to 60 cut to whole pixels: 5.0 gives 45 + 0.5 * 7.5 = 48.75, so 48.
    void margins_data()
    {
        QTest::addColumn<double>("diagonal");
        QTest::addColumn<int>("margin");
        QTest::newRow("4.49 excluded") << 4.49 << 50;
        QTest::newRow("4.5") << 4.5 << 45;
        QTest::newRow("5.0") << 5.0 << 48;
        QTest::newRow("6.0") << 6.0 << 56;
        QTest::newRow("6.5") << 6.5 << 60;
        QTest::newRow("6.51 excluded") << 6.51 << 50;
        QTest::newRow("tablet") << 10.1 << 50;
        QTest::newRow("watch") << 1.4 << 50;
    }
    void margins()
    {
        QFETCH(double, diagonal);
        QFETCH(int, margin);
        ToolBarWidget host(diagonal, ToolBarSources{});
        QCOMPARE(host.layout()->contentsMargins(), QMargins(24, margin, 24, margin));
        QCOMPARE(host.width(), 98);
        QCOMPARE(host.GetToolBar()->width(), 48);
    }

    // Window buttons, 8 pixels, a line, the strip: all inside one frame.
    void parts()
    {
        ToolBarWidget host(6.5, ToolBarSources{});
        auto* content = host.findChild<QFrame*>("toolbarContentFrame");
        QVERIFY(content);
        QCOMPARE(content->parentWidget(), &host);
        QLayout* inner = content->layout();
        QCOMPARE(inner->contentsMargins(), QMargins(0, 8, 0, 0));
        // The count comes first because itemAt() returns null past the end, and the lines below
        // dereference its result.
        QCOMPARE(inner->count(), 4);
        QCOMPARE(inner->itemAt(0)->widget(), host.GetWindowManagementWidget());
        QCOMPARE(inner->itemAt(1)->spacerItem()->sizeHint().height(), 8);
        auto* line = qobject_cast<QFrame*>(inner->itemAt(2)->widget());
        QVERIFY(line);
        QCOMPARE(line->objectName(), QString("separator"));
        QCOMPARE(line->maximumHeight(), 1);
        QCOMPARE(inner->itemAt(3)->widget(), host.GetToolBar());
        QVERIFY(host.GetToolBarController());
        QCOMPARE(host.GetWindowManagementWidget()->parentWidget(), content);
    }

    void windowButtons()
    {
        WindowManagementWidget buttons(EngineRun{});
        auto* minimize = buttons.findChild<QToolButton*>("minimizeButton");
        auto* exit = buttons.findChild<QToolButton*>("exitButton");
        QVERIFY(minimize && exit);
        // No translation is loaded yet, so the tooltip is the bare key.
        QCOMPARE(minimize->toolTip(), QString("tooltip.minimize"));
        QCOMPARE(exit->toolTip(), QString("tooltip.exit"));
        QCOMPARE(ImageOf(minimize->icon(), QIcon::Normal),
                 FileImage(":/light/minimize-window-default"));
        QCOMPARE(ImageOf(exit->icon(), QIcon::Active), FileImage(":/light/close-window-hover"));
        {
            // The translation lives only in this block. The checks after it therefore need the
            // texts that RetranslateUi() put on the buttons to stay there.
            TestSupport::Translation english("en");
            QVERIFY(english.IsLoaded());
            buttons.RetranslateUi();
        }
        QVERIFY(!minimize->toolTip().startsWith("tooltip."));
        QVERIFY(!exit->toolTip().startsWith("tooltip."));

        ThemeController::GetInstance()->SetTheme(ThemeController::DARK);
        buttons.OnSkinChanged();
        // The light theme is put back before the comparison, so a failure cannot leave later tests
        // in the dark one. The icon must still be dark here: it changes with OnSkinChanged(), not
        // with SetTheme() alone.
        ThemeController::GetInstance()->SetTheme(ThemeController::LIGHT);
        QCOMPARE(ImageOf(exit->icon(), QIcon::Normal), FileImage(":/dark/close-window-default"));
        // If both themes had the same picture, the comparison above would prove nothing.
        QVERIFY(FileImage(":/dark/close-window-default") !=
                FileImage(":/light/close-window-default"));
    }

    // The themed bubble above the hovered button, 20 pixels to its left;
    // never Qt's tooltip; a press hides it.
    void hoverBubble()
    {
        WindowManagementWidget buttons(EngineRun{});
        buttons.move(300, 300);
        buttons.show();
        QVERIFY(QTest::qWaitForWindowExposed(&buttons));
        auto* exit = buttons.findChild<QToolButton*>("exitButton");
        auto* tip = buttons.findChild<TipsWidget*>();
        QVERIFY(tip);
        QVERIFY(Send(exit, QEvent::ToolTip));
        Send(exit, QEvent::Enter);
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->findChild<QLabel*>()->text(), exit->toolTip());
        const QPoint corner = exit->mapToGlobal(QPoint(0, 0));
        // The bubble's bottom meets the button's top. With the corner at (310, 305) and a bubble
        // 24 high, it stands at (290, 281).
        QCOMPARE(tip->pos(), QPoint(corner.x() - 20, corner.y() - tip->GetTipSize().height()));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(exit, &press);
        QVERIFY(!tip->isVisible());
        // The press has already hidden the bubble, so Enter is sent again to give Leave something
        // to hide.
        Send(exit, QEvent::Enter);
        Send(exit, QEvent::Leave);
        QVERIFY(!tip->isVisible());
    }

    void minimize()
    {
        QWidget window;
        auto* buttons = new WindowManagementWidget(EngineRun{}, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        buttons->findChild<QToolButton*>("minimizeButton")->click();
        // The window system may apply the state later, so it is polled for.
        QTRY_VERIFY(window.windowState() & Qt::WindowMinimized);
    }

    void exitButton_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("engineRunning");
        QTest::newRow("file, engine stopped") << true << false;
        QTest::newRow("no file, engine stopped") << false << false;
        QTest::newRow("file, engine running") << true << true;
        QTest::newRow("no file, engine running") << false << true;
    }
    // Only "<name>Ov.ini" of the device folder goes, whether or not it was
    // there; then the engine is asked to stop, or, without one, the event
    // loop ends at once.
    void exitButton()
    {
        QFETCH(bool, fileExists);
        QFETCH(bool, engineRunning);
        const QString folder = GetDeviceDir();
        const QString target = folder + "/Dev1Ov.ini";
        QCOMPARE(WindowManagementWidget::DeviceFilePath(), target);
        // Near misses of the target: no device name, a longer suffix, other letter case, a
        // subfolder and the parent folder. The lower-case one needs a case-sensitive file system
        // to be a separate file.
        const QStringList bystanders{folder + "/Ov.ini", folder + "/Dev1Ov.ini.bak",
                                     folder + "/dev1ov.ini", folder + "/Dev1/Dev1Ov.ini",
                                     GetOvmHome() + "/Dev1Ov.ini"};
        for (const QString& path : bystanders) {
            QVERIFY(Touch(path));
        }
        if (fileExists) {
            QVERIFY(Touch(target));
        }
        const QStringList before = FilesUnder(GetOvmHome());
        int stops = 0;
        WindowManagementWidget buttons(EngineRun{[&] { return engineRunning; }, [&] { ++stops; }});
        // The click waits for the loop to start, because quitting before exec() has no effect.
        QTimer::singleShot(0, &buttons,
                           [&] { buttons.findChild<QToolButton*>("exitButton")->click(); });
        // The application's own loop, as in the real run; it ends with 1
        // when the button does not end it.
        QTimer::singleShot(engineRunning ? 200 : 5000, qApp, [] { QCoreApplication::exit(1); });
        const int result = QCoreApplication::exec();

        QCOMPARE(result, engineRunning ? 1 : 0);
        QCOMPARE(stops, engineRunning ? 1 : 0);
        QVERIFY(!QFile::exists(target));
        QStringList expected = before;
        // Removes nothing when the target was absent, so one expectation serves both cases.
        // Comparing whole listings also catches a file that was added.
        expected.removeAll(QDir(GetOvmHome()).relativeFilePath(target));
        QCOMPARE(FilesUnder(GetOvmHome()), expected);
        for (const QString& path : bystanders) {
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
    }

    // A device name that is no plain name leaves every file alone.
    void exitWithAnUnsafeName()
    {
        g_ovmName = "../Dev1";
        QCOMPARE(WindowManagementWidget::DeviceFilePath(), QString());
        // Cleaning the path drops the "Dev1/.." step, so that folder need not exist: a home of
        // /tmp/x gives /tmp/Dev1Ov.ini.
        const QString outside = GetOvmHome() + "/../Dev1/../Dev1Ov.ini";
        QVERIFY(Touch(QDir::cleanPath(outside)));
        int stops = 0;
        // The engine counts as running, so the click asks it to stop and no event loop is needed.
        // The stop must come even though there is no file to remove.
        WindowManagementWidget buttons(EngineRun{[] { return true; }, [&] { ++stops; }});
        buttons.findChild<QToolButton*>("exitButton")->click();
        QCOMPARE(stops, 1);
        QVERIFY(QFile::exists(QDir::cleanPath(outside)));
        // This file lies outside the home folder, so the test removes it itself.
        QFile::remove(QDir::cleanPath(outside));
    }

private:
    // A member, so the folder exists before initTestCase() and lasts until the last test has
    // ended.
    TestSupport::DeviceFolder device_;
};

QTEST_MAIN(TestToolBarWidget)
#include "tst_toolbarwidget.moc"
