// The start-up sequence called in-process under the test's own application:
// the early exits end with 0 and leave the device's files as they were.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/DevicePaths.h"
#include "main/Startup.h"
#include "tests/support/Argv.h"

using TestSupport::Argv;

namespace {
// Closes whatever modal box a failing step shows, as a user would.
void CloseModalBoxesSoon()
{
    QTimer::singleShot(200, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
        CloseModalBoxesSoon();
    });
}
}  // namespace

class TestStartupSequence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        g_ovmName.clear();
        g_ovmHomeOverride.clear();
        QVERIFY(QDir(dir_->path()).mkpath("Dev"));
    }

    void cleanup() { qInstallMessageHandler(nullptr); }

    void malformedConfigEndsWithZero()
    {
        const QByteArray broken = "[Battery\ncharge.level=5\n";
        QFile file(dir_->path() + "/Dev/marlek-settings.cfg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
        file.close();
        Argv args({"-ovm", "Dev", "-path", dir_->path()});
        QCOMPARE(RunEmulator(*qApp, args.argc(), args.argv()), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), broken);
        file.close();
        QFile log(dir_->path() + "/Dev/Emulator.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(" [Critical] can not read config"));
    }

    void invalidOptionsEndWithZero_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("escaping name") << QStringList{"-ovm", "../Dev"};
        QTest::newRow("capitalised sub-command") << QStringList{"Stop", "Dev"};
    }

    void invalidOptionsEndWithZero()
    {
        QFETCH(QStringList, words);
        CloseModalBoxesSoon();
        Argv args(words);
        QCOMPARE(RunEmulator(*qApp, args.argc(), args.argv()), 0);
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                !QApplication::activeModalWidget());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestStartupSequence)
#include "tst_startupsequence.moc"
