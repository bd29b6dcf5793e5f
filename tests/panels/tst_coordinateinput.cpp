// The coordinate editors' validator (what may be typed, the leading-zero rule,
// the "." / "," repair, in an English and a German locale) and the number
// text of the editors (trailing zeros, group separators, negative zero,
// floats, a locale without ASCII digits).
#include <QTest>

#include <QLineEdit>
#include <QLocale>

#include "panels/gps/DoubleValidator.h"
#include "panels/gps/NumberToText.h"

// Runs the validator and the number formatter through tables of locale, input and expected result.
// The validator tests make a locale the process default before building a DoubleValidator, and
// cleanup undoes that after each row. NumberToText gets its locale as an argument, so its tests
// leave the default alone. The editor test puts the same validator behind a real QLineEdit to show
// what the states do to typing. Declaring the state as a metatype lets it be a column of the test
// tables.
Q_DECLARE_METATYPE(QValidator::State)

namespace {
// The two locales swap the roles of the signs: English writes 10,000.5 where German writes
// 10.000,5. A rule that holds in both cannot have either sign fixed in it.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
}  // namespace

class TestCoordinateInput : public QObject {
    Q_OBJECT

private slots:
    // The default locale is shared by the whole process, so without this reset a German row would
    // leak into whichever test runs next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void validatorStates_data();
    void validatorStates();
    void validatorLimitsPerField_data();
    void validatorLimitsPerField();
    void editorRefusesWhatCannotBecomeValid();
    void numberText_data();
    void numberText();
    void numberTextOfFloats();
    void numberTextWithoutAsciiDigits();
};

void TestCoordinateInput::validatorStates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QValidator::State>("state");
    QTest::addColumn<QString>("output");  // the input as the validator leaves it

    // Leaving out output means the validator must hand the input back unchanged; only the repair
    // rows pass a different text.
    const auto row = [](const char* name, const QLocale& locale, const char* input,
                        QValidator::State state, const char* output = nullptr) {
        QTest::newRow(name) << locale << QString::fromLatin1(input) << state
                            << QString::fromLatin1(output ? output : input);
    };
    row("empty", kEnglish, "", QValidator::Intermediate);
    row("minus", kEnglish, "-", QValidator::Intermediate);
    row("point", kEnglish, ".", QValidator::Intermediate);
    row("open exponent", kEnglish, "1e", QValidator::Intermediate);
    row("zero", kEnglish, "0", QValidator::Acceptable);
    row("zero point", kEnglish, "0.", QValidator::Acceptable);
    row("half", kEnglish, "0.5", QValidator::Acceptable);
    row("minus zero", kEnglish, "-0", QValidator::Acceptable);
    row("nine", kEnglish, "9", QValidator::Acceptable);
    row("top", kEnglish, "90", QValidator::Acceptable);
    row("bottom", kEnglish, "-90", QValidator::Acceptable);
    // An exponent is judged by its value: 1e1 is 10 and fits, while 1e5 further down is 100000 and
    // is refused.
    row("exponent", kEnglish, "1e1", QValidator::Acceptable);
    row("eight decimals", kEnglish, "12.12345678", QValidator::Acceptable);
    // The leading-zero rule looks only at the start of the text: "-01" passes because it starts
    // with the minus, while "01" is refused.
    row("minus zero one", kEnglish, "-01", QValidator::Acceptable);
    // Out of range has to be Invalid, not Intermediate: a line edit drops a keystroke that leads
    // to Invalid but would keep an Intermediate text.
    row("above top", kEnglish, "95", QValidator::Invalid);
    row("below bottom", kEnglish, "-95", QValidator::Invalid);
    row("just above top", kEnglish, "90.00000001", QValidator::Invalid);
    row("big exponent", kEnglish, "1e5", QValidator::Invalid);
    row("double zero", kEnglish, "00", QValidator::Invalid);
    row("leading zero", kEnglish, "01", QValidator::Invalid);
    row("leading e", kEnglish, "e5", QValidator::Invalid);
    row("nine decimals", kEnglish, "1.123456789", QValidator::Invalid);
    row("letters", kEnglish, "abc", QValidator::Invalid);
    // In English the comma is the group separator, yet after a lone zero it can only be meant as
    // the decimal sign, so it comes back as a point.
    row("zero comma repaired", kEnglish, "0,", QValidator::Acceptable, "0.");
    row("comma alone repaired", kEnglish, ",", QValidator::Intermediate, ".");
    row("decimal comma repaired", kEnglish, "45,5", QValidator::Acceptable, "45.5");
    // The German editor takes a typed point as the decimal comma.
    row("german comma", kGerman, "45,5", QValidator::Acceptable);
    row("german point repaired", kGerman, "45.5", QValidator::Acceptable, "45,5");
    row("german above top", kGerman, "95,5", QValidator::Invalid);
}

void TestCoordinateInput::validatorStates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, input);
    QFETCH(QValidator::State, state);
    QFETCH(QString, output);
    // Must come before the validator is built, since a QValidator takes its locale from the
    // default at construction.
    QLocale::setDefault(locale);
    DoubleValidator validator(-90, 90, 8, nullptr);
    // validate takes the text and the cursor by reference and may rewrite both, so it gets a copy,
    // with the cursor at the end as after typing.
    int pos = input.size();
    QString text = input;
    QCOMPARE(validator.validate(text, pos), state);
    QCOMPARE(text, output);
}

