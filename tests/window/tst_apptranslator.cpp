// The interface language: the start-up translator of the stored language,
// the run-time switch stacking translators (the newest decides, the earlier
// ones still answer what it lacks), the stored choice, and the retranslation
// of exactly the pieces each device type has.
#include <QTest>
#include <QTranslator>

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QLibraryInfo>
#include <QProcess>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

#include "panels/gps/WidgetGps.h"
#include "panels/WidgetAbout.h"
#include "panels/WidgetBattery.h"
#include "panels/WidgetBugReport.h"
#include "panels/WidgetGesture.h"
#include "panels/WidgetNetwork.h"
#include "panels/WidgetPushButton.h"
#include "panels/WidgetRemoteControl.h"
#include "panels/WidgetSettings.h"
#include "panels/WidgetVirtualSensor.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TestSupport.h"
#include "uikit/Skin.h"
#include "window/AppTranslator.h"
#include "window/EmulatorUiController.h"
#include "window/toolbar/PlayerApiOverflowMenu.h"
#include "window/toolbar/ToolBar.h"
#include "window/toolbar/ToolBarWidget.h"
#include "window/toolbar/WindowManagementWidget.h"

using TestSupport::BuiltTranslations;

namespace {

// Drives the translator installation and the run-time language switch, then compares what the
// application shows with what one language file says by itself. This helper asks the whole stack
// of installed translators, whereas TextIn asks a single file. The first tests hang translators on
// a local owner, while SwitchLanguage leaves its translators on the application, where they stay
// for later tests; counts are therefore taken relative to a starting value. The retranslation
// tests share one program window, load a device type into the skin, switch to Chinese, look at
// which widgets changed, and return to English for the next row.
QString About(const char* key)
{
    return QCoreApplication::translate("WidgetAbout", key);
}

// The text of a key in one built language alone.
QString TextIn(const QString& language, const char* context, const char* key)
{
    // This translator is not installed, so languages stacked in the application cannot fill in for
    // a key the file lacks; such a key gives an empty string.
    QTranslator translator;
    if (!translator.load(QStringLiteral("emulator_") + language, BuiltTranslations())) {
        // A readable marker instead of an empty string, so a failed comparison shows that the file
        // was absent and not just the key.
        return QStringLiteral("<no %1 file>").arg(language);
    }
    return translator.translate(context, key);
}

int AppTranslators()
{
    // Only direct children of the application are counted, which leaves out translators owned by a
    // test's local object.
    return qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size();
}

// A small translation file compiled with the Qt tools.
bool WriteQm(const QString& folder, const QString& language,
             const QList<QPair<QString, QString>>& messages)
{
    QString ts = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
        "<TS version=\"2.1\"><context><name>WidgetAbout</name>\n");
    // Texts go into the XML unescaped, so callers must not pass markup characters such as an
    // ampersand or a less-than sign.
    for (const auto& message : messages) {
        ts +=
            QStringLiteral("<message><source>%1</source><translation>%2</translation></message>\n")
                .arg(message.first, message.second);
    }
    ts += QStringLiteral("</context></TS>\n");
    const QString source = QStringLiteral("%1/emulator_%2.ts").arg(folder, language);
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(ts.toUtf8()) < 0) {
        return false;
    }
    // Closing flushes the buffered text to disk; lrelease is a separate process and would
    // otherwise find an incomplete file.
    file.close();
    QProcess lrelease;
    lrelease.start(QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease"),
                   {QStringLiteral("-silent"), source, QStringLiteral("-qm"),
                    QStringLiteral("%1/emulator_%2.qm").arg(folder, language)});
    // A tool that cannot start, takes longer than 30 seconds, crashes or returns an error code all
    // count as failure, so callers can stop before loading a missing file.
    return lrelease.waitForFinished(30000) && lrelease.exitStatus() == QProcess::NormalExit &&
           lrelease.exitCode() == 0;
}

// Put over every text a piece shows, so that a piece that re-reads its texts
// can be told from one that does not, in any language.
const QString kStale = QStringLiteral("#stale#");

// Gathers the actions behind the toolbar's buttons and those in its overflow menu. An action
// present in both places is listed once, and items that are not tool buttons or have no default
// action are passed over.
QList<QAction*> ToolbarActions()
{
    QList<QAction*> actions;
    PlayerApi::ToolBar* toolBar = TestSupport::ProgramUi()->GetToolBarWidget()->GetToolBar();
    for (QWidget* item : toolBar->GetItems()) {
        if (auto* button = qobject_cast<QToolButton*>(item)) {
            if (button->defaultAction() && !actions.contains(button->defaultAction())) {
                actions << button->defaultAction();
            }
        }
    }
    for (QAction* action : toolBar->GetOverflowMenu()->actions()) {
        // Separators are actions too, but carry no text to translate, so they would stay stale on
        // every device type.
        if (!action->isSeparator() && !actions.contains(action)) {
            actions << action;
        }
    }
    return actions;
}

