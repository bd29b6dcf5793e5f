// The theme: colour derivation, reading theme.ini, loading the embedded themes
// without a warning, the switch and what it stores, and the Theme object that
// the windows read.
#include <QTest>

#include <QSettings>
#include <QSignalSpy>

#include "tests/support/DeviceFolder.h"
#include "uikit/Theme.h"
#include "uikit/ThemeColors.h"
#include "uikit/ThemeController.h"

namespace {

// Tests the theme from its smallest rule up to a complete switch: the colour arithmetic first,
// then single keys read from small ini files, then SetTheme with its effects on the Theme object,
// the style sheet's variables, the signals and the stored settings. ReadThemeGroup fills a
// variable table that ReadColor, ReadInt and ThemeVariables then look into. That table and the
// controller outlive each test, so a test that needs a certain theme selects it at its start.
// Warnings are captured through globals, as Qt's handler carries no user data.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        g_warnings << message;
    }
    g_previous(type, context, message);
}

// Captures warnings for as long as it is in scope. The destructor puts the old handler back even
// when a failing check returns early. Only one may exist at a time: a second would store Collect
// itself in g_previous, and Collect would then call itself without end.
class WarningCollector {
public:
    WarningCollector()
    {
        g_warnings.clear();
        g_previous = qInstallMessageHandler(Collect);
    }
    ~WarningCollector() { qInstallMessageHandler(g_previous); }
    // Offscreen platform chatter is not ours.
    QStringList Ours() const
    {
        QStringList ours;
        for (const QString& w : g_warnings) {
            if (!w.contains(QLatin1String("propagateSizeHints"))) {
                ours << w;
            }
        }
        return ours;
    }
};

}  // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void derivation_data();
    void derivation();
    void colourTexts_data();
    void colourTexts();
    void embeddedThemesLoadWithoutWarning_data();
    void embeddedThemesLoadWithoutWarning();
    void switchStoresAndSignalsOnlyChanges();
    void outOfRangeIndexLoadsLight();
    void playerGroupOverridesGlobal();
    void missingKeysGiveMagentaAndZero();
    void propertyWritesSignalOnlyChanges();
    void unwritableSettingsStillSwitchTheLook();

private:
    std::unique_ptr<TestSupport::DeviceFolder> device;
};

void TestTheme::initTestCase()
{
    // The folder comes before the controller, since the theme that a switch stores goes into this
    // device's settings.
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    ThemeController::Init(0);
}

void TestTheme::derivation_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("expected");
    // The result is cut off, not rounded: 255 x 0.58 = 147.9 gives 147, and in the next row 0x7F =
    // 127 gives 73.66 and so 73.
    QTest::newRow("disabled keeps rgb, alpha x 0.58")
        << "disabled" << QColor("#212121") << QColor(0x21, 0x21, 0x21, 147);
    QTest::newRow("disabled of a translucent colour")
        << "disabled" << QColor("#7F3391FF") << QColor(0x33, 0x91, 0xFF, 73);
    // Hover mixes in one fifth of black: 51, 145, 255 times 0.8 is 40.8, 116, 204, cut to 40, 116,
    // 204.
    QTest::newRow("hover of a light colour goes to black")
        << "hover" << QColor("#3391FF") << QColor(40, 116, 204, 255);
    // A dark colour gets one fifth of white instead: 26 x 0.8 + 51 = 71.8, cut to 71.
    QTest::newRow("hover of a dark colour goes to white")
        << "hover" << QColor("#1A1A1A") << QColor(71, 71, 71, 255);
    // Pressed mixes in two fifths: 26 x 0.6 + 102 = 117.6, cut to 117.
    QTest::newRow("pressed of a dark colour")
        << "pressed" << QColor("#1A1A1A") << QColor(117, 117, 117, 255);
    // The largest channel decides between light and dark, not the average, which would make both
    // this colour and the next dark. 128 is darkened to 102, while 127 is lightened to 127 x 0.8 +
    // 51 = 152.6, cut to 152.
    QTest::newRow("value exactly one half is light")
        << "hover" << QColor(128, 0, 0) << QColor(102, 0, 0, 255);
    QTest::newRow("value just below one half is dark")
        << "hover" << QColor(127, 0, 0) << QColor(152, 51, 51, 255);
    // Alpha is mixed like the other channels, so two fifths of opaque white over nothing gives 102
    // in all four.
    QTest::newRow("mix keeps translucency moving")
        << "pressed" << QColor(0, 0, 0, 0) << QColor(102, 102, 102, 102);
}

