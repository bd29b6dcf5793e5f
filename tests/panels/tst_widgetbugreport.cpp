// The bug-report panel: opening it resets the form, shows the placeholder and
// asks the stand-in engine for a screenshot; Save writes the zip (with and
// without logs, the guest's fetched afresh, and screenshot, the preview-sized
// image, the values of the moment of Save) and offers the folder; a failed archive is reported and
// Save can be used again; Send opens the website; the context text.
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include "app/ConfigManager.h"
#include "engine/BugReportModule.h"
#include "engine/GuestLogDump.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "panels/WidgetBugReport.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/OnModal.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Translation.h"
#include "tests/support/UrlRecorder.h"
#include "tests/support/ZipReader.h"

using TestSupport::ReadZip;
using TestSupport::WaitFor;
using TestSupport::ZipEntry;

namespace {
// One plain colour per image lets a single pixel tell which image ended up in the archive.
QImage Filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The expected size is worked out from the panel's own limits, so changing them needs no change
// here. The placeholder and the guest screen have different proportions: fitted to a height of
// 100, 760 by 1573 becomes 48 wide and 1080 by 2340 becomes 46, which is how the tests tell them
// apart.
QSize PreviewSize(const QSize& size)
{
    return size.scaled(WidgetBugReport::kPreviewWidth, WidgetBugReport::kPreviewHeight,
                       Qt::KeepAspectRatio);
}
}  // namespace

// The engine and the device folder serve all tests, while the home folder, the module and the
// panel are made anew for each, so neither an archive nor a form entry carries over.
class TestWidgetBugReport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine_.IsReady());
        QVERIFY(device_.IsValid());
        // The files have to be there before the configuration is loaded below. The version
        // deliberately contains "%1", which would be replaced if the panel filled its texts one
        // argument at a time.
        QVERIFY(TestSupport::WriteFile(
            device_.Folder() + "/config.ini",
            "deviceType=phone\novVersion=5.0%1-beta\novApiVersion=9\nhw.layout=portrait\n"));
        QVERIFY(TestSupport::WriteFile(device_.Folder() + "/Emulator.log", "front end\n"));
        // This text differs from the log the engine delivers, so an archive made from the file
        // alone can be recognised.
        QVERIFY(TestSupport::WriteFile(device_.Folder() + "/system.log", "guest\n"));
        QVERIFY(ConfigManager::GetInstance()->Load());
        QVERIFY(TestSupport::UseProgramLook());
    }
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        // The archive is written to the folder named by HOME. A fresh one for each test keeps
        // archives apart, which ArchivePath() needs, as it accepts exactly one.
        qputenv("HOME", home_->path().toLocal8Bit());
        // Off by default, so that showing the panel brings no screenshot; the test of the opening
        // switches it on itself.
        capabilities_.SetBugReportCapable(false);
        module_ = std::make_unique<BugReportModule>(engine_.Client(), &capabilities_);
        // The archive's guest log is read through the engine's client too.
        panel_ = std::make_unique<WidgetBugReport>(
            module_.get(), TestSupport::RecordUrls(opened_),
            [this] { return DumpSystemLog(engine_.Client()); }, nullptr);
        opened_.clear();
        engine_.Clear();
    }
    void cleanup()
    {
        // The panel holds a plain pointer to the module and therefore goes first.
        panel_.reset();
        module_.reset();
    }

    void openingResetsAndFetchesTheScreen();
    void saveWritesTheArchive_data();
    void saveWritesTheArchive();
    void archiveHoldsTheValuesOfTheSave();
    void savedBeforeTheScreenArrivesHoldsThePlaceholder();
    void openInFolderShowsTheArchiveFolder();
    void failedArchiveIsReportedAndSaveComesBack();
    void sendOpensTheWebsite();
    void contextTextAndLanguage();