// Overwrites the texts of labels, buttons and tabs at every depth below the piece. Reread looks at
// the same three kinds, so a kind added to one must be added to the other.
void MarkStale(QWidget* piece)
{
    for (QLabel* label : piece->findChildren<QLabel*>()) {
        label->setText(kStale);
    }
    for (QAbstractButton* button : piece->findChildren<QAbstractButton*>()) {
        button->setText(kStale);
        button->setToolTip(kStale);
    }
    for (QTabWidget* tabs : piece->findChildren<QTabWidget*>()) {
        // Tab titles belong to the tab widget and are not child widgets, so they are reached by
        // index.
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setTabText(i, kStale);
        }
    }
}

// True as soon as one text is no longer the marker, so a piece counts as re-read even if only some
// of its texts were set again. A piece without labels, buttons or tabs gives false.
bool Reread(QWidget* piece)
{
    for (QLabel* label : piece->findChildren<QLabel*>()) {
        if (label->text() != kStale) {
            return true;
        }
    }
    for (QAbstractButton* button : piece->findChildren<QAbstractButton*>()) {
        // Text and tooltip are both checked, because a button that shows only an icon may have
        // just its tooltip translated.
        if (button->text() != kStale || button->toolTip() != kStale) {
            return true;
        }
    }
    for (QTabWidget* tabs : piece->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) != kStale) {
                return true;
            }
        }
    }
    return false;
}

// The panels and the window buttons, by the names the table uses.
QMap<QString, QWidget*> Pieces()
{
    // The names must match the expected lists of the test table letter for letter. The toolbar is
    // absent because its texts live in actions, not in child widgets, and is handled separately.
    // Pointers are stored unchecked; the caller verifies them before use.
    EmulatorUiController* ui = TestSupport::ProgramUi();
    QMap<QString, QWidget*> pieces;
    pieces.insert("network", ui->GetNetworkPanel());
    pieces.insert("settings", ui->GetSettingsPanel());
    pieces.insert("gps", ui->GetGpsWidget());
    pieces.insert("battery", ui->GetBatteryWidget());
    pieces.insert("virtual sensors", ui->GetVirtualSensorPanel());
    pieces.insert("bug report", ui->GetBugReportPanel());
    pieces.insert("about", ui->GetAboutPanel());
    pieces.insert("remote control", ui->GetRemoteControlPanel());
    pieces.insert("power button", ui->GetPushButtonPanel());
    pieces.insert("gesture", ui->GetGesturePanel());
    pieces.insert("window buttons", ui->GetWindowManagementWidget());
    return pieces;
}

}  // namespace

