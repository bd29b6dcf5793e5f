// The application style sheet built from the theme: no variable is left with
// either theme and language, the fonts follow the language, a sheet with an
// unknown variable is refused, and the sheet parses.
#include <QTest>

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/ThemeResources.h"

namespace {

// Drives ThemeController from the outside: a test picks a theme, has a sheet applied, and then
// reads back what qApp holds or what size a widget took from it. The controller, its variables and
// qApp's sheet are shared by all tests, so a test that depends on a theme selects it first. Small
// sheets are written to temporary files, while the real one comes from the controller's own path.
// Qt's message handler is a plain function without user data, which is why captured messages and
// the previous handler live in globals.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;

// Every message is also passed on, so QtTest still logs it. g_previous must therefore hold the
// handler that was replaced.
void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform warns about propagateSizeHints whatever the sheet says, and that
    // would break the comparison with an empty list.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        !message.contains(QLatin1String("propagateSizeHints"))) {
        g_messages << message;
    }
    g_previous(type, context, message);
}

// The file lives only as long as the caller's dir, so dir has to stay in scope until the sheet has
// been applied.
QString WriteSheet(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.path() + QStringLiteral("/sheet.css");
    TestSupport::WriteFile(path, text.toUtf8());
    return path;
}

}  // namespace

class TestStyleSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void embeddedSheetResolves_data();
    void embeddedSheetResolves();
    void sheetUsesOnlyKnownVariables();
    void unknownVariableRefusesTheSheet();
    void dollarWithoutNameIsKept_data();
    void dollarWithoutNameIsKept();
    void missingSheetAppliesEmpty();
    void pushButtonKindsGetTheirSizes_data();
    void pushButtonKindsGetTheirSizes();
    void fontsRegisterWithoutFiles();

private:
    // Kept for the whole run, because SetTheme stores the chosen theme in the device's settings.
    std::unique_ptr<TestSupport::DeviceFolder> device;
};

void TestStyleSheet::initTestCase()
{
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    QVERIFY(TestSupport::UseProgramLook());
}

void TestStyleSheet::embeddedSheetResolves_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("regular");
    QTest::addColumn<QString>("medium");
    // Two themes with three languages give six rows. "fr" stands for a language without fonts of
    // its own and must get the same pair as "en".
    for (int theme : {0, 1}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 en").arg(theme))) << theme << "en"
                                                                      << "Marlek Sans"
                                                                      << "Marlek Sans Medium";
        QTest::newRow(qPrintable(QStringLiteral("%1 cn").arg(theme))) << theme << "cn"
                                                                      << "FZLanTingHeiS-R-GB"
                                                                      << "FZLanTingHeiS-B-GB";
        QTest::newRow(qPrintable(QStringLiteral("%1 other language").arg(theme)))
            << theme << "fr"
            << "Marlek Sans"
            << "Marlek Sans Medium";
    }
}

void TestStyleSheet::embeddedSheetResolves()
{
    QFETCH(int, theme);
    QFETCH(QString, language);
    QFETCH(QString, regular);
    QFETCH(QString, medium);

    ThemeController* controller = ThemeController::GetInstance();
    controller->SetTheme(theme);
    // SetTheme has already applied a sheet of its own. Clearing it ensures that the text checked
    // below comes from the call under test, and clearing the messages next leaves out those of the
    // theme load.
    qApp->setStyleSheet(QString());
    g_messages.clear();
    g_previous = qInstallMessageHandler(Collect);
    const bool applied = controller->ApplyStyleSheet(
        ThemeController::ThemeVariables(), QString::fromLatin1(ThemeController::kStyleSheetPath),
        language);
    // Parsing happens when a widget is styled.
    QLabel probe(QStringLiteral("probe"));
    // Polishing styles the label without showing it, so a sheet that Qt cannot parse logs its
    // warning while Collect is still installed.
    probe.ensurePolished();
    // Restored before the first check, because a failing QVERIFY or QCOMPARE returns at once and
    // would leave Collect installed for the next tests.
    qInstallMessageHandler(g_previous);

    QVERIFY(applied);
    QCOMPARE(g_messages, QStringList());
    const QString sheet = qApp->styleSheet();
    QVERIFY(!sheet.isEmpty());
    QVERIFY(!sheet.contains(QRegularExpression(QStringLiteral("\\$[a-zA-Z0-9]+"))));
    QVERIFY(sheet.contains(QStringLiteral("font-family: \"%1\"").arg(regular)));
    QVERIFY(sheet.contains(QStringLiteral("font-family: \"%1\"").arg(medium)));
    QVERIFY(sheet.contains(controller->GetCurrentTheme()->assetsDir +
                           QStringLiteral("/checkbox-normal")));
    QVERIFY(sheet.contains(QStringLiteral("48px")));
    // Every picture the sheet names exists in the theme folder.
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1);
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
}

void TestStyleSheet::sheetUsesOnlyKnownVariables()
{
    // The sheet's own variables: the theme keys it may use, and no key that is
    // the start of a longer variable name.
    QFile file(QString::fromLatin1(ThemeController::kStyleSheetPath));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw text is read here, since the applied sheet no longer contains variable names.
    const QString sheet = QString::fromUtf8(file.readAll());
    // These names are accepted without being looked up among the theme's keys.
    const QSet<QString> fixed = {"TOOLBAR_WIDTH", "assetsDir", "marlekFontRegular",
                                 "marlekFontMedium"};
    ThemeController::GetInstance()->SetTheme(0);
    const QRegularExpression variable(QStringLiteral("\\$([a-zA-Z0-9_]+)"));
    for (auto it = variable.globalMatch(sheet); it.hasNext();) {
        QString name = it.next().captured(1);
        // The pattern is greedy: "$TOOLBAR_WIDTHpx" is captured as "TOOLBAR_WIDTHpx" and has to be
        // cut back to the variable before the lookup.
        if (name.startsWith(QLatin1String("TOOLBAR_WIDTH"))) {
            name = QStringLiteral("TOOLBAR_WIDTH");
        }
        QVERIFY2(fixed.contains(name) || ThemeController::ThemeVariables().contains(name),
                 qPrintable(name));
    }
}

