// The teardown owner: stops run newest first, each once, with its name in the
// log before it; a second registration keeps the first place, a stop that a
// stop registers still runs, and an object that went before is not called.
#include <QTest>

#include <algorithm>

#include "app/StopOrder.h"
#include "tests/support/LogCapture.h"

using TestSupport::LogCapture;

namespace {
// One owner per letter: the stop named "a" belongs to kOwners[0], and so on.
const char kOwners[26] = {};

const void* OwnerOf(QChar letter)
{
    return &kOwners[letter.toLatin1() - 'a'];
}

QStringList Letters(const QString& letters)
{
    QStringList list;
    for (const QChar& letter : letters) {
        list << QString(letter);
    }
    return list;
}

QStringList Logged(const LogCapture& log)
{
    QStringList lines;
    for (const auto& line : log.Lines()) {
        lines << line.second;
    }
    return lines;
}
}  // namespace

class TestStopOrder : public QObject {
    Q_OBJECT

private slots:
    void stopsNewestFirstOnce_data()
    {
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("forgotten");
        QTest::addColumn<QString>("stopped");
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("one") << "a"
                             << ""
                             << "a";
        QTest::newRow("reverse of registration") << "abcd"
                                                 << ""
                                                 << "dcba";
        QTest::newRow("second registration keeps the first place") << "abcab"
                                                                   << ""
                                                                   << "cba";
        QTest::newRow("an owner that went is not called") << "abcd"
                                                          << "b"
                                                          << "dca";
        QTest::newRow("every owner went") << "ab"
                                          << "ba"
                                          << "";
    }
    void stopsNewestFirstOnce()
    {
        QFETCH(QString, registered);
        QFETCH(QString, forgotten);
        QFETCH(QString, stopped);
        StopOrder order;
        QStringList ran;
        for (const QString& name : Letters(registered)) {
            order.Register(OwnerOf(name.at(0)), name, [&ran, name] { ran << name; });
        }
        for (const QChar& letter : forgotten) {
            order.Unregister(OwnerOf(letter));
        }
        QStringList reversed = Letters(stopped);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(order.Names(), reversed);

        LogCapture log;
        order.StopAll();
        QCOMPARE(ran, Letters(stopped));
        QStringList expectedLog;
        for (const QString& name : Letters(stopped)) {
            expectedLog << "stopping " + name;
        }
        QCOMPARE(Logged(log), expectedLog);
        QVERIFY(order.Names().isEmpty());

        // Nothing stays registered: a second round runs nothing.
        order.StopAll();
        QCOMPARE(ran, Letters(stopped));
    }

    // One owner may register several stops; a stop may start something that
    // registers its own stop, which then runs before the older ones.
    void stopsRegisteredWhileStopping()
    {
        StopOrder order;
        QStringList ran;
        const void* owner = OwnerOf('a');
        order.Register(owner, "engine", [&] { ran << "engine"; });
        order.Register(OwnerOf('b'), "modules", [&] {
            ran << "modules";
            order.Register(owner, "late", [&] { ran << "late"; });
        });
        order.Register(owner, "watchers", [&] { ran << "watchers"; });
        order.StopAll();
        QCOMPARE(ran, QStringList({"watchers", "modules", "late", "engine"}));

        // A stop that unregisters an older owner spares it.
        ran.clear();
        order.Register(owner, "engine", [&] { ran << "engine"; });
        order.Register(OwnerOf('b'), "modules", [&] {
            ran << "modules";
            order.Unregister(owner);
        });
        order.StopAll();
        QCOMPARE(ran, QStringList({"modules"}));
    }
};

QTEST_GUILESS_MAIN(TestStopOrder)
#include "tst_stoporder.moc"
