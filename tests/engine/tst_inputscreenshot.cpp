// Screenshots through the input module against the stand-in engine: the
// picture saved under the stored folder (or the desktop), never over an
// earlier one of the same second, one at a time with its flash, the gate only
// on the key, the key always let go, and the failures logged and shown with
// nothing saved.
#include <QDialog>
#include <QImage>
#include <QTest>

#include "engine/InputModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/FeatureDevice.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/Translation.h"
#include "window/SkinView.h"

using Device = TestSupport::FeatureDevice;
using TestSupport::LogCapture;
using TestSupport::ModalBoxCloser;

namespace {
QStringList Screenshots(const QString& dir)
{
    return QDir(dir).entryList({"Screenshot_*.png"}, QDir::Files, QDir::Name);
}

QString Stamp(const QDateTime& time)
{
    return time.toString(Qt::ISODate).remove(':');
}

int Flashes(const SkinView& view)
{
    return view.findChildren<QDialog*>(QLatin1String(SkinView::kFlashObjectName)).size();
}
}  // namespace

class TestInputScreenshot : public QObject {
    Q_OBJECT

private:
    bool WaitSaved(InputModule& input)
    {
        return QTest::qWaitFor([&] { return !input.IsScreenshotInProgress(); },
                               TestSupport::kComesWithinMs);
    }
    // The event types of the "Screenshot" keys the engine was sent, in order.
    QList<int> ScreenshotKeys() const
    {
        QList<int> events;
        for (const QJsonObject& request : device_.Requests("sendKey")) {
            if (request.value("key") == QLatin1String("Screenshot")) {
                events << request.value("eventType").toInt();
            }
        }
        return events;
    }
    int ScreenshotKeyUps() const { return ScreenshotKeys().count(1); }

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        capabilities_.SetScreenshotCapable(true);
        view_.resize(300, 600);
    }
    void init()
    {
        QVERIFY(folder_.isValid());
        for (const QString& name : QDir(folder_.path()).entryList(QDir::Files)) {
            QFile::remove(folder_.path() + "/" + name);
        }
        QVERIFY(device_.Ui()->SetScreenshotSaveLocation(folder_.path()));
        QDir(device_.Host().UserHome() + "/Desktop").removeRecursively();
        device_.Service().SetCallFault("getScreenshot", 0);
        device_.Service().SetCallDelay("getScreenshot", -1);
        device_.Record().Clear();
    }

    void savedToTheStoredFolder()
    {
        InputModule input(device_.Client(), &capabilities_, &view_);
        LogCapture log;
        const QDateTime before = QDateTime::currentDateTime();
        input.ScreenshotReleased();
        QVERIFY(input.IsScreenshotInProgress());
        QCOMPARE(Flashes(view_), 1);
        QVERIFY(WaitSaved(input));
        const QDateTime after = QDateTime::currentDateTime();
        const QStringList saved = Screenshots(folder_.path());
        QCOMPARE(saved.size(), 1);
        // "Screenshot_2024-05-01T093015.png": local time, no colons, taken
        // between the press and the end of the save.
        const QString stamp = saved.first().mid(11, 17);
        const QDateTime taken = QDateTime::fromString(
            stamp.left(13) + ":" + stamp.mid(13, 2) + ":" + stamp.mid(15, 2), Qt::ISODate);
        QVERIFY2(taken.isValid() && taken.secsTo(before) <= 0 && after.secsTo(taken) <= 0,
                 qPrintable(saved.first()));
        const QImage image(folder_.path() + "/" + saved.first(), "PNG");
        QCOMPARE(image.size(), QSize(1080, 2340));
        QCOMPARE(ScreenshotKeyUps(), 1);
        QCOMPARE(log.Count("ScreenShot") + log.Count("Screenshot"), 0);
        QVERIFY(QTest::qWaitFor([&] { return Flashes(view_) == 0; }, 5000));
    }

    // Two in the same second: the second gets a number, the first stays.
    // Earlier pictures hold every second that the save may fall in.
    void sameSecondKeepsTheEarlierPicture()
    {
        const QDateTime now = QDateTime::currentDateTime();
        QStringList placed;
        for (int s = -1; s <= TestSupport::kComesWithinMs / 1000 + 1; ++s) {
            const QString name = "Screenshot_" + Stamp(now.addSecs(s)) + ".png";
            QVERIFY(TestSupport::Host::Write(folder_.path() + "/" + name, "earlier"));
            placed << name;
        }
        InputModule input(device_.Client(), &capabilities_, nullptr);
        input.ScreenshotReleased();
        QVERIFY(WaitSaved(input));
        for (const QString& name : placed) {
            QFile file(folder_.path() + "/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("earlier"));
        }
        QStringList added = Screenshots(folder_.path());
        for (const QString& name : placed) {
            added.removeAll(name);
        }
        QCOMPARE(added.size(), 1);
        QVERIFY2(added.first().endsWith("_1.png"), qPrintable(added.first()));
        QVERIFY(placed.contains(added.first().left(added.first().size() - 6) + ".png"));
        QVERIFY(!QImage(folder_.path() + "/" + added.first()).isNull());
    }

    void oneAtATime()
    {
        device_.Service().SetCallDelay("getScreenshot", 800);
        InputModule input(device_.Client(), &capabilities_, &view_);
        input.ScreenshotReleased();
        input.ScreenshotReleased();
        QCOMPARE(Flashes(view_), 1);
        // The second release takes no picture but still lets the key go.
        QCOMPARE(ScreenshotKeyUps(), 2);
        QVERIFY(WaitSaved(input));
        QCOMPARE(Screenshots(folder_.path()).size(), 1);
        // The next one after the first has been saved is taken again.
        device_.Service().SetCallDelay("getScreenshot", -1);
        input.ScreenshotReleased();
        QVERIFY(WaitSaved(input));
        QCOMPARE(Screenshots(folder_.path()).size(), 2);
    }

    void withoutTheCapabilityOnlyTheKeyIsWithheld()
    {
        VirtualDeviceCapabilities off;
        InputModule input(device_.Client(), &off, nullptr);
        input.ScreenshotReleased();
        QVERIFY(WaitSaved(input));
        QCOMPARE(Screenshots(folder_.path()).size(), 1);
        QCOMPARE(ScreenshotKeyUps(), 0);
    }

    // No writable stored folder: the desktop; no desktop either: nothing.
    void folderFallsBackToTheDesktop()
    {
        QVERIFY(
            device_.Ui()->SetValue("/Settting/screenshot.savelocation", folder_.path() + "/gone"));
        InputModule input(device_.Client(), &capabilities_, &view_);
        ModalBoxCloser closer;
        LogCapture log;
        QCOMPARE(input.GetScreenshotSaveLocation(), QString());
        input.ScreenshotReleased();
        QCOMPARE(log.Count("Screenshot save location is empty"), 1);
        QVERIFY(!input.IsScreenshotInProgress());
        QCOMPARE(Flashes(view_), 0);
        QCOMPARE(ScreenshotKeyUps(), 1);
        QVERIFY(QTest::qWaitFor([&] { return closer.Count() == 1; }, TestSupport::kComesWithinMs));

        const QString desktop = device_.Host().UserHome() + "/Desktop";
        QVERIFY(QDir().mkpath(desktop));
        QCOMPARE(input.GetScreenshotSaveLocation(), desktop);
        input.ScreenshotReleased();
        QVERIFY(WaitSaved(input));
        QCOMPARE(Screenshots(desktop).size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return Flashes(view_) == 0; }, 5000));
    }

    // Nowhere to save: the guest still sees the key go up after it went down,
    // and the user is told where to choose a folder.
    void noFolderLetsTheKeyGoAndSaysWhy()
    {
        QVERIFY(
            device_.Ui()->SetValue("/Settting/screenshot.savelocation", folder_.path() + "/gone"));
        TestSupport::Translation english("en");
        QVERIFY(english.IsLoaded());
        ModalBoxCloser closer;
        InputModule input(device_.Client(), &capabilities_, &view_);
        input.ScreenshotPressed();
        input.ScreenshotReleased();
        QCOMPARE(ScreenshotKeys(), QList<int>({0, 1}));
        QVERIFY(QTest::qWaitFor([&] { return closer.Count() == 1; }, TestSupport::kComesWithinMs));
        QVERIFY2(closer.Shown("Settings > General > Screenshot save location"),
                 qPrintable(closer.Boxes().first().join('|')));
        QCOMPARE(Screenshots(folder_.path()), QStringList());
    }

    // A disk that takes the file name but not its bytes: nothing is left
    // behind, not even an empty picture, and the failure is logged and shown.
    void fullDiskLeavesNoPicture()
    {
        TestSupport::FullDisk disk;
        if (!disk.IsMounted()) {
            QSKIP("mounting a small tmpfs needs root");
        }
        QVERIFY(device_.Ui()->SetScreenshotSaveLocation(disk.Path()));
        QVERIFY(disk.Fill());
        ModalBoxCloser closer;
        InputModule input(device_.Client(), &capabilities_, &view_);
        LogCapture log;
        input.ScreenshotReleased();
        QVERIFY(WaitSaved(input));
        QVERIFY2(log.Count("ScreenShot image save failed") == 1, qPrintable(log.Dump()));
        QCOMPARE(QDir(disk.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({".filler"}));
        QVERIFY(QTest::qWaitFor([&] { return closer.Count() == 1; }, TestSupport::kComesWithinMs));
        QVERIFY(closer.Shown(disk.Path()));
        QVERIFY(QTest::qWaitFor([&] { return Flashes(view_) == 0; }, 5000));
    }

    void engineFailureSavesNothing()
    {
        device_.Service().SetCallFault("getScreenshot", 13);
        InputModule input(device_.Client(), &capabilities_, nullptr);
        LogCapture log;
        input.ScreenshotReleased();
        QVERIFY(WaitSaved(input));
        QCOMPARE(log.Count("grpc GetScreenShot error"), 1);
        QCOMPARE(Screenshots(folder_.path()), QStringList());
    }

    void saveLocationSetting_data()
    {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("stored");
        QTest::newRow("existing folder") << "sub" << true;
        QTest::newRow("missing folder") << "missing" << false;
        QTest::newRow("empty") << QString() << false;
    }
    void saveLocationSetting()
    {
        QFETCH(QString, dir);
        QFETCH(bool, stored);
        QVERIFY(QDir(folder_.path()).mkpath("sub"));
        const QString path = dir.isEmpty() ? QString() : folder_.path() + "/" + dir;
        InputModule input(device_.Client(), &capabilities_, nullptr);
        QCOMPARE(input.SetScreenshotSaveLocation(path), stored);
        QCOMPARE(device_.Ui()->GetScreenshotSaveLocation(), stored ? path : folder_.path());
        QCOMPARE(InputModule::IsScreenshotDirWritable(path), stored);
        // The probe leaves nothing behind.
        if (stored) {
            QCOMPARE(QDir(path).entryList(QDir::Files), QStringList());
        }
    }

private:
    Device device_;
    VirtualDeviceCapabilities capabilities_;
    SkinView view_{nullptr};
    QTemporaryDir folder_;
};

QTEST_MAIN(TestInputScreenshot)
#include "tst_inputscreenshot.moc"
