// The wrist-gesture panel: at most one choice, a click on the selected one
// clears it, and the feature switch disables the choices without losing them.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "panels/WidgetGesture.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"

// Drives the panel with mouse clicks on its two choice buttons and checks both the buttons and the
// panel's own answers. The test case sets up the device folder and the program's look once; then
// init builds a new panel before each test function and each data row, and cleanup deletes it, so
// no choice carries over. The two button pointers belong to that panel and are good only between
// init and cleanup.
class TestWidgetGesture : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }
    void init()
    {
        panel_ = std::make_unique<WidgetGesture>(nullptr);
        panel_->show();
        raise_ = panel_->findChild<QRadioButton*>(QStringLiteral("raiseButton"));
        drop_ = panel_->findChild<QRadioButton*>(QStringLiteral("dropButton"));
        // A button that is not found fails init, and QtTest then skips the test function, so the
        // tests use both pointers without a null check.
        QVERIFY(raise_ && drop_);
    }
    void cleanup() { panel_.reset(); }

    void builtActiveWithNothingChosen()
    {
        QCOMPARE(panel_->objectName(), QStringLiteral("GestureWidget"));
        QVERIFY(panel_->isActive());
        QVERIFY(!raise_->isChecked() && !drop_->isChecked());
        QStringList categories;
        // The labels are told apart by a dynamic property, not by object name; one without the
        // property just adds an empty string.
        for (QLabel* label : panel_->findChildren<QLabel*>()) {
            categories << label->property("category").toString();
        }
        for (const char* category : {"raiseImg", "wristImg", "raiseLab", "wristLab"}) {
            QVERIFY2(categories.contains(QLatin1String(category)), category);
        }
    }

    void clicksSelectAndClear_data()
    {
        QTest::addColumn<QString>("clicks");  // r = raise, d = drop
        QTest::addColumn<QString>("selected");
        QTest::newRow("raise") << "r"
                               << "raise";
        QTest::newRow("raise, raise") << "rr"
                                      << "";
        QTest::newRow("raise, drop") << "rd"
                                     << "drop";
        QTest::newRow("raise, drop, drop") << "rdd"
                                           << "";
        QTest::newRow("raise, drop, raise") << "rdr"
                                            << "raise";
        // On, off, on again: a cleared choice can be taken anew by the same button.
        QTest::newRow("drop, drop, drop") << "ddd"
                                          << "drop";
        QTest::newRow("raise, raise, drop") << "rrd"
                                            << "drop";
    }
    void clicksSelectAndClear()
    {
        QFETCH(QString, clicks);
        QFETCH(QString, selected);
        for (const QChar c : clicks) {
            // Any letter but r counts as drop, so a row may hold only r and d.
            QRadioButton* button = c == QLatin1Char('r') ? raise_ : drop_;
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        }
        QCOMPARE(raise_->isChecked(), selected == QLatin1String("raise"));
        QCOMPARE(drop_->isChecked(), selected == QLatin1String("drop"));
        QCOMPARE(panel_->IsRaiseSelected(), selected == QLatin1String("raise"));
        QCOMPARE(panel_->IsDropSelected(), selected == QLatin1String("drop"));
    }

    void switchKeepsTheChoice()
    {
        auto* switchButton =
            panel_->findChild<QPushButton*>(QStringLiteral("activateWidgetButton"));
        QTest::mouseClick(drop_, Qt::LeftButton, Qt::NoModifier, drop_->rect().center());
        switchButton->click();
        QVERIFY(!panel_->isActive());
        QVERIFY(!raise_->isEnabled() && !drop_->isEnabled());
        // A disabled button ignores the click, so drop must still be the choice here and after the
        // switch comes back on.
        QTest::mouseClick(raise_, Qt::LeftButton, Qt::NoModifier, raise_->rect().center());
        QVERIFY(drop_->isChecked() && !raise_->isChecked());
        switchButton->click();
        QVERIFY(raise_->isEnabled() && drop_->isEnabled());
        QVERIFY(drop_->isChecked() && panel_->IsDropSelected());
    }

private:
    // Declared before the panel, so the folder outlives it on destruction.
    TestSupport::DeviceFolder device_;
    std::unique_ptr<WidgetGesture> panel_;
    QRadioButton* raise_ = nullptr;
    QRadioButton* drop_ = nullptr;
};

QTEST_MAIN(TestWidgetGesture)
#include "tst_widgetgesture.moc"
