// The guest-screen widget's own record (its handle withheld during a quick
// boot, the wearable's full size), the drop handed to the connector client
// with the progress dialog opened and closed by the client's signals, and the
// skin view's start flag and screenshot flash.
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/BootSnapshotFlag.h"
#include "engine/KupClient.h"
#include "engine/SubWindMemory.h"
#include "tests/engine/DeviceFeatureFixture.h"
#include "tests/engine/KupTestSupport.h"
#include "uikit/DragProcessDlg.h"
#include "uikit/ErrorCode.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"
#include "window/SkinView.h"

using FeatureTest::Decode;
using FeatureTest::ReadSegment;

class TestEmulatorWindowEvent : public QObject {
    Q_OBJECT

private:
    QString Key() const { return QLatin1String(SubWindMemory::kKeyPrefix) + g_ovmName; }

    void Drop(QWidget& target, const QList<QUrl>& urls)
    {
        target.show();
        QMimeData data;
        data.setUrls(urls);
        // A drop goes to the widget that accepted the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &drop);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(host_.IsValid());
        g_ovmName = QStringLiteral("WindowTest%1").arg(QCoreApplication::applicationPid());
        SetOvmHome(host_.Root() + "/home");
        QVERIFY(QDir().mkpath(GetDeviceDir()));
        QVERIFY(ConfigManager::GetInstance()->Load());
        SubWindMemory::GetInstance()->SetKey(Key());
    }

    void windowRecord_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<bool>("quickBoot");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QRect>("area");  // x, y, width, height published
        QTest::newRow("phone") << QString(Skin::kPhone) << false << 0 << QRect(2, 3, 395, 795);
        QTest::newRow("phone, quick boot, landscape")
            << QString(Skin::kPhone) << true << 3 << QRect(2, 3, 395, 795);
        QTest::newRow("wearable") << QString(Skin::kWearable) << false << 1 << QRect(0, 0, 400, 800);
    }
    void windowRecord()
    {
        QFETCH(QString, skin);
        QFETCH(bool, quickBoot);
        QFETCH(int, orientation);
        QFETCH(QRect, area);
        Skin::GetInstance()->Load(skin, 1080, 2340, 0);
        BootSnapshotFlag::GetInstance()->Set(quickBoot);
        EmulatorWindowEvent screen;
        screen.resize(400, 800);
        screen.SetOrientation(orientation);
        screen.WriteWindowInfo();
        const auto handle = static_cast<qint32>(static_cast<quint32>(screen.winId()));
        QVERIFY(handle > 0);

        const SubWindInfo record = Decode(ReadSegment(Key()));
        QCOMPARE(record.windowId, quickBoot ? 0 : handle);
        QCOMPARE(QRect(record.x, record.y, record.width, record.height), area);
        QCOMPARE(record.width2, area.width());
        QCOMPARE(record.height2, area.height());
        QCOMPARE(record.scale, 1.0f);
        QCOMPARE(record.rotation, float(orientation * 90));
        QVERIFY(record.flag);
        // The real handle is stored for the watcher, whatever was published.
        UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
        QCOMPARE(ui->GetWindowId(), handle);
        QCOMPARE(ui->GetScreenWidth(), area.width());
        QCOMPARE(ui->GetScreenHeight(), area.height());
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
    }

    // A dropped file travels to the connector client, whose signals open the
    // progress dialog and close it once the push has ended (here: failed,
    // there is no connector tool, which the client reports).
    void dropOpensAndClosesTheProgressDialog()
    {
        KupTest::ModalBoxCloser boxes;
        EmulatorWindowEvent screen;
        screen.Setup();
        QVERIFY(screen.ProcessDialog());
        QVERIFY(screen.acceptDrops());
        const QString file = host_.Root() + "/notes.txt";
        QVERIFY(KupTest::Host::Write(file, "text"));
        Drop(screen, {QUrl::fromLocalFile(file)});
        DragProcessDlg* dialog = screen.ProcessDialog();
        QVERIFY(dialog->isVisible());
        DragProcessDlg files;
        files.SetProcessType("FILE");
        QCOMPARE(dialog->windowTitle(), files.windowTitle());
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return boxes.Count() > 0; }, 5000));
    }

    void dropIsCheckedByTheConnectorClient()
    {
        KupTest::ModalBoxCloser boxes;
        EmulatorWindowEvent screen;
        screen.Setup();
        QSignalSpy errors(KupClient::GetInstance(), &KupClient::KupProcessError);
        QVERIFY(KupTest::Host::Write(host_.Root() + "/a.apk", "apk"));
        QVERIFY(KupTest::Host::Write(host_.Root() + "/b.txt", "txt"));
        Drop(screen, {QUrl::fromLocalFile(host_.Root() + "/a.apk"),
                      QUrl::fromLocalFile(host_.Root() + "/b.txt")});
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().value(1).toString(), QString(SELECT_FILES_ERR));
        QVERIFY(!screen.ProcessDialog()->isVisible());
    }

    void progressDialogTexts()
    {
        EmulatorWindowEvent screen;
        screen.Setup();
        DragProcessDlg apps;
        apps.SetProcessType(DragProcessDlg::kAppType);
        // From a worker thread, as the client's closer sends it.
        emit KupClient::GetInstance()->OpenProcessDlg(DragProcessDlg::kAppType);
        QVERIFY(screen.ProcessDialog()->isVisible());
        QCOMPARE(screen.ProcessDialog()->windowTitle(), apps.windowTitle());
        QThread* closer = QThread::create([] { emit KupClient::GetInstance()->DragProcessDlgClose(); });
        closer->start();
        QVERIFY(closer->wait(5000));
        delete closer;
        QVERIFY(QTest::qWaitFor([&] { return !screen.ProcessDialog()->isVisible(); }, 5000));
    }

    void skinViewStartFlag()
    {
        SkinView view;
        QVERIFY(!view.IsOsStarted());
        emit SignalStation::GetInstance()->OsStartIsOk();
        QVERIFY(view.IsOsStarted());
    }

    void screenshotFlash()
    {
        QWidget window;
        window.resize(500, 900);
        auto* view = new SkinView(&window);
        view->setGeometry(40, 60, 300, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->ShowScreenshotFlash();
        const QList<QDialog*> flashes =
            view->findChildren<QDialog*>(QLatin1String(SkinView::kFlashObjectName));
        QCOMPARE(flashes.size(), 1);
        QDialog* flash = flashes.first();
        QVERIFY(flash->isVisible());
        QVERIFY(flash->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(flash->geometry(), QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
        QCOMPARE(flash->palette().color(QPalette::Window), QColor(Qt::white));
        QPointer<QDialog> gone = flash;
        QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));
    }

private:
    KupTest::Host host_;
};

QTEST_MAIN(TestEmulatorWindowEvent)
#include "tst_emulatorwindowevent.moc"