class TestAppTranslator : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip every test function, so no window is built without the
    // program's look.
    void initTestCase() { QVERIFY(TestSupport::UseProgramLook()); }

    void startUpInstallsTheStoredLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::newRow("Chinese") << "cn"
                                 << "cn";
        QTest::newRow("English") << "en"
                                 << "en";
        // Only by editing the file: the getter's default, Chinese.
        QTest::newRow("unknown") << "fr"
                                 << "cn";
    }
    void startUpInstallsTheStoredLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QString, language);
        // The stored language has to be in place before the installation, which is given only a
        // folder and a file prefix and so must take the language from the configuration.
        TestSupport::DeviceFolder device(QStringLiteral("light"), stored);
        // The translator is a child of this local object. It is deleted with it, and a deleted
        // QTranslator removes itself from the application, so the next row starts without it.
        QObject owner;
        InstallAppTranslator(&owner, BuiltTranslations(), QStringLiteral("emulator"));
        QCOMPARE(owner.findChildren<QTranslator*>().size(), 1);
        QCOMPARE(About("tab.information"), TextIn(language, "WidgetAbout", "tab.information"));
        // translate returns the key itself when nothing answers, so this makes sure that a real
        // text was shown.
        QVERIFY(About("tab.information") != QLatin1String("tab.information"));
    }

    // Nothing installed, the language in effect stays; the log says where.
    void missingFileKeepsTheLanguage()
    {
        TestSupport::DeviceFolder device(QStringLiteral("light"), QStringLiteral("cn"));
        QObject owner;
        // A working Chinese translator comes first, so that there is a language in effect which
        // the failed load below could disturb.
        QVERIFY(InstallAppTranslatorFor(&owner, BuiltTranslations(), QStringLiteral("emulator"),
                                        QStringLiteral("cn")));
        QTemporaryDir empty;
        // Capture starts after the successful installation, so the count covers the failing call
        // alone.
        TestSupport::LogCapture log;
        QVERIFY(!InstallAppTranslatorFor(&owner, empty.path(), QStringLiteral("emulator"),
                                         QStringLiteral("en")));
        QCOMPARE(log.Count(QtWarningMsg,
                           QStringLiteral("Unable to load app translations emulator_en from %1.")
                               .arg(empty.path())),
                 1);
        // Still one child: the failed load leaves no unused translator behind on the owner.
        QCOMPARE(owner.findChildren<QTranslator*>().size(), 1);
        QCOMPARE(About("tab.information"), TextIn("cn", "WidgetAbout", "tab.information"));
    }

    // Each switch adds a translator; back in English, a key the English file
    // lacks still shows its Chinese text. The choice is stored every time,
    // also when its file is missing.
    void switchStacksTranslators()
    {
        TestSupport::DeviceFolder device(QStringLiteral("light"), QStringLiteral("en"));
        QTemporaryDir folder;
        // The Chinese file holds two keys and the English one only the first. That gap is what
        // makes the fallback to an earlier translator visible.
        QVERIFY(
            WriteQm(folder.path(), "cn", {{"tab.information", "信息"}, {"tab.licenses", "许可"}}));
        QVERIFY(WriteQm(folder.path(), "en", {{"tab.information", "Information"}}));
        // Translators that other tests left on the application are part of this number, so the
        // checks below compare differences and not totals.
        const int before = AppTranslators();

        // Index 1 selects Chinese. No window is needed here, so the pieces are passed
        // default-constructed.
        SwitchLanguage(folder.path(), 1, TranslatedPieces());
        QCOMPARE(Stored(device, "Settting/language.name"), QStringLiteral("cn"));
        QCOMPARE(About("tab.information"), QStringLiteral("信息"));
        SwitchLanguage(folder.path(), 0, TranslatedPieces());
        QCOMPARE(Stored(device, "Settting/language.name"), QStringLiteral("en"));
        QCOMPARE(About("tab.information"), QStringLiteral("Information"));
        // The English translator is asked first and lacks this key, so the Chinese one below it
        // answers.
        QCOMPARE(About("tab.licenses"), QStringLiteral("许可"));
        SwitchLanguage(folder.path(), 7,
                       TranslatedPieces());  // any index but 1 is English, the language in effect
        QCOMPARE(About("tab.information"), QStringLiteral("Information"));
        // Three switches gave three translators, the repeated English one included: an already
        // loaded language is loaded and stacked again, not reused.
        QCOMPARE(AppTranslators(), before + 3);

        // Only the file goes; the Chinese translator loaded earlier stays in the stack beneath the
        // English ones.
        QVERIFY(QFile::remove(folder.path() + QStringLiteral("/emulator_cn.qm")));
        TestSupport::LogCapture log;
        SwitchLanguage(folder.path(), 1, TranslatedPieces());
        QCOMPARE(Stored(device, "Settting/language.name"), QStringLiteral("cn"));
        // The stored choice and the shown language differ at this point: "cn" is saved, but no new
        // translator was put on top, so English still decides.
        QCOMPARE(About("tab.information"), QStringLiteral("Information"));
        QCOMPARE(log.Count(QtWarningMsg,
                           QStringLiteral("Unable to load app translations emulator_cn from %1.")
                               .arg(folder.path())),
                 1);
        QCOMPARE(AppTranslators(), before + 3);
    }

    // The device type decides which pieces re-read their texts: a car has
    // no network panel to retranslate, a phone does.
    void retranslatesThePiecesOfTheDeviceType_data()
    {
        // The flag tells whether the network panel's header label must change with the switch. For
        // car and tv the panel exists in the shared window all the same, and must keep its old
        // text.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("network");
        QTest::newRow("car") << "car" << false;
        QTest::newRow("tv") << "tv" << false;
        QTest::newRow("phone") << "phone" << true;
        QTest::newRow("wearable") << "wearable" << true;
    }
    void retranslatesThePiecesOfTheDeviceType()
    {
        QFETCH(QString, type);
        QFETCH(bool, network);
        TestSupport::DeviceFolder device(QStringLiteral("light"), QStringLiteral("en"));
        // Built once, on the first row, with every panel of the window.
        EmulatorUiController* ui = TestSupport::ProgramUi();
        QVERIFY(ui->GetNetworkPanel() && ui->GetSettingsPanel() && ui->GetAboutPanel());
        // The type is handed only to the skin, so it has to be loaded before GetTranslatedPieces
        // is called.
        Skin::GetInstance()->Load(type, 1080, 2340, 0);
        // Each row starts in English (or with the raw keys) and switches to Chinese.
        auto* networkHeader =
            ui->GetNetworkPanel()->findChild<QLabel*>(QStringLiteral("ActivationLabel"));
        auto* settingsTabs =
            ui->GetSettingsPanel()->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        auto* aboutTabs = ui->GetAboutPanel()->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        // Texts are remembered before the switch, because the header is judged by whether it
        // changed and not by a fixed wording.
        const QString rawHeader = networkHeader->text();
        const QString rawAbout = aboutTabs->tabText(1);

        SwitchLanguage(BuiltTranslations(), 1, ui->GetTranslatedPieces());
        QCOMPARE(settingsTabs->tabText(0), TextIn("cn", "WidgetSettings", "General"));
        QCOMPARE(aboutTabs->tabText(1), TextIn("cn", "WidgetAbout", "tab.licenses"));
        // Guards against a tab that already showed the Chinese text before the switch, which the
        // comparison above would accept.
        QVERIFY(aboutTabs->tabText(1) != rawAbout);
        // Both directions are tested: for phone true must equal true, for car an unchanged header
        // gives false on both sides.
        QCOMPARE(networkHeader->text() != rawHeader, network);

        // Back to English for the next row's starting point.
        SwitchLanguage(BuiltTranslations(), 0, ui->GetTranslatedPieces());
        QCOMPARE(settingsTabs->tabText(0), TextIn("en", "WidgetSettings", "General"));
    }

    // Every panel, the toolbar and the window buttons on every device type:
    // exactly the pieces of the type re-read their texts.
    void retranslatesExactlyThePiecesOfTheDeviceType_data()
    {
        // The names are those of Pieces plus "toolbar". "gesture" is in no row, so the gesture
        // panel must keep its marker on all four types.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("reread");
        QTest::newRow("phone") << "phone" << QStringList{"toolbar",    "network", "settings",
                                                         "gps",        "battery", "virtual sensors",
                                                         "bug report", "about",   "window buttons"};
        QTest::newRow("tv") << "tv" << QStringList{"toolbar",  "remote control", "bug report",
                                                   "settings", "about",          "window buttons"};
        QTest::newRow("car") << "car"
                             << QStringList{"toolbar", "bug report", "settings", "about",
                                            "window buttons"};
        QTest::newRow("wearable") << "wearable"
                                  << QStringList{"toolbar",       "battery",         "gps",
                                                 "network",       "virtual sensors", "bug report",
                                                 "settings",      "about",           "power button",
                                                 "window buttons"};
    }
    void retranslatesExactlyThePiecesOfTheDeviceType()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, reread);
        TestSupport::DeviceFolder device(QStringLiteral("light"), QStringLiteral("en"));
        EmulatorUiController* ui = TestSupport::ProgramUi();
        // ToolbarActions goes through this widget without a check of its own, so it is verified
        // first.
        QVERIFY(ui->GetToolBarWidget());
        Skin::GetInstance()->Load(type, 1080, 2340, 0);
        const QMap<QString, QWidget*> pieces = Pieces();
        const QList<QAction*> actions = ToolbarActions();
        QVERIFY(!actions.isEmpty());
        for (auto piece = pieces.cbegin(); piece != pieces.cend(); ++piece) {
            // Checked before the pointer is used, and with the piece's name as the message, so a
            // panel that was not built is named in the failure.
            QVERIFY2(piece.value(), qPrintable(piece.key()));
            MarkStale(piece.value());
            // Proves that the marker took hold on every text; otherwise a leftover text would
            // later look like a retranslation.
            QVERIFY2(!Reread(piece.value()), qPrintable(piece.key()));
        }
        for (QAction* action : actions) {
            action->setText(kStale);
        }

        SwitchLanguage(BuiltTranslations(), 1, ui->GetTranslatedPieces());

        QStringList seen;
        for (QAction* action : actions) {
            // One changed action is enough, and the loop stops there so that "toolbar" enters the
            // list once.
            if (action->text() != kStale) {
                seen << QStringLiteral("toolbar");
                break;
            }
        }
        for (auto piece = pieces.cbegin(); piece != pieces.cend(); ++piece) {
            if (Reread(piece.value())) {
                seen << piece.key();
            }
        }
        // Lists compare element by element. The map delivers its names alphabetically with
        // "toolbar" put in front, and the table uses its own order, so both are sorted.
        std::sort(seen.begin(), seen.end());
        std::sort(reread.begin(), reread.end());
        QCOMPARE(seen, reread);
        // Pieces outside this type keep the marker after this call. That does no harm, as the next
        // row marks every piece again.
        SwitchLanguage(BuiltTranslations(), 0, ui->GetTranslatedPieces());
    }

private:
    static QString Stored(const TestSupport::DeviceFolder& device, const char* key)
    {
        // Looks in the device's settings file instead of asking the program's configuration, so
        // the check covers what was saved. The key is group and name joined by a slash; one that
        // is absent gives an empty string.
        return QSettings(device.Folder() + QStringLiteral("/marlek-settings.cfg"),
                         QSettings::IniFormat)
            .value(QLatin1String(key))
            .toString();
    }
};

QTEST_MAIN(TestAppTranslator)
#include "tst_apptranslator.moc"
