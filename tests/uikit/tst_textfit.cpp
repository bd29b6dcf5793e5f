// Texts of a panel fitted to their boxes under the application's style sheet:
// tab captions, a page shown only after the panel opened, and texts set while
// it is open, each fitted by a smaller size and given the style's size back
// once it fits again.
#include <QTest>

#include <QFontInfo>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/TestSupport.h"
#include "uikit/Panel.h"

namespace {

constexpr int kTabsWidth = 260;
constexpr int kLabelWidth = 120;
const QString kLong = QStringLiteral("A text far wider than the box it has");

// Two pages of a tab widget narrower than long captions; each page holds one
// label of a fixed width.
class TabbedPanel : public Panel {
public:
    TabbedPanel()
    {
        tabs = new QTabWidget;
        tabs->setDocumentMode(true);
        tabs->tabBar()->setExpanding(true);
        tabs->setFixedWidth(kTabsWidth);
        first = AddPage(QStringLiteral("General"), QStringLiteral("Short"));
        second = AddPage(QStringLiteral("Route"), kLong);
        auto* layout = new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tabs);
        SetContentLayout(layout);
    }
    QLabel* AddPage(const QString& caption, const QString& text)
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* label = new QLabel(text);
        label->setFixedWidth(kLabelWidth);
        layout->addWidget(label);
        tabs->addTab(page, caption);
        return label;
    }
    QTabWidget* tabs = nullptr;
    QLabel* first = nullptr;
    QLabel* second = nullptr;
};

bool Fits(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

// Every tab at its own size side by side within the bar: no caption cut, no
// scroll buttons.
bool Fits(const QTabBar* bar)
{
    return bar->sizeHint().width() <= bar->width();
}

int PixelSize(const QWidget* widget)
{
    return QFontInfo(widget->font()).pixelSize();
}

}  // namespace

class TestTextFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }

    void init()
    {
        panel_ = std::make_unique<TabbedPanel>();
        panel_->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
    }

    void cleanup() { panel_.reset(); }

    void tabCaptionLongerThanItsTabIsFitted()
    {
        QTabBar* bar = panel_->tabs->tabBar();
        const int styleSize = PixelSize(bar);
        QVERIFY(Fits(bar));
        bar->setTabText(1, kLong);
        QVERIFY2(TestSupport::WaitFor([&] { return Fits(bar); }, TestSupport::kComesWithinMs),
                 qPrintable(QStringLiteral("tabs need %1 px in %2")
                                .arg(bar->sizeHint().width())
                                .arg(bar->width())));
        QVERIFY(PixelSize(bar) < styleSize);
        QCOMPARE(bar->width(), kTabsWidth);

        bar->setTabText(1, QStringLiteral("Route"));
        QVERIFY(TestSupport::WaitFor([&] { return PixelSize(bar) == styleSize; },
                                     TestSupport::kComesWithinMs));
    }

    void tabCaptionTooLongAtOpeningIsFitted()
    {
        panel_->hide();
        panel_->tabs->setTabText(0, kLong);
        panel_->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
        QVERIFY(Fits(panel_->tabs->tabBar()));
    }

    // A label that did not fit, whether on a page shown later or given its
    // text while the panel is open, and one whose text fits again.
    void labelShownOrSetLaterIsFitted_data()
    {
        QTest::addColumn<bool>("onSecondPage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("smaller");
        QTest::newRow("page shown later") << true << kLong << true;
        QTest::newRow("text set while open") << false << kLong << true;
        QTest::newRow("text set back to one that fits")
            << false << QStringLiteral("Short") << false;
    }
    void labelShownOrSetLaterIsFitted()
    {
        QFETCH(bool, onSecondPage);
        QFETCH(QString, text);
        QFETCH(bool, smaller);
        QLabel* label = panel_->first;
        const int styleSize = PixelSize(label);
        if (onSecondPage) {
            label = panel_->second;
            panel_->tabs->setCurrentIndex(1);
        } else {
            label->setText(kLong);
            QVERIFY(TestSupport::WaitFor([&] { return Fits(label); }, TestSupport::kComesWithinMs));
            label->setText(text);
        }
        QVERIFY2(TestSupport::WaitFor(
                     [&] { return Fits(label) && (PixelSize(label) < styleSize) == smaller; },
                     TestSupport::kComesWithinMs),
                 qPrintable(QStringLiteral("\"%1\" in %2 px: %3 px wide")
                                .arg(label->text())
                                .arg(PixelSize(label))
                                .arg(label->fontMetrics().horizontalAdvance(label->text()))));
        QCOMPARE(label->width(), kLabelWidth);
    }

private:
    TestSupport::DeviceFolder device_;
    std::unique_ptr<TabbedPanel> panel_;
};

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
