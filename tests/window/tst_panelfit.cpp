// Every panel under one of three font sets without WenQuanYi in the system's
// folders (the variant: Droid Sans Fallback only, Noto Sans CJK only, DejaVu
// only), in both languages and both themes: each text fits its widget, each
// widget lies inside its panel, the panel's frame has no band round it, the
// theme's families come out of the font the program carries, and every panel
// has the size it has where WenQuanYi is installed (a run of this program
// under that set, beside it).
#include <QTest>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QMap>
#include <QProcess>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>

#include <memory>

#include "panels/WidgetSettings.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/PanelsByName.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TestSupport.h"
#include "uikit/Panel.h"
#include "uikit/Skin.h"
#include "uikit/ThemeResources.h"
#include "window/EmulatorUiController.h"

namespace {

constexpr char kStandIn[] = "WenQuanYi Micro Hei";
// The set of the run that gives the sizes to compare with.
constexpr char kReferenceSet[] = "wqy";
// Where the reference run writes its sizes.
constexpr char kSizesFileVariable[] = "EMU_PANEL_SIZES";

// The font folders of each set.
QStringList FontFolders(const QByteArray& set)
{
    static const QMap<QByteArray, QString> folders{
        {kReferenceSet, QStringLiteral("/usr/share/fonts/truetype/wqy")},
        {"droid", QStringLiteral("/usr/share/fonts/truetype/droid")},
        {"noto", QStringLiteral("/usr/share/fonts/opentype/noto")},
        {"dejavu", QStringLiteral("/usr/share/fonts/truetype/dejavu")}};
    return folders.contains(set) ? QStringList{folders.value(set)} : QStringList();
}

// A fontconfig file that knows only the set's folders, with a cache of its own.
bool WriteFontConfig(const QString& folder, const QStringList& fonts)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
        "\"fonts.dtd\">\n<fontconfig>\n");
    for (const QString& font : fonts) {
        xml += QStringLiteral("  <dir>%1</dir>\n").arg(font);
    }
    xml += QStringLiteral("  <cachedir>%1/cache</cachedir>\n</fontconfig>\n").arg(folder);
    QFile file(folder + QStringLiteral("/fonts.conf"));
    return file.open(QIODevice::WriteOnly) && file.write(xml.toUtf8()) > 0;
}

QString Describe(const QWidget* widget, const QString& text, int need, int room)
{
    return QStringLiteral("%1 %2 \"%3\" in %4 %5px: %6 px wide, room %7")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text,
             QFontInfo(widget->font()).family())
        .arg(widget->font().pixelSize())
        .arg(need)
        .arg(room);
}

bool Plain(const QLabel* label)
{
    return !label->wordWrap() && label->pixmap(Qt::ReturnByValue).isNull() &&
           !label->text().isEmpty() && !Qt::mightBeRichText(label->text());
}

// Whether a widget is drawn where it stands: shown, and not inside a scroll
// area, where it may lie outside the panel on purpose.
bool Shown(const QWidget* widget, const QWidget* panel)
{
    if (!widget->isVisible()) {
        return false;
    }
    for (const QWidget* w = widget->parentWidget(); w && w != panel; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w)) {
            return false;
        }
    }
    return true;
}

