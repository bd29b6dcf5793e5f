// The start-up sequence called in-process under the test's own application:
// the early exits end with 0 and leave the device's files as they were, and
// invalid options end at the start-up checks with their error box.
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
        const int portBefore = GetGrpcPort();
        Argv args(words);
        int result = -1;
        QList<QStringList> boxes;
        bool diskWatched = true;
        QStringList windows;
        {
            StartupWatch watch;
            result = RunEmulator(*qApp, args.argc(), args.argv());
            boxes = watch.Boxes();
            diskWatched = watch.DiskWatched();
            windows = watch.Windows();
        }
        QCOMPARE(result, 0);
        // The start-up checks said why, in the language just installed.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first(),
                 QStringList{QCoreApplication::translate("ErrorHandler", "command_err_info")});
        QVERIFY(!boxes.first().first().isEmpty());
        // Nothing after the checks ran: no disk watch, no port, no window.
        QVERIFY(!diskWatched);
        QCOMPARE(GetGrpcPort(), portBefore);
        QCOMPARE(windows, QStringList());
        QVERIFY(!QApplication::activeModalWidget());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestStartupSequence)
#include "tst_startupsequence.moc"
