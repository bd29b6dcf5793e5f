// Duration, clock and size texts (untranslated: the key with its number), and
// version parsing, printing and ordering.
#include <QTest>

#include "app/FormatUtils.h"
#include "app/VersionNumber.h"

// Checks the text helpers for durations, clock times and file sizes, and a version type that is
// parsed, printed and compared. Most cases are tables: Qt Test calls the slot ending in _data
// first, then runs the slot of the same base name for each row, which fetches its values by column
// name and type. Expected texts are written out in full, so a change in rounding, padding or unit
// limits fails the row that shows it. The cases share no state and can run in any order.
Q_DECLARE_METATYPE(VersionNumber)

class TestTextsAndVersions : public QObject {
    Q_OBJECT

private slots:
    // Hours are not wrapped into days and may grow past two digits: 3725 is 1 * 3600 + 2 * 60 + 5,
    // while 360000 / 3600 gives 100 hours.
    void clockTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "00:00:00";
        QTest::newRow("3725") << 3725 << "01:02:05";
        QTest::newRow("hundred hours") << 360000 << "100:00:00";
    }

    void clockTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatUtils::FormatClockTime(seconds), text);
    }

    // Seconds are shown below ten minutes and dropped from there on: 599 still gives 9 minutes 59,
    // but 601 reads the same as 600. A zero part is left out, as in 3600, except that a duration
    // of 0 still prints its seconds.
    void duration_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0 second(s)";
        QTest::newRow("59") << 59 << "59 second(s)";
        QTest::newRow("61") << 61 << "1 minute(s) 1 second(s)";
        QTest::newRow("599") << 599 << "9 minute(s) 59 second(s)";
        QTest::newRow("600") << 600 << "10 minute(s)";
        QTest::newRow("601") << 601 << "10 minute(s)";
        QTest::newRow("3600") << 3600 << "1 hour(s)";
        QTest::newRow("3661") << 3661 << "1 hour(s) 1 minute(s)";
    }

    void duration()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatUtils::FormatDuration(seconds), text);
    }

    // Units step at 1024, so 1023 stays in whole bytes and 1536 / 1024 becomes 1.50. Negative
    // sizes print as 0.
    void fileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "0 file-size.bytes";
        QTest::newRow("1023") << qint64(1023) << "1023 file-size.bytes";
        QTest::newRow("1024") << qint64(1024) << "1.00 file-size.KB";
        QTest::newRow("1536") << qint64(1536) << "1.50 file-size.KB";
        QTest::newRow("5 MB") << qint64(5) * 1024 * 1024 << "5.00 file-size.MB";
        // The qint64 on the first factor keeps the whole product in 64 bits; it reaches 2^51. TB
        // is the last unit, so the number grows past 1024 instead of moving on.
        QTest::newRow("2048 TB") << qint64(2048) * 1024 * 1024 * 1024 * 1024
                                 << "2048.00 file-size.TB";
    }

    void fileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FormatUtils::FormatFileSize(bytes), text);
    }

    void countDigits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("digits");
        // Zero counts as no digits, and a minus sign is not counted either.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("9") << 9 << 1;
        QTest::newRow("10") << 10 << 2;
        QTest::newRow("-100") << -100 << 3;
        // The smallest int, -2147483648, has no positive counterpart in int, so a count that first
        // negated the value would overflow.
        QTest::newRow("min int") << std::numeric_limits<int>::min() << 10;
    }

    void countDigits()
    {
        QFETCH(int, value);
        QFETCH(int, digits);
        QCOMPARE(FormatUtils::CountDigits(value), digits);
    }

    void parseAndPrint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("fields");  // major, minor, patch, status, build
        QTest::addColumn<QString>("printed");
        QTest::newRow("release") << "1.2.3" << QList<int>{1, 2, 3, 0, 0} << "1.2.3";
        QTest::newRow("fourth number") << "1.2.3.4" << QList<int>{1, 2, 3, 0, 4} << "1.2.3.4";
        QTest::newRow("two numbers") << "1.2" << QList<int>{1, 2, 0, 0, 0} << "1.2.0";
        // Each stage has a negative status, alpha -300, beta -200, rc -100, and a release has 0,
        // so the numbers sort in order of maturity. The number after the tag lands in build.
        QTest::newRow("beta2") << "1.0.0-beta2" << QList<int>{1, 0, 0, -200, 2} << "1.0.0-beta2";
        // A tag without a number parses as build 0 and is printed with that 0, so the text does
        // not come back unchanged.
        QTest::newRow("bare beta") << "1.0.0-beta" << QList<int>{1, 0, 0, -200, 0} << "1.0.0-beta0";
        QTest::newRow("alpha") << "2.1.0-alpha7" << QList<int>{2, 1, 0, -300, 7} << "2.1.0-alpha7";
        QTest::newRow("rc") << "1.0.0-rc1" << QList<int>{1, 0, 0, -100, 1} << "1.0.0-rc1";
        // Only one build field exists: the 4 of rc4 takes the place of the 9.
        QTest::newRow("tag replaces a fourth number")
            << "1.2.3.9-rc4" << QList<int>{1, 2, 3, -100, 4} << "1.2.3-rc4";
        QTest::newRow("alpha wins over a later rc, its rest is no number")
            << "1.0.0-alpha1-rc2" << QList<int>{1, 0, 0, -300, 0} << "1.0.0-alpha0";
        QTest::newRow("no number") << "garbage" << QList<int>{0, 0, 0, 0, 0} << "0.0.0";
        QTest::newRow("empty") << "" << QList<int>{0, 0, 0, 0, 0} << "0.0.0";
    }

    void parseAndPrint()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, fields);
        QFETCH(QString, printed);
        const VersionNumber v = VersionNumber::FromString(text);
        QCOMPARE((QList<int>{v.major, v.minor, v.patch, v.status, v.build}), fields);
        QCOMPARE(v.ToString(), printed);
    }

    void unknownStatusPrints()
    {
        // The expected message has to be announced before ToString() runs; the test also fails if
        // it never appears.
        QTest::ignoreMessage(QtCriticalMsg, "Unknown patch status.");
        QCOMPARE(VersionNumber(1, 2, 3, VersionNumber::Unknown, 0).ToString(),
                 QStringLiteral("1.2.3-unknown"));
        QCOMPARE(VersionNumber(3, 4, 5).ToShortString(), QStringLiteral("3.4"));
    }

    // The stage is compared before the build.
    void ordering_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("higher");
        QTest::newRow("rc below release") << "1.0.0-rc1"
                                          << "1.0.0";
        QTest::newRow("release below fourth number") << "1.0.0"
                                                     << "1.0.0.1";
        // Adding status and build would give -100 + 100 = 0, the same as the release, so this row
        // fails for any ordering built on that sum.
        QTest::newRow("large rc still below release") << "1.0.0-rc100"
                                                      << "1.0.0";
        QTest::newRow("alpha below beta whatever the build") << "1.0.0-alpha150"
                                                             << "1.0.0-beta2";
        // Builds compare as numbers; as text, "10" would sort before "2".
        QTest::newRow("beta builds") << "1.0.0-beta2"
                                     << "1.0.0-beta10";
        QTest::newRow("minor decides") << "1.9.9"
                                       << "1.10.0";
        QTest::newRow("major decides") << "1.99.99"
                                       << "2.0.0-alpha1";
    }

    void ordering()
    {
        QFETCH(QString, lower);
        QFETCH(QString, higher);
        const VersionNumber a = VersionNumber::FromString(lower);
        const VersionNumber b = VersionNumber::FromString(higher);
        QVERIFY(a < b);
        // Checking the reverse too catches a comparison that answers true both ways.
        QVERIFY(!(b < a));
    }

    void equalVersionsAreNotLess()
    {
        const VersionNumber a = VersionNumber::FromString("1.0.0");
        // A version must not be less than its equal, which sorting and ordered containers rely on.
        QVERIFY(!(a < VersionNumber(1, 0, 0, VersionNumber::Release, 0)));
    }

    void debugStreamQuotes()
    {
        QString out;
        // The temporary QDebug ends with this statement, so the text is complete before the
        // comparison; trimmed() removes a separating space that may be left at the end.
        QDebug(&out) << "version" << VersionNumber::FromString("1.2.3-rc1");
        QCOMPARE(out.trimmed(), QStringLiteral("version \"1.2.3-rc1\""));
    }
};

QTEST_GUILESS_MAIN(TestTextsAndVersions)
#include "tst_textsandversions.moc"