// What does not fit, one line each.
QStringList Overflows(QWidget* panel)
{
    QStringList faults;
    const QRect body = panel->findChild<QWidget*>(QStringLiteral("frameBackground"))->geometry();
    for (QWidget* widget : panel->findChildren<QWidget*>()) {
        if (!Shown(widget, panel) || widget->isWindow()) {
            continue;
        }
        const QRect inPanel(widget->mapTo(panel, QPoint(0, 0)), widget->size());
        if (!body.contains(inPanel)) {
            faults << QStringLiteral("%1 %2 at (%3,%4 %5x%6) outside the body")
                          .arg(QString::fromLatin1(widget->metaObject()->className()),
                               widget->objectName())
                          .arg(inPanel.x())
                          .arg(inPanel.y())
                          .arg(inPanel.width())
                          .arg(inPanel.height());
        }
        const QFontMetrics metrics(widget->font());
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (Plain(label)) {
                const int room = label->contentsRect().width() - 2 * label->margin();
                const int need = metrics.horizontalAdvance(label->text());
                if (need > room) {
                    faults << Describe(label, label->text(), need, room);
                }
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // The button's own measure: its text, icon and padding at its font.
            const int need = button->sizeHint().width();
            if (!button->text().isEmpty() && need > button->width()) {
                faults << Describe(button, button->text(), need, button->width());
            }
        } else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
            // A rule (one character over and over) has nowhere to break.
            for (QTextBlock block = edit->document()->begin(); block.isValid();
                 block = block.next()) {
                const QString text = block.text();
                if (text.size() > 1 && text.count(text.at(0)) == text.size() &&
                    block.layout()->lineCount() > 1) {
                    faults << QStringLiteral("%1 %2: the rule of block %3 takes %4 lines")
                                  .arg(QString::fromLatin1(edit->metaObject()->className()),
                                       edit->objectName())
                                  .arg(block.blockNumber())
                                  .arg(block.layout()->lineCount());
                }
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const int room = tabs->tabRect(i).width();
                const int need = metrics.horizontalAdvance(tabs->tabText(i));
                if (need > room) {
                    faults << Describe(tabs, tabs->tabText(i), need, room);
                }
            }
        }
    }
    const QLayout* outer = panel->layout();
    if (body != panel->rect().marginsRemoved(outer->contentsMargins())) {
        faults << QStringLiteral("body at (%1,%2 %3x%4) in a panel of %5x%6")
                      .arg(body.x())
                      .arg(body.y())
                      .arg(body.width())
                      .arg(body.height())
                      .arg(panel->width())
                      .arg(panel->height());
    }
    // The title bar at the very top of the body, the content down to its foot.
    const QWidget* title = panel->findChild<QWidget*>(QStringLiteral("frameTitle"));
    const QWidget* content = panel->findChild<QWidget*>(QStringLiteral("frameMainContent"));
    if (title->y() != 0 || content->geometry().bottom() != body.height() - 1) {
        faults << QStringLiteral("body %1 high, title at %2, content from %3 to %4")
                      .arg(body.height())
                      .arg(title->y())
                      .arg(content->y())
                      .arg(content->geometry().bottom());
    }
    return faults;
}

// Picks the item of the settings panel's box as the user does.
void Choose(const QString& box, int index)
{
    auto* combo = TestSupport::ProgramUi()->GetSettingsPanel()->findChild<QComboBox*>(box);
    QVERIFY(combo);
    combo->setCurrentIndex(index);
    emit combo->textActivated(combo->currentText());
}

}  // namespace

class TestPanelFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        EmulatorUiController* ui = TestSupport::StartProgramWindow();
        QVERIFY(ui && ui->GetSettingsPanel());
        if (qgetenv("EMU_TEST_VARIANT") != kReferenceSet) {
            StartReference();
        }
    }

    void cleanupTestCase()
    {
        const QString path = qEnvironmentVariable(kSizesFileVariable);
        if (path.isEmpty()) {
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        for (auto it = sizes_.begin(); it != sizes_.end(); ++it) {
            out << it.key() << '\t' << it.value().width() << '\t' << it.value().height() << '\n';
        }
    }

    void theThemeFamiliesComeOutOfTheStandIn()
    {
        QVERIFY(QFontDatabase().families().contains(QLatin1String(kStandIn)));
        for (const char* family : kThemeFontFamilies) {
            QCOMPARE(QFontInfo(QFont(QString::fromLatin1(family))).family(),
                     QString::fromLatin1(kStandIn));
        }
    }

    // The device type decides which panels a language switch reaches: each of
    // them is seen in both languages on one of the three.
    void everyTextFitsEveryPanel_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("theme");
        for (const char* type : {"phone", "tv", "wearable"}) {
            for (int language : {0, 1}) {
                for (int theme : {0, 1}) {
                    QTest::addRow("%s %s %s", type, language ? "cn" : "en",
                                  theme ? "dark" : "light")
                        << type << language << theme;
                }
            }
        }
    }
    void everyTextFitsEveryPanel()
    {
        QFETCH(QString, type);
        QFETCH(int, language);
        QFETCH(int, theme);
        Skin::GetInstance()->Load(type, type == QLatin1String("tv") ? 1920 : 1080,
                                  type == QLatin1String("tv") ? 1080 : 2340, 0);
        Choose(QStringLiteral("SkinComboBox"), theme);
        Choose(QStringLiteral("LanguageComboBox"), language);
        QStringList faults;
        const QMap<QString, Panel*> panels = TestSupport::PanelsByName(TestSupport::ProgramUi());
        for (auto it = panels.begin(); it != panels.end(); ++it) {
            Panel* panel = it.value();
            panel->show();
            if (!QTest::qWaitForWindowExposed(panel)) {
                faults << it.key() + QStringLiteral(": not shown");
                continue;
            }
            sizes_.insert(
                QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char(' ') + it.key(),
                panel->size());
            // Every page of its tab widgets in turn.
            QStringList pages{QString()};
            for (QTabWidget* tabs : panel->findChildren<QTabWidget*>()) {
                for (int i = 1; i < tabs->count(); ++i) {
                    pages << tabs->objectName() + QLatin1Char(' ') + QString::number(i);
                }
            }
            for (const QString& page : pages) {
                if (!page.isEmpty()) {
                    panel->findChild<QTabWidget*>(page.section(QLatin1Char(' '), 0, 0))
                        ->setCurrentIndex(page.section(QLatin1Char(' '), 1).toInt());
                    // A page shown now is fitted before it is drawn.
                    TestSupport::WaitFor([&] { return Overflows(panel).isEmpty(); },
                                         TestSupport::kComesWithinMs);
                }
                for (const QString& fault : Overflows(panel)) {
                    faults << it.key() + QLatin1Char(' ') + page + QStringLiteral(": ") + fault;
                }
            }
            for (QTabWidget* tabs : panel->findChildren<QTabWidget*>()) {
                tabs->setCurrentIndex(0);
            }
            panel->hide();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void everyPanelHasItsSizeWhereWenQuanYiIsInstalled()
    {
        if (!reference_) {
            QSKIP("this is the run that gives the sizes");
        }
        // Already ended, or ending within the bound.
        QVERIFY(reference_->state() == QProcess::NotRunning ||
                reference_->waitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(reference_->exitStatus(), QProcess::NormalExit);
        QCOMPARE(reference_->exitCode(), 0);
        QFile file(referenceSizes_.filePath(QStringLiteral("sizes")));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, QSize> expected;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QStringList fields = in.readLine().split(QLatin1Char('\t'));
            QCOMPARE(fields.size(), 3);
            expected.insert(fields[0], QSize(fields[1].toInt(), fields[2].toInt()));
        }
        QVERIFY(!expected.isEmpty());
        QStringList faults;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QSize found = sizes_.value(it.key());
            if (found != it.value()) {
                faults << QStringLiteral("%1: %2x%3, where WenQuanYi is installed %4x%5")
                              .arg(it.key())
                              .arg(found.width())
                              .arg(found.height())
                              .arg(it.value().width())
                              .arg(it.value().height());
            }
        }
        QCOMPARE(sizes_.keys(), expected.keys());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private:
    // The same walk under the set with WenQuanYi installed, at the same time
    // as this one.
    void StartReference()
    {
        QVERIFY(referenceSizes_.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("EMU_TEST_VARIANT"), QLatin1String(kReferenceSet));
        environment.insert(QLatin1String(kSizesFileVariable),
                           referenceSizes_.filePath(QStringLiteral("sizes")));
        reference_ = std::make_unique<QProcess>();
        reference_->setProcessEnvironment(environment);
        reference_->setProcessChannelMode(QProcess::ForwardedChannels);
        reference_->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("everyTextFitsEveryPanel")});
        QVERIFY(reference_->waitForStarted(TestSupport::kComesWithinMs));
    }

    TestSupport::DeviceFolder device_;
    // "<device type> <language> <theme> <panel>": the panel's size as it opened.
    QMap<QString, QSize> sizes_;
    QTemporaryDir referenceSizes_;
    std::unique_ptr<QProcess> reference_;
};

int main(int argc, char** argv)
{
    const QByteArray set = qgetenv("EMU_TEST_VARIANT");
    const QStringList folders = FontFolders(set);
    if (folders.isEmpty()) {
        qCritical("unknown font set \"%s\"", set.constData());
        return 1;
    }
    for (const QString& folder : folders) {
        if (!QDir(folder).exists()) {
            qCritical("%s is missing: make test installs it", qPrintable(folder));
            return 1;
        }
    }
    // Before the application: fontconfig reads its file once.
    QTemporaryDir fonts;
    if (!fonts.isValid() || !WriteFontConfig(fonts.path(), folders)) {
        qCritical("cannot write the font configuration");
        return 1;
    }
    qputenv("FONTCONFIG_FILE", (fonts.path() + QStringLiteral("/fonts.conf")).toLocal8Bit());
    QApplication app(argc, argv);
    TestPanelFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_panelfit.moc"