void TestStyleSheet::unknownVariableRefusesTheSheet()
{
    ThemeController* controller = ThemeController::GetInstance();
    controller->SetTheme(0);
    // A refused sheet must leave the one from SetTheme in place, so that text is kept for
    // comparison.
    const QString before = qApp->styleSheet();
    QTemporaryDir dir;
    // $accentColor is a known key, which leaves $notAKey as the sole reason for the refusal.
    const QString path =
        WriteSheet(dir, QStringLiteral("QLabel { color: $accentColor; background: $notAKey; }"));
    // Has to come before the call. It also makes the test fail if the warning never arrives.
    QTest::ignoreMessage(QtWarningMsg,
                         "css contains at least one variable not found in the theme: \"$notAKey\"");
    QVERIFY(!controller->ApplyStyleSheet(ThemeController::ThemeVariables(), path,
                                         QStringLiteral("en")));
    QCOMPARE(qApp->styleSheet(), before);
}

void TestStyleSheet::dollarWithoutNameIsKept_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("applied");
    // One text holds both cases: the variable becomes the light theme's accent colour, while the
    // dollar followed by a blank stays as it is.
    QTest::newRow("blank after the dollar") << "QLabel { color: $accentColor; } /* $ 5 */"
                                            << "QLabel { color: #3391FF; } /* $ 5 */";
    QTest::newRow("punctuation after the dollar") << "/* $-x $. */"
                                                  << "/* $-x $. */";
    // The name is replaced even though letters follow it directly, so "$TOOLBAR_WIDTHpx" becomes
    // "48px".
    QTest::newRow("toolbar width inside a word") << "QToolButton { min-height: $TOOLBAR_WIDTHpx; }"
                                                 << "QToolButton { min-height: 48px; }";
}

void TestStyleSheet::dollarWithoutNameIsKept()
{
    QFETCH(QString, text);
    QFETCH(QString, applied);
    ThemeController* controller = ThemeController::GetInstance();
    controller->SetTheme(0);
    QTemporaryDir dir;
    QVERIFY(controller->ApplyStyleSheet(ThemeController::ThemeVariables(), WriteSheet(dir, text),
                                        QStringLiteral("en")));
    QCOMPARE(qApp->styleSheet(), applied);
}

void TestStyleSheet::missingSheetAppliesEmpty()
{
    ThemeController* controller = ThemeController::GetInstance();
    controller->SetTheme(0);
    // Unlike an unknown variable, a missing file is no refusal: the call logs a critical message,
    // returns true and empties the application's sheet.
    QTest::ignoreMessage(QtCriticalMsg, "\":/theme/styles/none.css\" does not exist");
    QVERIFY(controller->ApplyStyleSheet(ThemeController::ThemeVariables(),
                                        QStringLiteral(":/theme/styles/none.css"),
                                        QStringLiteral("en")));
    QCOMPARE(qApp->styleSheet(), QString());
    // Selecting the theme that is already current still rebuilds the sheet, which also gives the
    // following tests their styling back.
    controller->SetTheme(0);
    QVERIFY(!qApp->styleSheet().isEmpty());
}

void TestStyleSheet::pushButtonKindsGetTheirSizes_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QSize>("fixed");  // set by the widget's owner, or none
    QTest::addColumn<QSize>("expected");
    QTest::newRow("plain") << "" << false << QSize() << QSize(96, 32);
    // The category "switch" and the checkable state are two separate ways to the same 32 x 16
    // size.
    QTest::newRow("switch") << "switch" << false << QSize() << QSize(32, 16);
    QTest::newRow("checkable") << "" << true << QSize() << QSize(32, 16);
    QTest::newRow("play and pause") << "playPause" << false << QSize() << QSize(18, 18);
    // A size fixed by the owner must survive the sheet: 78 x 138 goes in and comes out.
    QTest::newRow("remote-control key")
        << "remotecontrol" << false << QSize(78, 138) << QSize(78, 138);
}

void TestStyleSheet::pushButtonKindsGetTheirSizes()
{
    QFETCH(QString, category);
    QFETCH(bool, checkable);
    QFETCH(QSize, fixed);
    QFETCH(QSize, expected);
    ThemeController::GetInstance()->SetTheme(0);
    QPushButton button;
    // Category and checkable state are set before the button is shown, because the sheet's
    // selectors are matched when it is first polished. A property changed later would not restyle
    // it by itself.
    if (!category.isEmpty()) {
        button.setProperty("category", category);
    }
    button.setCheckable(checkable);
    // A default QSize is -1 x -1 and thus invalid, which is how a row says that no size is fixed.
    if (fixed.isValid()) {
        button.setFixedSize(fixed);
    }
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.size(), expected);
}

void TestStyleSheet::fontsRegisterWithoutFiles()
{
    const int before = QFontDatabase().families().size();
    RegisterThemeFonts();
    RegisterThemeFonts();
    // The count may stay the same if the families were already known. Only a loss of families
    // through the repeated registration is ruled out.
    QVERIFY(QFontDatabase().families().size() >= before);
}

QTEST_MAIN(TestStyleSheet)
#include "tst_stylesheet.moc"