private:
    template <typename T>
    T* Find(const char* name) const
    {
        return panel_->findChild<T*>(QLatin1String(name));
    }
    QSize PreviewShown() const
    {
        const QPixmap pixmap = Find<QLabel>("screenshotPreview")->pixmap(Qt::ReturnByValue);
        // A missing picture gives the invalid default size, which equals none of the expected
        // ones.
        return pixmap.isNull() ? QSize() : pixmap.size();
    }
    // Saves, answers the result box with its button at index (-1: closed by
    // the title bar) and returns the texts the box showed.
    QStringList SaveAndAnswer(int buttonIndex)
    {
        QStringList shown;
        // The handler is set up before the click because the result box blocks in its own event
        // loop once it opens. It writes into the local list by reference; the wait for Save below
        // keeps that list alive until the box has been answered.
        TestSupport::OnModal([&shown, buttonIndex](QWidget* modal) {
            for (QLabel* label : modal->findChildren<QLabel*>()) {
                shown << label->text();
            }
            const QList<QPushButton*> buttons =
                modal->findChildren<QPushButton*>(QStringLiteral("MessageBoxButton"));
            // An index without a button, including -1, closes the box instead, so a box with fewer
            // buttons than expected does not leave the test hanging.
            if (buttonIndex >= 0 && buttonIndex < buttons.size()) {
                buttons.at(buttonIndex)->click();
            } else {
                modal->close();
            }
        });
        auto* save = Find<QPushButton>("saveButton");
        save->click();
        // Save has to be disabled as soon as click() returns, and comes back only after the box is
        // closed. The texts returned from the two failing paths end up in the callers' failure
        // messages.
        if (save->isEnabled()) {
            return {"save stayed enabled"};
        }
        if (!WaitFor([save] { return save->isEnabled(); }, TestSupport::kComesWithinMs)) {
            return {"save not enabled again"};
        }
        return shown;
    }
    QString ArchivePath() const
    {
        const QStringList zips =
            QDir(home_->path()).entryList({QStringLiteral("bugreport-*.zip")}, QDir::Files);
        // None or several archives both give an empty path, so a test that saved twice by mistake
        // fails as well.
        return zips.size() == 1 ? home_->path() + QLatin1Char('/') + zips.first() : QString();
    }
    static QMap<QString, QByteArray> Entries(const QString& path)
    {
        bool ok = false;
        QMap<QString, QByteArray> entries;
        for (const ZipEntry& entry : ReadZip(path, &ok)) {
            entries.insert(entry.name, entry.content);
        }
        // An archive that cannot be read in full counts as empty, so entries read before the error
        // cannot satisfy a test.
        return ok ? entries : QMap<QString, QByteArray>();
    }

    TestSupport::ModuleEngine engine_;
    TestSupport::DeviceFolder device_;
    std::unique_ptr<QTemporaryDir> home_;
    VirtualDeviceCapabilities capabilities_;
    std::unique_ptr<BugReportModule> module_;
    std::unique_ptr<WidgetBugReport> panel_;
    QList<QUrl> opened_;
};

void TestWidgetBugReport::openingResetsAndFetchesTheScreen()
{
    // The capability has to be on before show(), since the opening is what asks for the
    // screenshot. The form is then filled with values other than the defaults to make the reset
    // visible.
    capabilities_.SetBugReportCapable(true);
    Find<QTextEdit>("reproductionStepsEdit")->setPlainText("old steps");
    Find<QCheckBox>("includeLogsBox")->setChecked(false);
    Find<QCheckBox>("includeScreenshotBox")->setChecked(false);

    panel_->show();
    QVERIFY(Find<QTextEdit>("reproductionStepsEdit")->toPlainText().isEmpty());
    QVERIFY(Find<QCheckBox>("includeLogsBox")->isChecked());
    QVERIFY(Find<QCheckBox>("includeScreenshotBox")->isChecked());
    const QSize placeholder = PreviewSize(QSize(760, 1573));
    // Compared straight after show(), before the waiting below lets the engine's picture in.
    QCOMPARE(PreviewShown(), placeholder);
    const QImage shown = Find<QLabel>("screenshotPreview")->pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(QColor(shown.pixel(2, 2)), QColor(Qt::black));

    // The stand-in's guest screen, fitted into the preview.
    const QSize screen = PreviewSize(QSize(1080, 2340));
    QVERIFY(WaitFor([&] { return PreviewShown() == screen; }, TestSupport::kComesWithinMs));
    // The panel action resets once more after the show: a second request.
    panel_->Reset();
    // The count runs from the clearing in init(), so 2 means the one from show() plus one from the
    // reset.
    QVERIFY(engine_.WaitForCalls("getScreenshot", 2));
    QVERIFY(WaitFor([&] { return PreviewShown() == screen; }, TestSupport::kComesWithinMs));
}

void TestWidgetBugReport::saveWritesTheArchive_data()
{
    QTest::addColumn<bool>("logs");
    QTest::addColumn<bool>("screenshot");
    QTest::newRow("logs and screenshot") << true << true;
    QTest::newRow("logs only") << true << false;
    QTest::newRow("screenshot only") << false << true;
    QTest::newRow("details only") << false << false;
}

