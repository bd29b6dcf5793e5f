// The double-valued slider (scaling in by rounding, range by truncation,
// both signals out as int / 10^decimals, clamping) and the spin box whose
// typed text only its validator judges.
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QTest>

#include <limits>

#include "panels/controls/DoubleSliderCommon.h"
#include "panels/controls/DoubleSpinBox.h"

// Checks a slider that keeps doubles as scaled ints, and a double spin box that can be given a
// validator of its own. The slider rows are fed by a data function and run through SetRange, then
// SetValue, against the plain int state of QSlider; the signal test moves the slider through
// QSlider's interface and reads the doubles with spies. The spin box tests first call validate
// directly, then send key presses. Each test builds its own widget, so no state passes between
// tests.
class TestDoubleSlider : public QObject {
    Q_OBJECT

private slots:
    void setValueRoundsAndSetRangeTruncates_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("intMinimum");
        QTest::addColumn<int>("intMaximum");
        QTest::addColumn<int>("intValue");
        QTest::newRow("1 decimal") << 1 << 0.0 << 255.0 << 25.5 << 0 << 2550 << 255;
        // Scaled by 10, 0.07 is 0.7: truncated it gives the minimum 0, rounded it gives the value
        // 1.
        QTest::newRow("0.07: value rounds, minimum truncates")
            << 1 << 0.07 << 10.0 << 0.07 << 0 << 100 << 1;
        QTest::newRow("2 decimals") << 2 << 0.0 << 1100.0 << 1013.25 << 0 << 110000 << 101325;
        QTest::newRow("negative bound") << 1 << -273.1 << 100.0 << -273.1 << -2731 << 1000 << -2731;
        QTest::newRow("whole numbers") << 0 << 0.0 << 100000.0 << 99999.4 << 0 << 100000 << 99999;
        QTest::newRow("above the range: upper bound")
            << 1 << 0.0 << 100.0 << 250.0 << 0 << 1000 << 1000;
        QTest::newRow("below the range: lower bound")
            << 1 << -10.0 << 100.0 << -50.0 << -100 << 1000 << -100;
        // 1e12 scaled by 100 is 1e14, far outside int, so the clamp has to come before the
        // conversion: converting such a double to int is undefined in C++.
        QTest::newRow("beyond int: the nearer bound, not 0")
            << 2 << 0.0 << 1100.0 << 1e12 << 0 << 110000 << 110000;
    }
    void setValueRoundsAndSetRangeTruncates()
    {
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, value);
        QFETCH(int, intMinimum);
        QFETCH(int, intMaximum);
        QFETCH(int, intValue);
        DoubleSliderCommon slider(decimals);
        QCOMPARE(slider.Decimals(), decimals);
        // The range goes first because QSlider clamps a value to the range in force when it is
        // set.
        slider.SetRange(minimum, maximum);
        QCOMPARE(slider.minimum(), intMinimum);
        QCOMPARE(slider.maximum(), intMaximum);
        slider.SetValue(value);
        QCOMPARE(slider.value(), intValue);
    }

    // Both signals carry int / 10^decimals, next to QSlider's own int signals.
    void signalsCarryTheScaledValue()
    {
        DoubleSliderCommon slider(1);
        slider.SetRange(0, 255);
        QSignalSpy moved(&slider, &DoubleSliderCommon::SliderMoved);
        QSignalSpy changed(&slider, &DoubleSliderCommon::ValueChanged);
        QSignalSpy intChanged(&slider, &QSlider::valueChanged);

        // QSlider reports a move only while the handle is down. With tracking on, the same step
        // also changes the value, so one call yields both signals.
        slider.setSliderDown(true);
        slider.setSliderPosition(255);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toDouble(), 25.5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toDouble(), 25.5);
        QCOMPARE(intChanged.count(), 1);
        slider.setSliderDown(false);

        // The value already held: nothing at all.
        slider.SetValue(25.5);
        // 25.47 scales to 254.7 and rounds to 255, the int already held, so no signal follows.
        slider.SetValue(25.47);
        QCOMPARE(changed.count(), 1);
        slider.SetValue(0.1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toDouble(), 0.1);
    }

    void nanChangesNothing()
    {
        DoubleSliderCommon slider(1);
        slider.SetRange(0, 100);
        slider.SetValue(42);
        slider.SetValue(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(slider.value(), 420);
        // A NaN bound drops the whole call: applying the maximum alone would give 50.
        slider.SetRange(std::numeric_limits<double>::quiet_NaN(), 5);
        QCOMPARE(slider.maximum(), 1000);
    }

    // The validator alone decides what may be typed; an accepted text becomes
    // the value, a rejected keystroke leaves it.
    void spinBoxDefersToItsValidator()
    {
        // Declared before the box, so it is destroyed after it.
        QRegExpValidator onlyTens(QRegExp(QStringLiteral("[1-9]0(\\.0{1,2})?")));
        DoubleSpinBox box;
        box.SetValidator(&onlyTens);
        // The pattern wants a point as decimal separator, which a host locale might not use.
        box.setLocale(QLocale::c());
        box.setRange(-100, 100);
        QCOMPARE(box.decimals(), 2);
        QCOMPARE(box.singleStep(), 1.0);
        QVERIFY(box.keyboardTracking());

        int pos = 0;
        QString text = QStringLiteral("20");
        QCOMPARE(box.validate(text, pos), QValidator::Acceptable);
        text = QStringLiteral("2");
        QCOMPARE(box.validate(text, pos), QValidator::Intermediate);
        // A number the spin box itself would take.
        text = QStringLiteral("15");
        QCOMPARE(box.validate(text, pos), QValidator::Invalid);

        QSignalSpy changed(&box, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
        QLineEdit* edit = box.findChild<QLineEdit*>();
        QVERIFY(edit);
        // The first key replaces the selected text. "3" is only intermediate, "30" is acceptable,
        // hence a single change signal.
        edit->selectAll();
        QTest::keyClicks(&box, QStringLiteral("30"));
        QCOMPARE(box.value(), 30.0);
        QCOMPARE(changed.count(), 1);
        QTest::keyClicks(&box, QStringLiteral("7"));  // "307" is refused
        QCOMPARE(box.value(), 30.0);
        QCOMPARE(edit->text(), QStringLiteral("30"));
        QCOMPARE(changed.count(), 1);
        // setValue is still bounded by the range.
        box.setValue(500);
        QCOMPARE(box.value(), 100.0);
    }

    void spinBoxWithoutValidatorChecksItself()
    {
        DoubleSpinBox box;
        box.setLocale(QLocale::c());
        box.setRange(0, 10);
        int pos = 0;
        QString text = QStringLiteral("5.5");
        QCOMPARE(box.validate(text, pos), QValidator::Acceptable);
        text = QStringLiteral("abc");
        QCOMPARE(box.validate(text, pos), QValidator::Invalid);
    }
};

// Widgets need the QApplication that this main creates.
QTEST_MAIN(TestDoubleSlider)
#include "tst_doubleslider.moc"
