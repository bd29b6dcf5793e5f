// The device log: line format, where lines go, rotation at the size limit,
// many threads logging across a rotation without losing or splitting a line,
// and a disk that fills up and frees again without leaving a torn line.
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/DevicePaths.h"
#include "app/LogUtil.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestSupport.h"

namespace {
const QRegularExpression kLine(
    "^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} "
    "\\[(Debug|Info|Warning|Critical|Fatal|Trace)\\] ");

// Set in a child process of this test: the device home it logs into.
constexpr char kFirstLinesHomeEnv[] = "EMU_TEST_FIRST_LINES_HOME";
constexpr int kFirstLineThreads = 32;
constexpr int kFirstLinesPerThread = 5;

// The child: its threads log the very first lines of the process at the same
// moment, the way a start-up's workers may.
int LogFirstLinesTogether(const QString& home)
{
    // Not SetOvmHome: the line it logs would be the process's first.
    g_ovmHomeOverride = home;
    g_ovmName = "Dev";
    InstallMessageHandler();
    std::atomic_int ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kFirstLineThreads; ++t) {
        threads.emplace_back([t, &ready] {
            ++ready;
            while (ready.load() < kFirstLineThreads) {}
            for (int i = 0; i < kFirstLinesPerThread; ++i) {
                qInfo("t%d n%d", t, i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    return 0;
}

void Fill(const QString& path, qint64 bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(f.resize(bytes));
}
}  // namespace

class TestLogUtil : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        g_ovmHomeOverride.clear();
        SetOvmHome(dir_->path());
        g_ovmName = "Dev";
        QVERIFY(QDir(dir_->path()).mkpath("Dev"));
        log_ = dir_->path() + "/Dev/Emulator.log";
    }

    void cleanup() { qInstallMessageHandler(nullptr); }

    void levelTags_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tag");
        QTest::newRow("debug") << int(QtDebugMsg) << " [Debug] ";
        QTest::newRow("warning") << int(QtWarningMsg) << " [Warning] ";
        QTest::newRow("critical") << int(QtCriticalMsg) << " [Critical] ";
        QTest::newRow("fatal") << int(QtFatalMsg) << " [Fatal] ";
        QTest::newRow("info") << int(QtInfoMsg) << " [Info] ";
        QTest::newRow("other") << 17 << " [Trace] ";
    }

    void levelTags()
    {
        QFETCH(int, type);
        QFETCH(QString, tag);
        const QString line = LogUtil::FormatLine(static_cast<QtMsgType>(type), "hello");
        QVERIFY2(kLine.match(line).hasMatch(), qPrintable(line));
        QCOMPARE(line.mid(23), tag + "hello");
    }

    void handlerWritesTheDeviceLog()
    {
        InstallMessageHandler();
        qInfo() << "first" << QStringLiteral("quoted");
        qWarning("second");
        qInstallMessageHandler(nullptr);
        const QByteArray text = ReadAll(log_);
        const QList<QByteArray> lines = text.split('\n');
        QCOMPARE(lines.size(), 3);  // two lines and the final line feed
        QVERIFY(lines[0].endsWith(" [Info] first \"quoted\""));
        QVERIFY(lines[1].endsWith(" [Warning] second"));
        QVERIFY(!text.contains('\r'));
    }

    void linesBeforeTheNameGoToTheHome()
    {
        g_ovmName.clear();
        LogUtil::WriteLog("early", 0);
        QVERIFY(ReadAll(dir_->path() + "/Emulator.log").contains("early"));
        QVERIFY(!QFile::exists(log_));
    }

    void missingFolderDropsTheLine()
    {
        g_ovmName = "NoSuchDevice";
        LogUtil::WriteLog("lost", 0);
        QVERIFY(!QFileInfo::exists(dir_->path() + "/NoSuchDevice"));
    }

    // Resolving the log path logs when the home cannot be created; that nested
    // line must neither recurse nor deadlock.
    void nestedLineIsDropped()
    {
        g_ovmHomeOverride.clear();
        qputenv("OrvaneOS_OVM_HOME", "/proc/no/such/home");
        InstallMessageHandler();
        qInfo() << "resolving a path that logs";
        qInstallMessageHandler(nullptr);
        qunsetenv("OrvaneOS_OVM_HOME");
    }

    void rotation_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("at the limit") << LogUtil::kMaxLogBytes << false;
        QTest::newRow("one byte over") << LogUtil::kMaxLogBytes + 1 << true;
    }