void TestWidgetBugReport::saveWritesTheArchive()
{
    QFETCH(bool, logs);
    QFETCH(bool, screenshot);
    // The picture is handed in through the module's signal, without the engine. The panel is not
    // shown in this test, so no reset clears what is set here.
    emit module_->ScreenshotUpdated(Filled(1080, 2340, Qt::blue));
    // The quotes and the line break have to survive being written to JSON and read back.
    Find<QTextEdit>("reproductionStepsEdit")->setPlainText("tap \"Settings\"\nthen crash");
    Find<QCheckBox>("includeLogsBox")->setChecked(logs);
    Find<QCheckBox>("includeScreenshotBox")->setChecked(screenshot);

    const QStringList shown = SaveAndAnswer(1);
    const QString path = ArchivePath();
    QVERIFY2(!path.isEmpty(), qPrintable(shown.join('|')));
    QVERIFY2(shown.join('|').contains(path), qPrintable(shown.join('|')));
    QVERIFY(opened_.isEmpty());

    const QMap<QString, QByteArray> entries = Entries(path);
    QStringList expected = {"details.json"};
    if (logs) {
        expected << "Emulator.log"
                 << "system.log";
    }
    if (screenshot) {
        expected << "screenshot.png";
    }
    // The map returns its keys sorted by character code, with capitals first: "Emulator.log" comes
    // before "details.json". The expected names are sorted the same way.
    expected.sort();
    QCOMPARE(entries.keys(), expected);

    const QJsonObject details = QJsonDocument::fromJson(entries.value("details.json")).object();
    QCOMPARE(details.value("reproductionSteps").toString(),
             QStringLiteral("tap \"Settings\"\nthen crash"));
    QCOMPARE(details.value("emulatorVersion").toString(), QStringLiteral("3.0.1.3"));
    QCOMPARE(details.value("guestOSVersion").toString(), QStringLiteral("5.0%1-beta"));
    // The value here is the configuration's ovApiVersion, 9.
    QCOMPARE(details.value("hardwareProfileName").toString(), QStringLiteral("9"));
    QCOMPARE(details.value("hostOS").toObject().value("name").toString(), QSysInfo::productType());
    if (logs) {
        // The guest's log, fetched from the engine over the stale file.
        const QByteArray systemLog = entries.value("system.log");
        QVERIFY2(systemLog.endsWith("-level:4-boot completed\n"), systemLog.constData());
    }
    if (screenshot) {
        // The preview-sized image, not the full guest screen.
        const QImage png = QImage::fromData(entries.value("screenshot.png"), "PNG");
        QCOMPARE(png.size(), PreviewSize(QSize(1080, 2340)));
        QCOMPARE(QColor(png.pixel(10, 10)), QColor(Qt::blue));
    }
}

// The archive is what the form held when Save was pressed, whatever arrives
// while it is written.
void TestWidgetBugReport::archiveHoldsTheValuesOfTheSave()
{
    emit module_->ScreenshotUpdated(Filled(200, 400, Qt::green));
    Find<QCheckBox>("includeScreenshotBox")->setChecked(true);
    Find<QTextEdit>("reproductionStepsEdit")->setPlainText("first");
    TestSupport::OnModal([](QWidget* modal) {
        modal->findChildren<QPushButton*>(QStringLiteral("MessageBoxButton")).last()->click();
    });
    auto* save = Find<QPushButton>("saveButton");
    save->click();
    // The event loop has not turned since the click, so these changes come right after the save
    // began. Green and "first" in the archive show that the values were copied at the click and
    // not read while writing.
    emit module_->ScreenshotUpdated(Filled(200, 400, Qt::red));
    Find<QTextEdit>("reproductionStepsEdit")->setPlainText("second");
    // Disabled until the result box has closed.
    QVERIFY(!save->isEnabled());
    QVERIFY(WaitFor([save] { return save->isEnabled(); }, TestSupport::kComesWithinMs));

    const QMap<QString, QByteArray> entries = Entries(ArchivePath());
    QCOMPARE(QJsonDocument::fromJson(entries.value("details.json"))
                 .object()
                 .value("reproductionSteps")
                 .toString(),
             QStringLiteral("first"));
    const QImage png = QImage::fromData(entries.value("screenshot.png"), "PNG");
    QCOMPARE(QColor(png.pixel(5, 5)), QColor(Qt::green));
}