void TestTheme::derivation()
{
    QFETCH(QString, rule);
    QFETCH(QColor, base);
    QFETCH(QColor, expected);
    const QColor result = rule == QLatin1String("disabled") ? DeriveDisabledColor(base)
                          : rule == QLatin1String("hover")  ? DeriveHoverColor(base)
                                                            : DerivePressedColor(base);
    // rgba() compares the 8-bit channels. QColor's own comparison also looks at the colour model
    // and at finer channel values.
    QCOMPARE(result.rgba(), expected.rgba());
}

void TestTheme::colourTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("name") << "white" << QColor(255, 255, 255, 255);
    QTest::newRow("transparent black") << "#00000000" << QColor(0, 0, 0, 0);
    // Eight digits are read as alpha, red, green, blue, so 0x7F is the alpha here and not the red.
    QTest::newRow("alpha first") << "#7F3391FF" << QColor(0x33, 0x91, 0xFF, 0x7F);
    // Five digits match none of the lengths QColor accepts, and the reader answers with magenta.
    QTest::newRow("not a colour") << "#12345" << QColor(Qt::magenta);
    QTest::newRow("a word") << "brightish" << QColor(Qt::magenta);
}

void TestTheme::colourTexts()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/theme.ini");
    QVERIFY(TestSupport::WriteFile(
        path, QStringLiteral("[global]\nprobeColor=\"%1\"\n").arg(text).toUtf8()));
    QSettings settings(path, QSettings::IniFormat);
    // Group 0 is [global]. Reading it puts probeColor into the table where ReadColor looks for it
    // below.
    ThemeController::ReadThemeGroup(settings, 0);
    // Magenta doubles as the mark of a failed parse, so no row may use it as a valid colour.
    const bool bad = expected == QColor(Qt::magenta);
    if (bad) {
        QTest::ignoreMessage(
            QtWarningMsg, qPrintable(QStringLiteral("Invalid color for theme key \"probeColor\" : "
                                                    "can't parse \"%1\"")
                                         .arg(text)));
    }
    QCOMPARE(ThemeController::ReadColor(QStringLiteral("probeColor")).rgba(), expected.rgba());
}

void TestTheme::embeddedThemesLoadWithoutWarning_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QColor>("primaryDisabled");
    QTest::addColumn<QColor>("primaryHover");
    QTest::addColumn<QColor>("onBackgroundDisabled");
    // The opaque disabled colour shows that the file's own value wins, as derivation would have
    // lowered its alpha to 147. The other two are what the rules give for #3391FF and #212121.
    QTest::newRow("light") << 0 << ":/light" << QColor("#82bdff") << QColor(40, 116, 204)
                           << QColor(0x21, 0x21, 0x21, 147);
    QTest::newRow("dark") << 1 << ":/dark" << QColor("#394249") << QColor(71, 71, 71)
                          << QColor(255, 255, 255, 147);
}

