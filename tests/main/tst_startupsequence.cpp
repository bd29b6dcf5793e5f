// The start-up sequence called in-process under the test's own application:
// the early exits leave the device's files as they were, a configuration that
// cannot be read and a device that another front end holds end with 2, and
// invalid options end at the start-up checks with their error box and 1.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include "app/DevicePaths.h"
#include "main/Startup.h"
#include "engine/CheckRuntimeEnv.h"
#include "engine/PortReservation.h"
#include "platform/FileLock.h"
#include "uikit/MsgBox.h"
#include "tests/support/Argv.h"

using TestSupport::Argv;

namespace {
// While it lives, watches the start-up as it runs: notes the message rows of
// every modal box as it opens (the class name of any other modal widget) and
// closes it as a user would, notes whether the disk watch ever ran, and notes
// any window shown, ending the event loop such a start-up would enter.
class StartupWatch {
public:
    StartupWatch()
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(10);
    }
    // The rows of each box, in the order they opened.
    QList<QStringList> Boxes() const { return boxes_; }
    bool DiskWatched() const { return diskWatched_; }
    QStringList Windows() const { return windows_; }

private:
    void Look()
    {
        diskWatched_ = diskWatched_ || CheckRuntimeEnv::GetInstance()->IsWatching();
        if (QWidget* modal = QApplication::activeModalWidget()) {
            QStringList rows;
            if (qobject_cast<MsgBox*>(modal)) {
                for (QLabel* row :
                     modal->findChildren<QLabel*>(QStringLiteral("LabelWarningMsg"))) {
                    rows << row->text();
                }
            } else {
                rows << QString::fromLatin1(modal->metaObject()->className());
            }
            boxes_ << rows;
            modal->close();
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const QString name = QString::fromLatin1(widget->metaObject()->className());
            if (widget->isVisible() && !qobject_cast<MsgBox*>(widget) && !windows_.contains(name)) {
                windows_ << name;
            }
        }
        if (!windows_.isEmpty()) {
            QCoreApplication::quit();
        }
    }

    QTimer poll_;
    QList<QStringList> boxes_;
    bool diskWatched_ = false;
    QStringList windows_;
};

// What a start-up with these words returned and showed, as StartupWatch saw it.
struct WatchedRun {
    int result = -1;
    QList<QStringList> boxes;
    bool diskWatched = true;
    QStringList windows;
};

WatchedRun RunWatched(const QStringList& words)
{
    Argv args(words);
    WatchedRun run;
    StartupWatch watch;
    run.result = RunEmulator(*qApp, args.argc(), args.argv());
    run.boxes = watch.Boxes();
    run.diskWatched = watch.DiskWatched();
    run.windows = watch.Windows();
    return run;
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

    void malformedConfigEndsWithTwo_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("settings") << "marlek-settings.cfg";
        QTest::newRow("device configuration") << "config.ini";
    }

    void malformedConfigEndsWithTwo()
    {
        QFETCH(QString, file);
        const QByteArray broken = "[Battery\ncharge.level=5\n";
        QFile config(dir_->path() + "/Dev/" + file);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(broken);
        config.close();
        Argv args({"-ovm", "Dev", "-path", dir_->path()});
        QCOMPARE(RunEmulator(*qApp, args.argc(), args.argv()), 2);
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll(), broken);
        config.close();
        QFile log(dir_->path() + "/Dev/Emulator.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(" [Critical] can not read config " +
                                       config.fileName().toUtf8()));
    }

    // A device that another front end holds: the start ends with 2 at once,
    // after one box naming the device, and touches nothing of it, not even to
    // seed a missing settings file.
    void runningDeviceEndsWithTwo_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("settings") << QByteArray("[General]\nlanguage.name=cn\ntheme.name=dark\n");
        QTest::newRow("no settings") << QByteArray();
    }

    void runningDeviceEndsWithTwo()
    {
        QFETCH(QByteArray, settings);
        const QString device = dir_->path() + "/Dev";
        const QString settingsPath = device + "/marlek-settings.cfg";
        if (!settings.isEmpty()) {
            QFile file(settingsPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        FileLock running;
        QCOMPARE(running.TryLock(device + "/emulator.lock", FileLock::Open::OwnLockFile),
                 FileLock::Result::Locked);
        const QStringList before = QDir(device).entryList(QDir::Files);
        const int portBefore = GetGrpcPort();

        const WatchedRun run = RunWatched({"-ovm", "Dev", "-path", dir_->path()});
        QCOMPARE(run.result, 2);
        QCOMPARE(run.boxes.size(), 1);
        QCOMPARE(run.boxes.first().size(), 1);
        QVERIFY2(run.boxes.first().first().contains("Dev"), qPrintable(run.boxes.first().first()));
        QCOMPARE(run.windows, QStringList());
        QVERIFY(!run.diskWatched);
        QCOMPARE(GetGrpcPort(), portBefore);
        // Only its own log line went into the device's log.
        QStringList after = QDir(device).entryList(QDir::Files);
        after.removeAll("Emulator.log");
        QCOMPARE(after, before);
        if (!settings.isEmpty()) {
            QFile file(settingsPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), settings);
        }
        QFile log(device + "/Emulator.log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains(" [Critical] The device Dev is already running"));
    }

    void invalidOptionsEndWithOne_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("escaping name") << QStringList{"-ovm", "../Dev"};
        QTest::newRow("capitalised sub-command") << QStringList{"Stop", "Dev"};
    }

    void invalidOptionsEndWithOne()
    {
        QFETCH(QStringList, words);
        const int portBefore = GetGrpcPort();
        const WatchedRun run = RunWatched(words);
        // A failure, never a success: a command line that cannot be read.
        QCOMPARE(run.result, 1);
        // The start-up checks said why, in the language just installed.
        QCOMPARE(run.boxes.size(), 1);
        QCOMPARE(run.boxes.first(),
                 QStringList{QCoreApplication::translate("ErrorHandler", "command_err_info")});
        QVERIFY(!run.boxes.first().first().isEmpty());
        // Nothing after the checks ran: no disk watch, no port, no window.
        QVERIFY(!run.diskWatched);
        QCOMPARE(GetGrpcPort(), portBefore);
        QCOMPARE(run.windows, QStringList());
        QVERIFY(!QApplication::activeModalWidget());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestStartupSequence)
#include "tst_startupsequence.moc"