void TestWidgetBugReport::savedBeforeTheScreenArrivesHoldsThePlaceholder()
{
    panel_->show();  // no capability yet: no screenshot comes
    // Closing the box by its title bar must not count as choosing the folder, so no address may be
    // recorded.
    const QStringList shown = SaveAndAnswer(-1);
    QVERIFY(opened_.isEmpty());
    const QImage png = QImage::fromData(Entries(ArchivePath()).value("screenshot.png"), "PNG");
    QCOMPARE(png.size(), PreviewSize(QSize(760, 1573)));
    QCOMPARE(QColor(png.pixel(3, 3)), QColor(Qt::black));
}

void TestWidgetBugReport::openInFolderShowsTheArchiveFolder()
{
    SaveAndAnswer(0);
    QVERIFY(!ArchivePath().isEmpty());
    // The folder is opened, not the archive in it, and exactly once.
    QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(home_->path())});
}

void TestWidgetBugReport::failedArchiveIsReportedAndSaveComesBack()
{
    const QString missing = home_->path() + QStringLiteral("/gone");
    // The path is changed after init() made the real folder, so the save runs into a folder that
    // does not exist. It must fail there and not create it, as checked below.
    qputenv("HOME", missing.toLocal8Bit());
    TestSupport::Translation english(QStringLiteral("en"));
    // Button 0 opens the folder after a successful save; in the box that reports a failure it must
    // open nothing.
    const QStringList shown = SaveAndAnswer(0);
    QVERIFY2(shown.contains(WidgetBugReport::tr("bug_report_save_failed")),
             qPrintable(shown.join('|')));
    QVERIFY(opened_.isEmpty());
    QVERIFY(!QFileInfo::exists(missing));

    // Once the folder is there, the same panel saves.
    qputenv("HOME", home_->path().toLocal8Bit());
    SaveAndAnswer(1);
    QVERIFY(!ArchivePath().isEmpty());
}

void TestWidgetBugReport::sendOpensTheWebsite()
{
    TestSupport::Translation english(QStringLiteral("en"));
    QVERIFY(english.IsLoaded());
    auto* send = Find<QPushButton>("sendButton");
    QVERIFY(send->isDefault());
    send->click();
    QCOMPARE(opened_.size(), 1);
    QCOMPARE(opened_.first().scheme(), QStringLiteral("https"));
    // The address is itself a translated text, so the translation has to be loaded before the
    // click and still be in place for this comparison.
    QCOMPARE(opened_.first(), QUrl(WidgetBugReport::tr("bugreport.widget.website")));
}

void TestWidgetBugReport::contextTextAndLanguage()
{
    // The fourth value contains "%1". Filled in one after another, the next argument, 9, would
    // land inside it and give "5.09-beta". The expected text is built with a single arg() call for
    // the same reason: its third argument is a literal "%1", which one pass leaves alone.
    auto* context = Find<QTextEdit>("contextView");
    QVERIFY(context->isReadOnly());
    // Untranslated, the key's own placeholders take the five values in turn;
    // a "%1" inside a value stays as it is.
    QCOMPARE(context->toPlainText(),
             QStringLiteral("bugreport.widget.contextinformation.%1.%2.3.0.1.3.5.0%3-beta.9")
                 .arg(QSysInfo::productType(), QSysInfo::productVersion(), QStringLiteral("%1")));

    TestSupport::Translation english(QStringLiteral("en"));
    QVERIFY(english.IsLoaded());
    panel_->RetranslateUi();
    const QString text = context->toPlainText();
    QVERIFY(!text.startsWith(QStringLiteral("bugreport.widget")));
    for (const QString& value : {QSysInfo::productType(), QStringLiteral("3.0.1.3"),
                                 QStringLiteral("5.0%1-beta"), QStringLiteral("9")}) {
        QVERIFY2(text.contains(value), qPrintable(text));
    }
    QCOMPARE(Find<QPushButton>("saveButton")->text(), WidgetBugReport::tr("bugreport.widget.save"));
    // A missing entry makes tr() return the key, which would still satisfy the comparison above;
    // this line rules that out.
    QVERIFY(Find<QPushButton>("saveButton")->text() != QStringLiteral("bugreport.widget.save"));
    QCOMPARE(Find<QCheckBox>("includeLogsBox")->text(),
             WidgetBugReport::tr("bugreport.widget.includelogs"));
    QCOMPARE(Find<QLabel>("stepsLabel")->text(),
             WidgetBugReport::tr("bugreport.widget.reproductionsteps"));
}

QTEST_MAIN(TestWidgetBugReport)
#include "tst_widgetbugreport.moc"
