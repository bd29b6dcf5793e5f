// The end of a log, bounded in lines and bytes: only whole lines unless one
// line is all there is, oldest first, a missing file giving nothing.
#include <QTemporaryDir>
#include <QTest>

#include "app/LogTail.h"
#include "tests/support/TestSupport.h"

// Each row of lastLines_data is one file content with its two limits and the list expected back.
// lastLines writes the content to a fresh folder and compares the whole list, so order and count
// are checked together.
class TestLogTail : public QObject {
    Q_OBJECT

private slots:
    void lastLines_data();
    void lastLines();
    void missingFileGivesNothing();
};

void TestLogTail::lastLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QStringList>("expected");

    QByteArray thirty;
    QStringList lastTwenty;
    for (int i = 1; i <= 30; ++i) {
        thirty += "line " + QByteArray::number(i) + '\n';
        if (i > 10) {
            lastTwenty << QStringLiteral("line %1").arg(i);
        }
    }
    QTest::newRow("a short log whole")
        << QByteArray("a\nb\nc\n") << 20 << 4096 << QStringList{"a", "b", "c"};
    // The thirty lines take 231 bytes, far below 4096, so the line count alone cuts here.
    QTest::newRow("the last lines by count") << thirty << 20 << 4096 << lastTwenty;
    // "first line\n" is 11 bytes, "second\n" 7, "third\n" 6.
    const QByteArray three("first line\nsecond\nthird\n");
    // The last 12 of the 24 bytes are "econd\nthird\n": the first piece lacks its start, so only
    // "third" is whole.
    QTest::newRow("a line the bound cuts is left out") << three << 20 << 12 << QStringList{"third"};
    // One byte more begins exactly at "second".
    QTest::newRow("a bound at a line's start keeps it")
        << three << 20 << 13 << QStringList{"second", "third"};
    // The line end counts towards the bound: the last 4 bytes are "789\n", which leaves three
    // characters.
    QTest::newRow("one long line keeps its end")
        << QByteArray("0123456789\n") << 20 << 4 << QStringList{"789"};
    QTest::newRow("no line end at all")
        << QByteArray("0123456789") << 20 << 4 << QStringList{"6789"};
    // Blank lines are dropped and do not come back as empty strings; the carriage return goes with
    // its line end.
    QTest::newRow("empty lines and CRLF")
        << QByteArray("a\r\n\n\nb\r\n") << 20 << 4096 << QStringList{"a", "b"};
    QTest::newRow("last line without its end")
        << QByteArray("a\nb") << 20 << 4096 << QStringList{"a", "b"};
}

void TestLogTail::lastLines()
{
    QFETCH(QByteArray, content);
    QFETCH(int, maxLines);
    QFETCH(int, maxBytes);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("qemu.log");
    QVERIFY(TestSupport::WriteFile(path, content));
    QCOMPARE(ReadLogTail(path, maxLines, maxBytes), expected);
}

void TestLogTail::missingFileGivesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(ReadLogTail(dir.filePath("none.log"), 20, 4096), QStringList());
}

QTEST_GUILESS_MAIN(TestLogTail)
#include "tst_logtail.moc"