void TestCoordinateInput::validatorLimitsPerField_data()
{
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("top");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QValidator::State>("state");
    // Both limits are inclusive: 180 and -180 pass, 181 does not.
    QTest::newRow("longitude top") << -180.0 << 180.0 << "180" << QValidator::Acceptable;
    QTest::newRow("longitude bottom") << -180.0 << 180.0 << "-180" << QValidator::Acceptable;
    QTest::newRow("longitude above") << -180.0 << 180.0 << "181" << QValidator::Invalid;
    QTest::newRow("altitude top") << -10000.0 << 10000.0 << "10000" << QValidator::Acceptable;
    QTest::newRow("altitude bottom") << -10000.0 << 10000.0 << "-10000" << QValidator::Acceptable;
    QTest::newRow("altitude above") << -10000.0 << 10000.0 << "10001" << QValidator::Invalid;
    QTest::newRow("altitude on the way") << -10000.0 << 10000.0 << "100" << QValidator::Acceptable;
    // The restored text of 10000 carries a group separator.
    QTest::newRow("altitude with group separator")
        << -10000.0 << 10000.0 << "10,000" << QValidator::Acceptable;
}

void TestCoordinateInput::validatorLimitsPerField()
{
    QFETCH(double, bottom);
    QFETCH(double, top);
    QFETCH(QString, input);
    QFETCH(QValidator::State, state);
    QLocale::setDefault(kEnglish);
    DoubleValidator validator(bottom, top, 8, nullptr);
    int pos = input.size();
    // Kept to prove that no repair happens here: the comma in "10,000" must survive as a group
    // separator, although the one in "45,5" becomes a point.
    const QString typed = input;
    QCOMPARE(validator.validate(input, pos), state);
    QCOMPARE(input, typed);
}

void TestCoordinateInput::editorRefusesWhatCannotBecomeValid()
{
    QLocale::setDefault(kEnglish);
    QLineEdit edit;
    // setValidator does not take ownership; the edit deletes the validator because it is its
    // parent.
    edit.setValidator(new DoubleValidator(-90, 90, 8, &edit));
    // "9" is accepted, then "95" is above 90, so the 5 is dropped and the 9 stays.
    QTest::keyClicks(&edit, QStringLiteral("95"));
    QCOMPARE(edit.text(), QStringLiteral("9"));
    edit.clear();
    // After the first 0, "00" and then "07" both break the leading-zero rule, so one zero is left.
    QTest::keyClicks(&edit, QStringLiteral("007"));
    QCOMPARE(edit.text(), QStringLiteral("0"));
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("-45,25"));
    QCOMPARE(edit.text(), QStringLiteral("-45.25"));
    QVERIFY(edit.hasAcceptableInput());
}

void TestCoordinateInput::numberText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << kEnglish << 40.0 << "40";
    QTest::newRow("one decimal") << kEnglish << 43.5 << "43.5";
    QTest::newRow("below one") << kEnglish << 0.5 << "0.5";
    QTest::newRow("zero") << kEnglish << 0.0 << "0";
    QTest::newRow("negative") << kEnglish << -12.25 << "-12.25";
    // Zeros between the point and the last non-zero decimal must stay; only those at the end are
    // cut.
    QTest::newRow("all eight decimals") << kEnglish << 116.00000001 << "116.00000001";
    // Rounding to eight decimals gives 1.00000000, whose zeros and point are then cut.
    QTest::newRow("ninth decimal rounds away") << kEnglish << 1.000000001 << "1";
    QTest::newRow("zero inside decimals") << kEnglish << 10.05 << "10.05";
    // The zeros of a whole number are not trailing decimals, so 10,000 must not shrink to 10 or 1.
    QTest::newRow("group separators stay") << kEnglish << 10000.0 << "10,000";
    QTest::newRow("negative thousands") << kEnglish << -9999.125 << "-9,999.125";
    // The value rounds to zero at eight decimals, but its sign remains in the text.
    QTest::newRow("negative zero") << kEnglish << -0.000000001 << "-0";
    QTest::newRow("german") << kGerman << 10000.5 << "10.000,5";
    QTest::newRow("german whole") << kGerman << 45.0 << "45";
    QTest::newRow("c locale, no groups") << QLocale::c() << 10000.25 << "10000.25";
}

void TestCoordinateInput::numberText()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberToText(value, 8, locale), text);
}

void TestCoordinateInput::numberTextOfFloats()
{
    // 45 and 359 are exact as floats, so these two check only the cutting of zeros; 0.1 also needs
    // the rounding.
    QCOMPARE(NumberToText(45.0f, 8, kEnglish), QStringLiteral("45"));
    // The float nearest 0.1 is 0.100000001490116...: eight decimals hide it.
    QCOMPARE(NumberToText(0.1f, 8, kEnglish), QStringLiteral("0.1"));
    QCOMPARE(NumberToText(359.0f, 8, kEnglish), QStringLiteral("359"));
}

void TestCoordinateInput::numberTextWithoutAsciiDigits()
{
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // Which digits Arabic uses depends on Qt's locale data; with ASCII digits the expectations
    // below would not apply.
    if (arabic.zeroDigit() == QLatin1Char('0')) {
        QSKIP("this Qt writes ASCII digits for Arabic");
    }
    // None of the locale's own digits reach the result, so a positive number gives an empty text
    // and a negative one just its minus sign. Callers must be ready for a text without a number in
    // it.
    QCOMPARE(NumberToText(12.5, 8, arabic), QString());
    QCOMPARE(NumberToText(-12.5, 8, arabic), QStringLiteral("-"));
}

// The line edit needs a QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TestCoordinateInput)
#include "tst_coordinateinput.moc"
