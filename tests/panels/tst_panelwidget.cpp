// The panel base: the enabling rule with and without a header, close-to-hide,
// and the size constraint tied to the one screen the panels were drawn for.
#include <QSignalSpy>
#include <QTest>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "panels/PanelWidget.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"

namespace {

// A panel as the concrete ones build it: the header first, then content
// nested three levels deep.
class ProbePanel : public PanelWidget {
public:
    // The two flags are independent: withHeader goes to the base, addHeader decides whether
    // headerWidget joins the content layout. A panel without a header is built with both false,
    // since the default would still hand headerWidget to the layout.
    explicit ProbePanel(bool withHeader, bool addHeader = true) : PanelWidget(withHeader, nullptr)
    {
        auto* layout = new QVBoxLayout;
        if (addHeader) {
            layout->addWidget(headerWidget);
        }
        outer = new QWidget;
        auto* middle = new QFrame(outer);
        auto* middleLayout = new QVBoxLayout(middle);
        // Created without a parent; middleLayout already sits on middle, so addWidget makes middle
        // the parent. Tests reach middle through deep->parentWidget().
        deep = new QLineEdit;
        deep->setObjectName(QStringLiteral("deep"));
        middleLayout->addWidget(deep);
        auto* outerLayout = new QVBoxLayout(outer);
        outerLayout->addWidget(middle);
        layout->addWidget(outer);
        SetContentLayout(layout);
    }

    // Overwrites the screen values the base keeps, so AdjustSizeConstraint() can be tried with
    // sizes no attached monitor has. Call it before that method.
    void SetScreen(const QRect& geometry, const QSizeF& millimetres)
    {
        screenGeometry = geometry;
        screenPhysicalSize = millimetres;
    }
    QPushButton* Switch() const { return activateButton; }
    QWidget* Header() const { return headerWidget; }
    QLabel* Label() const { return activationLabel; }
    QFrame* Separator() const { return separatorLine; }

    QWidget* outer = nullptr;  // directly in the content layout
    QLineEdit* deep = nullptr;
};

// Searches all descendants, not just direct children, and gives null when the name is not found.
QWidget* Child(QWidget* panel, const char* name)
{
    return panel->findChild<QWidget*>(QLatin1String(name));
}

}  // namespace

