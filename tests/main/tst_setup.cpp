// The application-wide look set up at start-up: the stored theme with its
// style sheet, and the window icon.
#include <QTest>

#include "main/Startup.h"
#include "tests/support/DeviceFolder.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

class TestSetup : public QObject {
    Q_OBJECT

private slots:
    void storedThemeSheetAndIcon();
};

void TestSetup::storedThemeSheetAndIcon()
{
    TestSupport::DeviceFolder device(QStringLiteral("dark"), QStringLiteral("cn"));
    QVERIFY(device.IsValid());
    // The test program has no translations beside it: start-up only logs that.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Unable to load app translations")));
    SetupApplication(*qApp);

    ThemeController* controller = ThemeController::GetInstance();
    QCOMPARE(controller->GetThemeIndex(), 1);
    QCOMPARE(controller->GetCurrentTheme()->assetsDir, QStringLiteral(":/dark"));
    QCOMPARE(device.Ui()->GetThemeName(), QStringLiteral("dark"));
    const QString sheet = qApp->styleSheet();
    QVERIFY(sheet.contains(QStringLiteral("FZLanTingHeiS-R-GB")));
    QVERIFY(sheet.contains(QStringLiteral(":/dark/checkbox-normal")));

    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(512, 512)));
}

QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
