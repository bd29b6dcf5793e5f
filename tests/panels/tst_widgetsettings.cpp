// The settings panel with a device folder and a home of its own: the theme
// switch, the language choice with its signals, and the screenshot folder
// chosen through a stand-in for the folder dialog.
#include <QSignalSpy>
#include <QTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>

#include "engine/InputModule.h"
#include "panels/WidgetSettings.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/OnModal.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Translation.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace {

// Setting the index from code does not emit textActivated, which Qt reserves for a user's choice,
// so it is emitted by hand. The index is set first, so that a slot reading the box sees the new
// entry. Choosing the current entry again still emits, which the "light again" row needs.
void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->textActivated(box->itemText(index));
}

// For panels whose folder dialog is never opened: as if cancelled.
QString Cancelled(QWidget*, const QString&, const QString&)
{
    // An empty path is also what Qt's own folder dialog returns when cancelled.
    return QString();
}

}  // namespace

// Tests build their panel on the stack, after init() has given them a fresh device folder, and act
// on it through Choose() or mouse and key events. Results are read back from the panel, from the
// process-wide theme controller and input module, and through Stored() from the settings file. The
// home folder lasts for the whole run, so a test that changes it must put it back.
class TestWidgetSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Checked first, because the environment and the desktop folder below are built from this
        // path.
        QVERIFY(home.isValid());
        // The desktop, the fallback screenshot folder, is the test's own.
        qputenv("HOME", home.path().toUtf8());
        // Keeps configuration looked up by the XDG rules inside the temporary home as well.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        // The desktop has to exist: several tests expect it as the folder in use when none is
        // stored.
        QVERIFY(QDir().mkpath(home.path() + "/Desktop"));
        QVERIFY(TestSupport::UseProgramLook());
    }
    void init()
    {
        device = std::make_unique<TestSupport::DeviceFolder>(QStringLiteral("light"),
                                                             QStringLiteral("en"));
        QVERIFY(device->IsValid());
        // Run again for each test, once its folder is in place; startsWithTheStoredChoices()
        // repeats this step after making a folder of its own.
        ThemeController::Init(0);
    }
    void cleanup() { device.reset(); }

    void startsWithTheStoredChoices_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("language");
        // The indexes are positions in the combo boxes: light and "en" stand at 0, dark and "cn"
        // at 1.
        QTest::addColumn<int>("themeIndex");
        QTest::addColumn<int>("languageIndex");
        QTest::newRow("light, English") << "light"
                                        << "en" << 0 << 0;
        QTest::newRow("dark, Chinese") << "dark"
                                       << "cn" << 1 << 1;
    }
    void startsWithTheStoredChoices()
    {
        QFETCH(QString, theme);
        QFETCH(QString, language);
        QFETCH(int, themeIndex);
        QFETCH(int, languageIndex);
        // A second folder beside the one from init(), holding the row's choices. It is declared
        // before the panel and so outlives it. Stored() would still read the folder from init().
        TestSupport::DeviceFolder stored(theme, language);
        ThemeController::Init(0);
        WidgetSettings panel(Cancelled, nullptr);
        QCOMPARE(panel.objectName(), QStringLiteral("SettingsWidget"));
        QCOMPARE(Combo(panel, "SkinComboBox")->currentIndex(), themeIndex);
        QCOMPARE(Combo(panel, "LanguageComboBox")->currentIndex(), languageIndex);
        // Always on, with its header nowhere in the panel.
        QVERIFY(panel.isActive());
        QVERIFY(!panel.findChild<QLabel*>(QStringLiteral("ActivationLabel")));
        panel.show();
        // Checked after showing, so that anything the panel disables on being shown is caught too;
        // the message names the widget.
        for (QWidget* widget : panel.findChildren<QWidget*>()) {
            QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
        }
        // This test stores no screenshot folder, so the edit shows the fallback.
        QCOMPARE(Edit(panel)->text(), home.path() + "/Desktop");
    }

    // Also the theme already shown is applied again and announced.
    void themeChoiceAppliesAndAnnounces_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("assets");
        QTest::addColumn<QString>("name");
        QTest::newRow("dark") << 1 << ":/dark"
                              << "dark";
        // The test starts in the light theme, so index 0 changes nothing in the box, and yet one
        // announcement is expected.
        QTest::newRow("light again") << 0 << ":/light"
                                     << "light";
    }
    void themeChoiceAppliesAndAnnounces()
    {
        QFETCH(int, index);
        QFETCH(QString, assets);
        QFETCH(QString, name);
        WidgetSettings panel(Cancelled, nullptr);
        // The spies are attached after construction and count only what the choice below causes.
        QSignalSpy skin(&panel, &WidgetSettings::SkinChanged);
        QSignalSpy language(&panel, &WidgetSettings::LanguageChanged);
        Choose(Combo(panel, "SkinComboBox"), index);
        QCOMPARE(skin.count(), 1);
        // A theme choice must not pass for a language change.
        QCOMPARE(language.count(), 0);
        QCOMPARE(ThemeController::GetInstance()->GetThemeIndex(), index);
        QCOMPARE(ThemeController::GetInstance()->GetCurrentTheme()->assetsDir, assets);
        QCOMPARE(Stored("Settting/theme.name").toString(), name);
    }

    // The choice goes out first, to the window's language switch; then the
    // theme is applied again (the style sheet's fonts follow the language),
    // then both announcements in order. The switch itself is the window's.
    void languageChoiceGoesOutThenAnnounces_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("Chinese") << 1;
        QTest::newRow("English, already in effect") << 0;
    }
    void languageChoiceGoesOutThenAnnounces()
    {
        QFETCH(int, index);
        WidgetSettings panel(Cancelled, nullptr);
        // Dark is chosen before the slots are connected, so its own announcement stays out of the
        // recorded order. It also gives the theme an index other than the 0 that the slot below
        // sets.
        Choose(Combo(panel, "SkinComboBox"), 1);
        QStringList order;
        // Within one thread the slot runs inside the emit, so the list grows in the exact order of
        // the signals.
        connect(&panel, &WidgetSettings::LanguageChosen, this, [&](int chosen) {
            order << QStringLiteral("chosen %1").arg(chosen);
            // Undone by the theme's second application, which must come later.
            ThemeController::GetInstance()->SetTheme(0);
        });
        // Records the theme in effect at that moment, not just that the signal came. If the theme
        // were not applied again after the choice went out, this would read "skin 0".
        connect(&panel, &WidgetSettings::SkinChanged, this, [&] {
            order << QStringLiteral("skin %1").arg(ThemeController::GetInstance()->GetThemeIndex());
        });
        connect(&panel, &WidgetSettings::LanguageChanged, this,
                [&] { order << QStringLiteral("language"); });

        Choose(Combo(panel, "LanguageComboBox"), index);
        QCOMPARE(order, QStringList({QStringLiteral("chosen %1").arg(index),
                                     QStringLiteral("skin 1"), QStringLiteral("language")}));
        // The slot set the theme to 0, so 1 here means the panel applied its chosen theme
        // afterwards.
        QCOMPARE(ThemeController::GetInstance()->GetThemeIndex(), 1);
    }

    void retranslationChangesLabelsNotEntries()
    {
        WidgetSettings panel(Cancelled, nullptr);
        // Taken before the translation is loaded, to be compared with the same entries after it.
        const QStringList entries = {Combo(panel, "SkinComboBox")->itemText(1),
                                     Combo(panel, "LanguageComboBox")->itemText(0)};
        TestSupport::Translation chinese(QStringLiteral("cn"));
        QVERIFY(chinese.IsLoaded());
        panel.RetranslateUi();
        auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), TextIn("cn", "WidgetSettings", "General"));
        using Label = QPair<const char*, const char*>;
        for (const Label& label :
             {Label("LabelSkin", "settings.general.emulator window theme"),
              Label("LabelScreenshotSaveLocation", "settings.general.screenshot save location"),
              Label("LabelLanguage", "settings.general.select language")}) {
            const QString expected = TextIn("cn", "WidgetSettings", label.second);
            // Rules out a translation that merely repeats its key, with which an untranslated
            // label would pass.
            QVERIFY(expected != QLatin1String(label.second));
            QCOMPARE(panel.findChild<QLabel*>(QLatin1String(label.first))->text(), expected);
        }
        QCOMPARE(QStringList({Combo(panel, "SkinComboBox")->itemText(1),
                              Combo(panel, "LanguageComboBox")->itemText(0)}),
                 entries);
    }

    void browsingStoresOnlyAWritableFolder_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("errorBox");
        // A bare name is a folder inside the test's temporary one, and an absolute path is used as
        // it stands. Only "pictures" is created, so "gone" names a folder that does not exist; it
        // is refused without a message, like a cancelled dialog.
        QTest::newRow("writable") << "pictures" << true << false;
        QTest::newRow("cancelled") << "" << false << false;
        QTest::newRow("vanished") << "gone" << false << false;
        // A folder nobody can create files in, not even the superuser.
        QTest::newRow("not writable") << "/proc" << false << true;
    }
    void browsingStoresOnlyAWritableFolder()
    {
        QFETCH(QString, choice);
        QFETCH(bool, stored);
        QFETCH(bool, errorBox);
        QTemporaryDir folders;
        QVERIFY(QDir().mkpath(folders.path() + "/pictures"));
        // "pictures" becomes a path below the temporary folder and "/proc" stays as it is. The
        // empty choice must stay empty: with the folder put in front it would name an existing,
        // writable folder and no longer mean cancelled.
        const QString chosen =
            choice.isEmpty() || choice.startsWith('/') ? choice : folders.path() + '/' + choice;
        QString askedStart;
        QString askedCaption;
        WidgetSettings panel(
            [&](QWidget*, const QString& caption, const QString& start) {
                askedCaption = caption;
                askedStart = start;
                return chosen;
            },
            nullptr);
        // Without a stored entry this is an invalid QVariant, so the later comparison also shows
        // that a refused choice creates no entry.
        const QVariant before = Stored("Settting/screenshot.savelocation");
        QString boxText;
        // Armed before the click, because a modal box holds up the click until it is closed. The
        // texts are collected before closing, while the labels still exist.
        QPointer<QTimer> closer = TestSupport::OnModal([&](QWidget* box) {
            for (QLabel* label : box->findChildren<QLabel*>()) {
                boxText += label->text() + '\n';
            }
            box->close();
        });

        QTest::mouseClick(panel.findChild<QToolButton*>(QStringLiteral("ButtonScreenshotBrowse")),
                          Qt::LeftButton);
        QCOMPARE(askedStart, home.path() + "/Desktop");
        QCOMPARE(askedCaption, QCoreApplication::translate("WidgetSettings", "Save Location"));
        if (errorBox) {
            // The message has to name the refused folder.
            QVERIFY2(boxText.contains(chosen), qPrintable(boxText));
        } else {
            // With no box expected, the timer may still be waiting, and its callback refers to
            // locals of this test. Deleting through the QPointer does nothing if the timer is
            // already gone.
            delete closer;
            QVERIFY(boxText.isEmpty());
        }
        // The settings file, the edit and the input module have to agree: all take the new folder,
        // or all stay as they were.
        QCOMPARE(Stored("Settting/screenshot.savelocation"), stored ? QVariant(chosen) : before);
        QCOMPARE(Edit(panel)->text(), stored ? chosen : home.path() + "/Desktop");
        QCOMPARE(InputModule::GetInstance()->GetScreenshotSaveLocation(),
                 stored ? chosen : home.path() + "/Desktop");
    }

    // Typed text is never stored: leaving the edit shows the folder in use.
    void typedPathIsReplacedOnLeaving()
    {
        QTemporaryDir pictures;
        // Stored before the panel is built, so the edit has a folder other than the desktop to
        // return to.
        QVERIFY(InputModule::GetInstance()->SetScreenshotSaveLocation(pictures.path()));
        WidgetSettings panel(Cancelled, nullptr);
        panel.show();
        // A widget gets the keyboard focus only in the active window, and possibly only after some
        // events have run, hence the waiting check below.
        QApplication::setActiveWindow(&panel);
        QLineEdit* edit = Edit(panel);
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), pictures.path());
        // With everything selected, the typed path replaces the old one instead of being added to
        // it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("/somewhere/else"));
        // A click near the panel's corner takes the focus away from the edit, which is what brings
        // the stored path back.
        QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(!edit->hasFocus());
        QCOMPARE(edit->text(), pictures.path());
        // Setting a text leaves the cursor at its end; position 0 means a long path is shown from
        // its start.
        QCOMPARE(edit->cursorPosition(), 0);
        QCOMPARE(Stored("Settting/screenshot.savelocation").toString(), pictures.path());
    }

    void vanishedStoredFolderShowsTheDesktop()
    {
        // Held by pointer so that the folder can be deleted in the middle of the test: destroying
        // a QTemporaryDir removes it from disk.
        auto pictures = std::make_unique<QTemporaryDir>();
        QVERIFY(InputModule::GetInstance()->SetScreenshotSaveLocation(pictures->path()));
        WidgetSettings panel(Cancelled, nullptr);
        QCOMPARE(Edit(panel)->text(), pictures->path());
        // The folder goes after construction and before showing, so the desktop below proves that
        // the panel looks again and does not keep the path it was built with.
        pictures.reset();
        panel.show();
        QCOMPARE(Edit(panel)->text(), home.path() + "/Desktop");
    }

    // The dialog opens at the folder in use: the stored one, else the
    // desktop; without either, at the user's home, never the working folder.
    void browseStartsAtTheFolderInUse_data()
    {
        QTest::addColumn<bool>("storedFolder");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("stored folder") << true << true;
        QTest::newRow("the desktop") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void browseStartsAtTheFolderInUse()
    {
        QFETCH(bool, storedFolder);
        QFETCH(bool, desktop);
        QTemporaryDir pictures;
        if (storedFolder) {
            QVERIFY(InputModule::GetInstance()->SetScreenshotSaveLocation(pictures.path()));
        }
        const QString desktopPath = home.path() + "/Desktop";
        if (!desktop) {
            // This takes the desktop away from the home all tests share, so it has to be made
            // again before this test can end.
            QVERIFY(QDir(desktopPath).removeRecursively());
        }
        QString askedStart;
        WidgetSettings panel(
            [&](QWidget*, const QString&, const QString& start) {
                askedStart = start;
                // Answers as if cancelled, so browsing only reveals its start folder.
                return QString();
            },
            nullptr);
        QTest::mouseClick(panel.findChild<QToolButton*>(QStringLiteral("ButtonScreenshotBrowse")),
                          Qt::LeftButton);
        // Put back before the comparison, since a failure there returns at once and would leave
        // later tests without a desktop. Where the folder still exists, mkpath() simply succeeds.
        QVERIFY(QDir().mkpath(desktopPath));
        // A stored folder wins over the desktop, and the desktop over the home: the rows expect
        // the pictures folder, the desktop and the home in turn.
        QCOMPARE(askedStart, storedFolder ? pictures.path() : desktop ? desktopPath : home.path());
    }

private:
    static QComboBox* Combo(QWidget& panel, const char* name)
    {
        // The result is null for an unknown name and the callers use it unchecked, so names must
        // match the panel's object names exactly.
        return panel.findChild<QComboBox*>(QLatin1String(name));
    }
    static QLineEdit* Edit(QWidget& panel)
    {
        return panel.findChild<QLineEdit*>(QStringLiteral("LedtScreenshotSaveLocation"));
    }
    QVariant Stored(const QString& key) const
    {
        // Reads the folder from init(). A key that is not there gives an invalid QVariant, which
        // browsingStoresOnlyAWritableFolder() relies on.
        return QSettings(device->Folder() + QStringLiteral("/marlek-settings.cfg"),
                         QSettings::IniFormat)
            .value(key);
    }
    // The text of a key in the built translation of a language alone.
    static QString TextIn(const QString& language, const char* context, const char* key)
    {
        // Never installed in the application, so looking up an expected text cannot change what
        // the panel shows.
        QTranslator translator;
        if (!translator.load(QStringLiteral("emulator_") + language,
                             TestSupport::AppDir() + QStringLiteral("/translations"))) {
            return QString();
        }
        return translator.translate(context, key);
    }

    // Declared first and so destroyed last: the home outlasts each test's device folder.
    QTemporaryDir home;
    std::unique_ptr<TestSupport::DeviceFolder> device;
};

QTEST_MAIN(TestWidgetSettings)
#include "tst_widgetsettings.moc"
