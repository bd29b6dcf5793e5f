// The About panel: the logo and the fixed version texts, the embedded
// open-source notice with its title, headings and rule styled in the theme's
// colours, the tab titles on a language switch, and the licence list itself.
#include <QSignalSpy>
#include <QTest>

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>

#include "panels/OssLicenseController.h"
#include "panels/WidgetAbout.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace {

// Takes the format of the block's first fragment, which stands for the whole line here. An empty
// line or a number past the end has no fragment; it gives a default format instead of
// dereferencing an end iterator.
QTextCharFormat FormatOfBlock(QPlainTextEdit* view, int number)
{
    const QTextBlock block = view->document()->findBlockByNumber(number);
    return block.begin().atEnd() ? QTextCharFormat() : block.begin().fragment().charFormat();
}

// Reads the notice independently of the panel and the controller, as the reference for both. Text
// mode turns CRLF into a plain newline, matching what toPlainText() returns. A failed open gives
// an empty string, so a comparison means something only if the notice is not empty.
QString EmbeddedNotice()
{
    QFile file(QString::fromLatin1(OssLicenseController::kLicenseFile));
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll())
                                                            : QString();
}

}  // namespace

class TestWidgetAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        device = std::make_unique<TestSupport::DeviceFolder>(QStringLiteral("light"),
                                                             QStringLiteral("en"));
        QVERIFY(device->IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }
    // The theme controller is shared by the whole process and some tests end with theme 1 set.
    // Resetting it here lets each test start from theme 0, whatever ran before.
    void init() { ThemeController::GetInstance()->SetTheme(0); }

    void informationTabShowsLogoAndVersions()
    {
        WidgetAbout panel(nullptr);
        QCOMPARE(panel.objectName(), QStringLiteral("AboutWidget"));
        // Showing the panel runs the layouts; the geometry checks below would otherwise read
        // positions not yet worked out.
        panel.show();
        auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        QCOMPARE(tabs->count(), 2);
        QVERIFY(tabs->minimumWidth() >= 720 && tabs->minimumHeight() >= 610);
        auto* information = panel.findChild<QWidget*>(QStringLiteral("informationTab"));
        QCOMPARE(tabs->widget(0), information);

        auto* logo = information->findChild<QLabel*>(QStringLiteral("logoLabel"));
        // ReturnByValue selects the overload that returns a QPixmap rather than a pointer.
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(96, 96));
        QCOMPARE(logo->geometry().top(), 160);
        // One pixel of tolerance covers integer rounding: in a page 720 wide, a centred 96 px logo
        // spans 312 to 407, and its centre rounds down to 359 against 360.
        QVERIFY(qAbs(logo->geometry().center().x() - information->width() / 2) <= 1);

        auto* os = information->findChild<QLabel*>(QStringLiteral("osVerLabel"));
        auto* build = information->findChild<QLabel*>(QStringLiteral("buildVerLabel"));
        QCOMPARE(os->text(), QStringLiteral("OrvaneOS Emulator 3.0 Beta3"));
        QCOMPARE(
            build->text(),
            QStringLiteral("Build Version: OrvaneOS Emulator 3.0.1.3, built on March 24, 2022"));
        for (QLabel* label : {os, build}) {
            // Masks out the vertical flags, so only the horizontal alignment is compared.
            QCOMPARE(label->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            QVERIFY(qAbs(label->geometry().center().x() - information->width() / 2) <= 1);
        }
        // bottom() is the last row that belongs to the label, so a strictly greater top means the
        // two do not overlap.
        QVERIFY(os->geometry().top() > logo->geometry().bottom());
        QVERIFY(build->geometry().top() > os->geometry().bottom());
    }

    void licenseTabShowsTheNoticeReadOnly()
    {
        WidgetAbout panel(nullptr);
        auto* view = panel.findChild<QPlainTextEdit*>(QStringLiteral("mLicenseText"));
        // Read-only must not cost the user the ability to select text with the mouse.
        QVERIFY(view->isReadOnly());
        QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByMouse);
        const QString notice = EmbeddedNotice();
        QVERIFY(!notice.isEmpty());
        // Compares the complete text, so styling that inserted or dropped a single character would
        // show up here.
        QCOMPARE(view->toPlainText(), notice);

        // The components the program ships with or links, each with its licence.
        for (const char* component : {"Qt 5", "gRPC", "Protocol Buffers", "zlib", "minizip",
                                      "Abseil", "c-ares", "RE2", "OpenSSL", "ALSA"}) {
            QVERIFY2(notice.contains(QLatin1String(component)), component);
        }
        // Phrases from the licence texts themselves: naming a component is not enough, the wording
        // has to be included too.
        for (const char* licence :
             {"GNU LESSER GENERAL PUBLIC LICENSE", "Apache License", "Permission is hereby granted",
              "Redistribution and use in source", "This software is provided 'as-is'"}) {
            QVERIFY2(notice.contains(QLatin1String(licence)), licence);
        }
        // Its layout: the rule in line 10, empty lines between the headings.
        const QStringList lines = notice.split('\n');
        // Guards the at() calls below, which reach index 11 and require an index within the list.
        QVERIFY(lines.size() > 11);
        // Compares the line with a run of '=' of its own length. An empty line would equal an
        // empty run, hence the separate check. Counting starts at zero, so this is the eleventh
        // line.
        QVERIFY(!lines.at(10).isEmpty() && lines.at(10) == QString(lines.at(10).size(), '='));
        // These indexes fit the block numbers of the styling test: 0, 4 and 8 carry title and
        // headings, 10 the rule. Adding or removing a line at the top of the notice shifts them
        // all.
        for (int empty : {1, 3, 5, 7, 9, 11}) {
            QVERIFY2(lines.at(empty).isEmpty(), qPrintable(QString::number(empty)));
        }
    }

    void noticeIsStyledInTheThemeColours_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("light") << 0;
        QTest::newRow("dark, after a switch") << 1;
    }
    void noticeIsStyledInTheThemeColours()
    {
        QFETCH(int, theme);
        // Built while theme 0 is still set, so the second row checks a real change from light to
        // dark on an existing panel.
        WidgetAbout panel(nullptr);
        auto* logo = panel.findChild<QLabel*>(QStringLiteral("logoLabel"));
        // Kept as an image because QPixmap has no comparison by content.
        const QImage logoBefore = logo->pixmap(Qt::ReturnByValue).toImage();
        ThemeController::GetInstance()->SetTheme(theme);
        panel.OnSkinChanged();

        const Theme* current = ThemeController::GetInstance()->GetCurrentTheme();
        auto* view = panel.findChild<QPlainTextEdit*>(QStringLiteral("mLicenseText"));
        struct Expected {
            int block;
            int pixelSize;
            QColor color;
        };
        // The expected colours come from the theme current after the switch, so the same table
        // serves both rows. Sizes do not depend on the theme.
        for (const Expected& expected : {Expected{0, 18, current->plainTextTitleColor},
                                         Expected{4, 16, current->plainTextTitleColor},
                                         Expected{8, 16, current->plainTextTitleColor},
                                         Expected{10, 14, current->plainTextSeperatorColor}}) {
            const QTextCharFormat format = FormatOfBlock(view, expected.block);
            QCOMPARE(format.foreground().color(), expected.color);
            QCOMPARE(format.font().pixelSize(), expected.pixelSize);
        }
        QCOMPARE(FormatOfBlock(view, 0).font().family(), QStringLiteral("Marlek Sans Medium"));
        // 0.18 px is 11.52 sixty-fourths. Kept as 11 it reads 0.1719, as 12 it reads 0.1875; both
        // lie within the 1/64 allowed.
        QVERIFY(qAbs(FormatOfBlock(view, 0).font().letterSpacing() - 0.18) <= 1.0 / 64);
        QCOMPARE(view->document()->defaultFont().pixelSize(), 14);
        // A line between keeps the body's look.
        QVERIFY(FormatOfBlock(view, 2).foreground().style() == Qt::NoBrush);
        // The logo stays the one of the theme at start.
        QCOMPARE(logo->pixmap(Qt::ReturnByValue).toImage(), logoBefore);
    }

    void shortNoticeStylesOnlyWhatExists()
    {
        WidgetAbout panel(nullptr);
        auto* view = panel.findChild<QPlainTextEdit*>(QStringLiteral("mLicenseText"));
        // Five blocks, 0 to 4: title and first heading exist, blocks 8 and 10 do not. Styling has
        // to skip the absent ones, and the block count afterwards shows that it added none.
        view->setPlainText(QStringLiteral("Title\n\nText\n\nHeading"));
        panel.OnSkinChanged();
        QCOMPARE(FormatOfBlock(view, 0).font().pixelSize(), 18);
        QCOMPARE(FormatOfBlock(view, 4).font().pixelSize(), 16);
        QCOMPARE(view->document()->blockCount(), 5);
        view->clear();
        panel.OnSkinChanged();
        // An empty QTextDocument still has one block, so 1 is the count for no text.
        QCOMPARE(view->document()->blockCount(), 1);
    }

    void languageSwitchChangesOnlyTheTabTitles()
    {
        WidgetAbout panel(nullptr);
        auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        auto* os = panel.findChild<QLabel*>(QStringLiteral("osVerLabel"));
        TestSupport::Translation chinese(QStringLiteral("cn"));
        QVERIFY(chinese.IsLoaded());
        panel.RetranslateUi();
        // The expected titles come from the same lookup the program uses, so no Chinese text is
        // written down here. translate() returns the key itself when it finds nothing, which would
        // make both sides agree; the inequality further down rules that out for the licence tab.
        QCOMPARE(tabs->tabText(0), QCoreApplication::translate("WidgetAbout", "tab.information"));
        QCOMPARE(tabs->tabText(1), QCoreApplication::translate("WidgetAbout", "tab.licenses"));
        QVERIFY(tabs->tabText(1) != QStringLiteral("tab.licenses"));
        QCOMPARE(os->text(), QStringLiteral("OrvaneOS Emulator 3.0 Beta3"));
    }

    // Nothing but the background above the title of the tab not chosen, in
    // either theme (the tab bar's base line showed white over it in the dark).
    void noLineOverTheOtherTab_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("current");
        for (int theme : {0, 1}) {
            for (int current : {0, 1}) {
                // Builds names such as "dark, tab 1 chosen", giving each of the four combinations
                // its own line in the results.
                QTest::addRow("%s, tab %d chosen", theme ? "dark" : "light", current)
                    << theme << current;
            }
        }
    }
    void noLineOverTheOtherTab()
    {
        QFETCH(int, theme);
        QFETCH(int, current);
        // Set before the panel is built, unlike in the styling test: here the panel starts in the
        // theme under test.
        ThemeController::GetInstance()->SetTheme(theme);
        WidgetAbout panel(nullptr);
        auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
        tabs->setCurrentIndex(current);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QImage picture = panel.grab().toImage();
        QTabBar* bar = tabs->tabBar();
        // tabRect() is in the tab bar's coordinates while the picture covers the whole panel, so
        // the rectangle is moved by the bar's position. With two tabs, 1 - current is the one not
        // chosen.
        const QRect other = bar->tabRect(1 - current).translated(bar->mapTo(&panel, QPoint()));
        // Beside the title, halfway down: the background.
        const int background = QColor(picture.pixel(other.left() + 4, other.center().y())).value();
        // Scans the top four pixel rows, leaving out the columns at both edges. value() is the
        // brightness from 0 to 255: a white line at 255 over a background of 40 differs by 215 and
        // fails, while differences up to 31 pass.
        for (int y = other.top(); y < other.top() + 4; ++y) {
            for (int x = other.left() + 4; x < other.right() - 4; ++x) {
                const int value = QColor(picture.pixel(x, y)).value();
                QVERIFY2(qAbs(value - background) < 32,
                         qPrintable(QStringLiteral("%1 at (%2,%3) on a background of %4")
                                        .arg(value)
                                        .arg(x)
                                        .arg(y)
                                        .arg(background)));
            }
        }
    }

    void licenceListLoadsOnFirstRead()
    {
        OssLicenseController controller;
        QSignalSpy changed(&controller, &OssLicenseController::LicensesChanged);
        // A known text goes in first, so the empty clipboard afterwards proves that the call
        // replaced it with nothing instead of doing nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        controller.CopyLicenseAt(0);  // not read yet: nothing to copy
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(changed.count(), 0);

        // Reading the property is what loads the notice, and the change signal comes during this
        // first read.
        const QVariantMap entry = controller.property("licenses").toMap();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(entry.value("title").toString(), QStringLiteral("License"));
        QCOMPARE(entry.value("fullContent").toString(), EmbeddedNotice());
        QVERIFY(!entry.value("content").toString().isEmpty());
        controller.property("licenses");
        QCOMPARE(changed.count(), 1);  // kept, not read again

        // The row number makes no difference: the first, one past the end and a negative one all
        // copy the full notice. Clearing the clipboard each time keeps an earlier round from
        // satisfying the check.
        for (int row : {0, 5, -1}) {
            QGuiApplication::clipboard()->clear();
            controller.CopyLicenseAt(row);
            QCOMPARE(QGuiApplication::clipboard()->text(), EmbeddedNotice());
        }
    }

    void unreadableNoticeLeavesTheListNull()
    {
        OssLicenseController controller;
        // Set before the first read, because that is when the file is opened.
        controller.SetLicenseFile(QStringLiteral(":licenses/Missing.txt"));
        TestSupport::LogCapture log;
        QVERIFY(controller.property("licenses").isNull());
        QVERIFY(controller.property("licenses").isNull());
        int warnings = 0;
        // Each matching line adds 1, since the condition is a bool. Severity, beginning and
        // wording must all fit, so unrelated log output does not disturb the count.
        for (const auto& line : log.Lines()) {
            warnings += line.first == QtWarningMsg && line.second.startsWith("License file") &&
                        line.second.contains("could not be opened");
        }
        QCOMPARE(warnings, 2);  // tried again on the second read
    }

private:
    std::unique_ptr<TestSupport::DeviceFolder> device;
};

// Provides the application object that the widgets and the clipboard rely on.
QTEST_MAIN(TestWidgetAbout)
#include "tst_widgetabout.moc"