void TestTheme::embeddedThemesLoadWithoutWarning()
{
    QFETCH(int, index);
    QFETCH(QString, folder);
    QFETCH(QColor, primaryDisabled);
    QFETCH(QColor, primaryHover);
    QFETCH(QColor, onBackgroundDisabled);

    ThemeController* controller = ThemeController::GetInstance();
    {
        // The inner block limits the capture to the theme load and restores the handler before the
        // remaining checks.
        WarningCollector warnings;
        controller->SetTheme(index);
        QCOMPARE(warnings.Ours(), QStringList());
    }
    const Theme* theme = controller->GetCurrentTheme();
    QCOMPARE(theme->assetsDir, folder);
    // The folder already starts with a colon, so ":/light" becomes "qrc:/light".
    QCOMPARE(theme->assetsUrl, QStringLiteral("qrc") + folder);
    QCOMPARE(theme->buttonRadius, 3);
    // A variant given in the file is taken as written, the others derived.
    QCOMPARE(theme->primaryDisabledColor.rgba(), primaryDisabled.rgba());
    QCOMPARE(theme->primaryHoverColor.rgba(), primaryHover.rgba());
    QCOMPARE(theme->onBackgroundDisabledColor.rgba(), onBackgroundDisabled.rgba());
    QCOMPARE(theme->onPrimaryColor.rgba(), QColor(Qt::white).rgba());
    QCOMPARE(theme->scrollBarbackgroundColor.isValid(), true);
    for (const QString& role : Theme::RoleNames()) {
        for (const char* variant : {"Color", "DisabledColor", "HoverColor", "PressedColor"}) {
            const QString name = role + QLatin1String(variant);
            // property() returns an empty variant for a name the class does not declare, so this
            // check catches a missing property as well as an unset colour.
            QVERIFY2(theme->property(name.toLatin1()).value<QColor>().isValid(), qPrintable(name));
            // Magenta is what ReadColor falls back to, so finding it here means a key was missing
            // or unreadable.
            QVERIFY2(theme->property(name.toLatin1()).value<QColor>() != QColor(Qt::magenta),
                     qPrintable(name));
        }
    }
    // The derived variants reach the style sheet's variables.
    const QVariant derived =
        ThemeController::ThemeVariables().value(QStringLiteral("scrollBarHandleHoverColor"));
    QVERIFY(derived.value<QColor>().isValid());
}

void TestTheme::switchStoresAndSignalsOnlyChanges()
{
    ThemeController* controller = ThemeController::GetInstance();
    // Starts from light whatever the previous test left. The spies are created afterwards so that
    // this switch is not counted.
    controller->SetTheme(0);
    QSignalSpy changed(controller, &ThemeController::ThemeChanged);
    QSignalSpy themeWrites(controller->GetCurrentTheme(), &Theme::changed);
    controller->SetTheme(1);
    QCOMPARE(changed.count(), 1);
    // Loading rewrites the colours without the theme's own change signal.
    QCOMPARE(themeWrites.count(), 0);
    QCOMPARE(changed.at(0).at(0).value<ThemeController::ThemeType>(), ThemeController::DARK);
    QCOMPARE(device->Ui()->GetThemeName(), QStringLiteral("dark"));
    QCOMPARE(controller->GetThemeIndex(), 1);

    // Loading the current theme again (as a language change does) stores and signals nothing.
    const QDateTime written = QFileInfo(device->Ui()->Path()).lastModified();
    QTest::qWait(20);  // a write now would show in the file time
    controller->SetTheme(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(QFileInfo(device->Ui()->Path()).lastModified(), written);

    controller->SetTheme(0);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(device->Ui()->GetThemeName(), QStringLiteral("light"));
}

void TestTheme::outOfRangeIndexLoadsLight()
{
    ThemeController* controller = ThemeController::GetInstance();
    // Starting from dark makes the fall back to light visible, as index 5 would otherwise seem to
    // change nothing.
    controller->SetTheme(1);
    controller->SetTheme(5);
    QCOMPARE(controller->GetThemeIndex(), 0);
    QCOMPARE(controller->GetCurrentTheme()->assetsDir, QStringLiteral(":/light"));
    // "Dark" matches no name and ends at light, index 0, whereas "dark" would have given 1.
    controller->LoadTheme(QStringLiteral("Dark"));  // names match case-sensitively
    QCOMPARE(controller->GetThemeIndex(), 0);
    QCOMPARE(ThemeController::IndexOfTheme(QStringLiteral("dark")), 1);
    // An index below the range falls back to light just as one above it does.
    QCOMPARE(ThemeController::ThemeNameAt(-1), QStringLiteral("light"));
}

void TestTheme::playerGroupOverridesGlobal()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/theme.ini");
    // accentColor stands in two groups and "only" in one, which tells overriding a key apart from
    // replacing the whole table.
    QVERIFY(TestSupport::WriteFile(
        path,
        "; comment\n[global]\naccentColor=\"#3391FF\"\nonly=\"global\"\n[launchpad]\n"
        "[player]\naccentColor=\"#FF0000\"\n"));
    QSettings settings(path, QSettings::IniFormat);
    ThemeController::ReadThemeGroup(settings, 0);
    // The order matters: a group read later overwrites equal keys and keeps the others. The
    // player's #FF0000 therefore replaces #3391FF, while "only" still comes from [global].
    ThemeController::ReadThemeGroup(settings, 1);
    QCOMPARE(ThemeController::ReadColor(QStringLiteral("accentColor")), QColor("#FF0000"));
    QCOMPARE(ThemeController::ThemeVariables().value(QStringLiteral("only")).toString(),
             QStringLiteral("global"));
    // Reading group 2 must not bring the global value back: accentColor stays as the player group
    // set it.
    ThemeController::ReadThemeGroup(settings, 2);
    QCOMPARE(ThemeController::ReadColor(QStringLiteral("accentColor")), QColor("#FF0000"));
}