class TestPanelWidget : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Kept in a member, so the folder outlasts the single tests and goes with the test object.
        device = std::make_unique<TestSupport::DeviceFolder>();
        QVERIFY(device->IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }

    void headerCarriesTheStyleHooks()
    {
        ProbePanel panel(true);
        QPushButton* toggle = panel.Switch();
        QCOMPARE(toggle->objectName(), QStringLiteral("activateWidgetButton"));
        QCOMPARE(toggle->property("category").toString(), QStringLiteral("switch"));
        QVERIFY(toggle->isCheckable());
        QVERIFY(!toggle->isChecked());
        QCOMPARE(toggle->focusPolicy(), Qt::NoFocus);
        // Equal minimum and maximum pin the switch at 32 x 16, whatever room the layout offers.
        QCOMPARE(toggle->minimumSize(), QSize(32, 16));
        QCOMPARE(toggle->maximumSize(), QSize(32, 16));
        QCOMPARE(toggle->parentWidget(), panel.Header());

        QCOMPARE(panel.Label()->objectName(), QStringLiteral("ActivationLabel"));
        QVERIFY(panel.Label()->wordWrap());
        // AbsoluteSpacing makes the value a distance in pixels instead of a percentage. 0.21 px is
        // 13.44 sixty-fourths; kept as 13 it reads back as 0.2031, about 0.007 off and within the
        // 0.0156 allowed.
        QCOMPARE(panel.Label()->font().letterSpacingType(), QFont::AbsoluteSpacing);
        // Fonts keep spacing in 1/64 px.
        QVERIFY(qAbs(panel.Label()->font().letterSpacing() - 0.21) <= 1.0 / 64);
        panel.SetActivationText(QStringLiteral("Battery"));
        QCOMPARE(panel.Label()->text(), QStringLiteral("Battery"));
        QCOMPARE(panel.Separator()->property("category").toString(), QStringLiteral("hline"));
        QCOMPARE(panel.Header()->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

        // isVisible() is false for any child of a hidden window. Without showing the panel first,
        // the check after HideSeparator() would pass even if nothing had been hidden.
        panel.show();
        QVERIFY(panel.Separator()->isVisible());
        panel.HideSeparator();
        QVERIFY(!panel.Separator()->isVisible());
        QVERIFY(!panel.isActive());
    }

    // Off: everything inside follows the flag except the header and the
    // panel's own frame, so the user can switch it on again, drag or close.
    void enablingRuleKeepsHeaderAndFrame()
    {
        ProbePanel panel(true);
        panel.SetFeatureActive(false);  // already off: still applies the rule
        panel.show();
        QVERIFY(!panel.deep->isEnabled());
        QVERIFY(!panel.deep->parentWidget()->isEnabled());
        QVERIFY(!panel.Separator()->isEnabled());
        // isEnabled() is also false when an ancestor is disabled, so the containers belong in this
        // list: disabling the header or frameMainContent would take the widgets inside along.
        for (QWidget* kept :
             {static_cast<QWidget*>(panel.Switch()), static_cast<QWidget*>(panel.Label()),
              panel.Header(), Child(&panel, "frameTitle"), Child(&panel, "buttonClose"),
              Child(&panel, "LabelTitle"), Child(&panel, "frameMainContent")}) {
            QVERIFY2(kept->isEnabled(), qPrintable(kept->objectName()));
        }

        panel.SetFeatureActive(true);
        // The search is recursive, so one nested widget left disabled fails the test, and its
        // object name is printed.
        for (QWidget* widget : panel.findChildren<QWidget*>()) {
            QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
        }
    }

    void ruleOverridesWhatThePanelSetInBetween()
    {
        ProbePanel panel(true);
        QSignalSpy changes(&panel, &Panel::FeatureActiveChanged);
        panel.SetFeatureActive(false);
        QCOMPARE(changes.count(), 0);  // unchanged flag: no signal

        // What a panel enables while its feature is off, nested or not, the
        // next showing disables again.
        for (QWidget* enabled : {panel.outer, static_cast<QWidget*>(panel.deep)}) {
            // Walks from the widget up to and including outer: one step for outer, three for deep
            // (deep, middle, outer). Enabling deep alone would not do, because a widget under a
            // disabled parent still counts as disabled.
            for (QWidget* w = enabled; w != panel.outer->parentWidget(); w = w->parentWidget()) {
                w->setEnabled(true);
            }
            QVERIFY(enabled->isEnabled());
            panel.setVisible(true);
            QVERIFY(!enabled->isEnabled());
            // Hidden again so that the next round's setVisible(true) is a real showing, which is
            // what applies the rule.
            panel.hide();
        }

        panel.outer->setEnabled(true);
        panel.deep->setEnabled(true);
        // The panel is hidden here, so no showing is involved: the call itself has to apply the
        // rule, even though the flag stays false and no signal goes out.
        panel.SetFeatureActive(false);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!panel.outer->isEnabled());
        QVERIFY(!panel.deep->isEnabled());

        panel.SetFeatureActive(true);
        QCOMPARE(changes.count(), 1);
        // The first argument of the first emission carries the new flag.
        QCOMPARE(changes.first().first().toBool(), true);
        QVERIFY(panel.deep->isEnabled());
    }

    // Covers both directions: a widget disabled by hand must stay so when the feature goes on, and
    // an enabled one must stay enabled when it goes off and the panel is shown again.
    void panelWithoutHeaderLeavesEnabledStatesAlone()
    {
        ProbePanel panel(false, false);
        QVERIFY(!panel.Label());
        QVERIFY(!panel.Separator());
        panel.deep->setEnabled(false);
        auto* other = new QLabel(panel.deep->parentWidget());
        panel.SetFeatureActive(true);
        panel.show();
        QVERIFY(!panel.deep->isEnabled());
        panel.SetFeatureActive(false);
        panel.hide();
        panel.show();
        QVERIFY(!panel.deep->isEnabled());
        QVERIFY(other->isEnabled());
    }

    // A header the panel leaves out of its layout (the settings panel) is
    // not part of the panel, yet goes with it.
    void headerLeftOutIsStillReleased()
    {
        // A QPointer turns null when its object is destroyed, so these two, declared outside the
        // block, tell after the panel's end whether header and switch were deleted.
        QPointer<QWidget> header;
        QPointer<QPushButton> toggle;
        {
            ProbePanel panel(true, false);
            header = panel.Header();
            toggle = panel.Switch();
            // With no parent, Qt's ownership tree would not delete the header; the panel has to do
            // it. The switch is a child of the header and goes with it.
            QVERIFY(!header->parent());
            panel.SetFeatureActive(false);
            QVERIFY(header->isEnabled());
        }
        QVERIFY(header.isNull());
        QVERIFY(toggle.isNull());
        {
            // The same demand with no header requested. Nothing is asked about the pointers while
            // the panel lives, only that neither object is left afterwards.
            ProbePanel panel(false, false);
            toggle = panel.Switch();
            header = panel.Header();
        }
        QVERIFY(toggle.isNull());
        QVERIFY(header.isNull());
    }

    void closingHidesAndKeepsTheValues()
    {
        // On the heap, because a close that deleted the panel would clash with a stack object. The
        // test deletes it itself at the end.
        auto* panel = new ProbePanel(true);
        QPointer<ProbePanel> alive(panel);
        panel->SetFeatureActive(true);
        panel->show();
        panel->deep->setText(QStringLiteral("kept"));
        // Attached after show(), so the first recorded change is the one caused by the close
        // button.
        QSignalSpy visible(panel, &Panel::VisibleChanged);

        QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("buttonClose")),
                          Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        QCOMPARE(visible.count(), 1);
        QCOMPARE(visible.first().first().toBool(), false);
        // Carries out any pending deleteLater() now. Without this, a panel already marked for
        // deletion would still look alive in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);

        panel->setVisible(true);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->deep->text(), QStringLiteral("kept"));
        QCOMPARE(visible.last().first().toBool(), true);
        delete panel;
    }

    // The fixed size applies only when both the pixel size and the millimetres match; the position
    // on the desktop does not count. Each other row changes one dimension, except the last, which
    // has no screen at all.
    void sizeConstraint_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSizeF>("millimetres");
        QTest::addColumn<int>("constraint");
        QTest::newRow("the screen drawn for")
            << QRect(0, 0, 1920, 1080) << QSizeF(527.0, 296.0) << int(QLayout::SetFixedSize);
        QTest::newRow("same size elsewhere on the desktop")
            << QRect(1920, 0, 1920, 1080) << QSizeF(527.0, 296.0) << int(QLayout::SetFixedSize);
        QTest::newRow("half a millimetre wider")
            << QRect(0, 0, 1920, 1080) << QSizeF(527.5, 296.0) << int(QLayout::SetMinAndMaxSize);
        // 0.0000001 in 296 is a relative difference of about 3.4e-10, still well above the 1e-12
        // of qFuzzyCompare. Comparing rounded millimetres would break this row.
        QTest::newRow("a hair taller") << QRect(0, 0, 1920, 1080) << QSizeF(527.0, 296.0000001)
                                       << int(QLayout::SetMinAndMaxSize);
        QTest::newRow("other pixels")
            << QRect(0, 0, 1920, 1200) << QSizeF(527.0, 296.0) << int(QLayout::SetMinAndMaxSize);
        // A default QRect is 0 x 0 and a default QSizeF is -1 x -1, so neither can match a real
        // screen.
        QTest::newRow("no screen") << QRect() << QSizeF() << int(QLayout::SetMinAndMaxSize);
    }
    void sizeConstraint()
    {
        QFETCH(QRect, geometry);
        QFETCH(QSizeF, millimetres);
        QFETCH(int, constraint);
        ProbePanel panel(true);
        panel.SetScreen(geometry, millimetres);
        // Reads the values set just above, so the order matters. The enum travels as int, which
        // needs no meta type registration for the data column.
        panel.AdjustSizeConstraint();
        QCOMPARE(int(panel.layout()->sizeConstraint()), constraint);
    }

private:
    std::unique_ptr<TestSupport::DeviceFolder> device;
};

// Supplies main() and the application object that widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestPanelWidget)
#include "tst_panelwidget.moc"