    void rotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        Fill(log_ + ".0", 5);  // an older backup is replaced
        Fill(log_, size);
        LogUtil::RotateLog();
        QCOMPARE(QFileInfo::exists(log_), !rotated);
        QCOMPARE(QFileInfo(log_ + ".0").size(), rotated ? size : 5);
        LogUtil::WriteLog("next", 0);
        QVERIFY(QFileInfo(log_).size() < 100 || !rotated);
    }

    void systemLogIsNeverRotated()
    {
        const QString system = dir_->path() + "/Dev/system.log";
        Fill(system, LogUtil::kMaxLogBytes + 10);
        LogUtil::WriteSystemLog("guest line");
        LogUtil::RotateLog();
        QVERIFY(QFileInfo(system).size() > LogUtil::kMaxLogBytes + 10);
        QVERIFY(!QFileInfo::exists(system + ".0"));

        QVERIFY(LogUtil::ReplaceSystemLog({"a", "b"}));
        QCOMPARE(ReadAll(system), QByteArray("a\nb\n"));
    }

    // Four threads log while the worker rotates: every line ends up whole, in the
    // backup or in the new log, exactly once.
    void threadsAcrossARotation()
    {
        Fill(log_, LogUtil::kMaxLogBytes - 2000);
        {
            QFile f(log_);
            QVERIFY(f.open(QIODevice::Append));
            f.write("\n");  // the filler is one line of its own
        }
        InstallMessageHandler();
        LogUtil rotator;
        rotator.InitLogRotateThread();

        constexpr int kThreads = 4;
        constexpr int kLines = 1500;
        const QString padding(60, QLatin1Char('x'));
        QList<QFuture<void>> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers << QtConcurrent::run([t, &padding] {
                for (int i = 0; i < kLines; ++i) {
                    qInfo("t%d n%d %s end", t, i, qPrintable(padding));
                    if (i % 100 == 0) {
                        QThread::msleep(20);
                    }
                }
            });
        }
        for (auto& w : writers) {
            w.waitForFinished();
        }
        // Wait for the one rotation the writers pushed the log into.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log_ + ".0"), 10000);
        rotator.Stop();
        qInstallMessageHandler(nullptr);

        QSet<QString> seen;
        const QRegularExpression payload("^t(\\d) n(\\d+) x{60} end$");
        for (const QString& file : {log_ + ".0", log_}) {
            for (const QByteArray& raw : ReadAll(file).split('\n')) {
                if (raw.isEmpty() || raw.startsWith('\0')) {
                    continue;  // the filler
                }
                const QString clean = QString::fromLocal8Bit(raw);
                QVERIFY2(kLine.match(clean).hasMatch(), qPrintable(clean.left(80)));
                const QString message = clean.mid(23).section(' ', 2);
                QVERIFY2(payload.match(message).hasMatch(), qPrintable(message));
                QVERIFY2(!seen.contains(message), qPrintable(message));
                seen.insert(message);
            }
        }
        QCOMPARE(seen.size(), kThreads * kLines);
    }

    // Fresh processes whose threads log their first lines together: every
    // line has its time stamp and no process aborts. The first use of a
    // lazily built formatter is what races, so each run is a new process.
    // That race lies inside the library that formats, where no test can
    // order the threads: it is lost only when a process's threads really run
    // at once, about one process of fifteen on an idle machine and far fewer
    // on a loaded one. Ninety runs, a few side by side as thirty at a time
    // took before, with a log each, so a lost race names its run.
    void firstLinesFromManyThreads()
    {
        constexpr int kRuns = 90;
        constexpr int kSideBySide = 3;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (int first = 0; first < kRuns; first += kSideBySide) {
            std::vector<std::unique_ptr<QProcess>> children;
            for (int run = first; run < first + kSideBySide; ++run) {
                // A device home each, so that every run's lines are its own.
                const QString home = dir_->path() + QStringLiteral("/run%1").arg(run);
                QVERIFY(QDir(home).mkpath("Dev"));
                QProcessEnvironment env = system;
                env.insert(kFirstLinesHomeEnv, home);
                auto child = std::make_unique<QProcess>();
                child->setProcessEnvironment(env);
                child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child->start(QCoreApplication::applicationFilePath(), QStringList());
                children.push_back(std::move(child));
            }
            for (int k = 0; k < kSideBySide; ++k) {
                QProcess& child = *children[k];
                QVERIFY(child.waitForFinished(TestSupport::kComesWithinMs));
                QCOMPARE(child.exitStatus(), QProcess::NormalExit);
                QCOMPARE(child.exitCode(), 0);
                const QString log =
                    dir_->path() + QStringLiteral("/run%1/Dev/Emulator.log").arg(first + k);
                int lines = 0;
                for (const QByteArray& raw : ReadAll(log).split('\n')) {
                    if (raw.isEmpty()) {
                        continue;
                    }
                    const QString line = QString::fromLocal8Bit(raw);
                    QVERIFY2(kLine.match(line).hasMatch(), qPrintable(line));
                    ++lines;
                }
                QCOMPARE(lines, kFirstLineThreads * kFirstLinesPerThread);
            }
        }
    }

    // The disk fills while lines are written, then space comes back: a line
    // that did not fit is gone whole, the lines before it stay, and the next
    // line starts on a line of its own.
    void fullDiskLeavesNoTornLine_data()
    {
        QTest::addColumn<int>("wholeLinesThatFit");
        QTest::addColumn<int>("roomForPartOfALine");
        QTest::newRow("room for part of a line") << 0 << 40;
        QTest::newRow("one line and part of the next") << 1 << 40;
        QTest::newRow("one line exactly") << 1 << 0;
    }

    void fullDiskLeavesNoTornLine()
    {
        QFETCH(int, wholeLinesThatFit);
        QFETCH(int, roomForPartOfALine);
        const QString padding(60, QLatin1Char('x'));
        const auto message = [&](const char* phase, int i) {
            return QStringLiteral("%1 %2 %3 end").arg(QLatin1String(phase)).arg(i).arg(padding);
        };
        const qint64 lineBytes = LogUtil::FormatLine(QtInfoMsg, message("full", 0)).size() + 1;

        InstallMessageHandler();
        qInfo().noquote() << message("before", 0);
        const qint64 before = QFileInfo(log_).size();
        {
            TestSupport::FileSizeLimit full(before + wholeLinesThatFit * lineBytes +
                                            roomForPartOfALine);
            QVERIFY(full.IsActive());
            for (int i = 0; i < 4; ++i) {
                qInfo().noquote() << message("full", i);
            }
        }
        for (int i = 0; i < 2; ++i) {
            qInfo().noquote() << message("after", i);
        }
        qInstallMessageHandler(nullptr);

        QStringList expected{message("before", 0)};
        for (int i = 0; i < wholeLinesThatFit; ++i) {
            expected << message("full", i);
        }
        expected << message("after", 0) << message("after", 1);
        const QByteArray text = ReadAll(log_);
        QVERIFY(text.endsWith('\n'));
        QStringList messages;
        for (const QByteArray& raw : text.split('\n')) {
            if (raw.isEmpty()) {
                continue;
            }
            const QString line = QString::fromLocal8Bit(raw);
            QVERIFY2(kLine.match(line).hasMatch(), qPrintable(line));
            messages << line.mid(23).section(' ', 2);
        }
        QCOMPARE(messages, expected);
    }

private:
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString log_;
};

int main(int argc, char** argv)
{
    const QByteArray firstLinesHome = qgetenv(kFirstLinesHomeEnv);
    if (!firstLinesHome.isEmpty()) {
        return LogFirstLinesTogether(QString::fromLocal8Bit(firstLinesHome));
    }
    QCoreApplication app(argc, argv);
    TestLogUtil test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logutil.moc"