void TestTheme::missingKeysGiveMagentaAndZero()
{
    QTest::ignoreMessage(QtWarningMsg, "Missing theme key: \"noSuchColor\"");
    QCOMPARE(ThemeController::ReadColor(QStringLiteral("noSuchColor")), QColor(Qt::magenta));
    QTest::ignoreMessage(QtWarningMsg, "Missing theme key: \"noSuchInt\"");
    QCOMPARE(ThemeController::ReadInt(QStringLiteral("noSuchInt")), 0);
    // A variant that is missing is derived and remembered for the style sheet.
    const QColor derived = ThemeController::ReadColorOrDerive(QStringLiteral("probeHoverColor"),
                                                              DeriveHoverColor, QColor("#1A1A1A"));
    QCOMPARE(derived, QColor(71, 71, 71));
    // The result is stored under the variant's own name, so a sheet can use it like a key from the
    // file.
    QCOMPARE(
        ThemeController::ThemeVariables().value(QStringLiteral("probeHoverColor")).value<QColor>(),
        derived);
}

void TestTheme::propertyWritesSignalOnlyChanges()
{
    Theme theme;
    QSignalSpy changed(&theme, &Theme::changed);
    // setProperty returns true for a declared property even if the value is unchanged. The three
    // writes give two signals: the first colour and the radius count, the repeated colour does
    // not.
    QVERIFY(theme.setProperty("accentColor", QColor("#123456")));
    QVERIFY(theme.setProperty("accentColor", QColor("#123456")));
    QVERIFY(theme.setProperty("buttonRadius", 4));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(theme.accentColor, QColor("#123456"));

    // The loader's writes store the colour and emit nothing; unknown names store nothing.
    QVERIFY(theme.SetColorQuietly(QStringLiteral("scrollBarbackgroundPressedColor"),
                                  QColor("#654321")));
    QCOMPARE(theme.scrollBarbackgroundPressedColor, QColor("#654321"));
    // Names are case-sensitive: the property is spelled with a small b in "background", so this
    // spelling is unknown and refused.
    QVERIFY(!theme.SetColorQuietly(QStringLiteral("scrollBarBackgroundColor"), QColor("#654321")));
    // The name exists but belongs to a number, so a colour is refused and the radius stays 4.
    QVERIFY(!theme.SetColorQuietly(QStringLiteral("buttonRadius"), QColor("#654321")));
    QCOMPARE(theme.buttonRadius, 4);
    QCOMPARE(changed.count(), 2);
}

void TestTheme::unwritableSettingsStillSwitchTheLook()
{
    // A device whose folder is a plain file: its settings can be read as
    // defaults but never written.
    QTemporaryDir home;
    // The file bears the device's name, so no folder of that name can be created in this home.
    QVERIFY(TestSupport::WriteFile(home.path() + QStringLiteral("/Blocked"), "not a folder"));
    const QString savedName = g_ovmName;
    const QString savedHome = g_ovmHomeOverride;
    // Home and name are both switched before Load, so that the settings are taken from the blocked
    // place. Load's result is not checked here, unlike after the restore.
    SetOvmHome(home.path());
    g_ovmName = QStringLiteral("Blocked");
    ConfigManager::GetInstance()->Load();

    ThemeController* controller = ThemeController::GetInstance();
    controller->SetTheme(1);
    QCOMPARE(controller->GetThemeIndex(), 1);
    QCOMPARE(controller->GetCurrentTheme()->assetsDir, QStringLiteral(":/dark"));

    // Undone in the same order: paths first, then a reload that must succeed, and last the light
    // theme, which can be stored again. The temporary home is removed only when the function ends,
    // after nothing points to it.
    SetOvmHome(savedHome);
    g_ovmName = savedName;
    QVERIFY(ConfigManager::GetInstance()->Load());
    controller->SetTheme(0);
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
