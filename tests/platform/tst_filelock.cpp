// The lock of a folder: taken on the folder itself, by whatever path reaches
// it, and refused for a link or anything but a folder, whose lock would guard
// something else than the path names. And the holder of a lock, looked up
// without taking it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include "platform/FileLock.h"
#include "tests/support/SystemText.h"

class TestFileLock : public QObject {
    Q_OBJECT

private slots:
    void folderLock_data()
    {
        QTest::addColumn<QString>("standing");  // what stands at the path
        QTest::addColumn<FileLock::Result>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("a folder") << "folder" << FileLock::Result::Locked << "";
        QTest::newRow("a link to a folder")
            << "link" << FileLock::Result::Failed << "a symbolic link";
        QTest::newRow("a plain file") << "file" << FileLock::Result::Failed << "not a folder";
        QTest::newRow("nothing") << "" << FileLock::Result::Failed
                                 << "open: " + TestSupport::SystemText(ENOENT);
    }

    void folderLock()
    {
        QFETCH(QString, standing);
        QFETCH(FileLock::Result, result);
        QFETCH(QString, error);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.path() + "/folder";
        QVERIFY(QDir().mkpath(folder));
        const QString path = root.path() + "/path";
        if (standing == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (standing == "link") {
            QVERIFY(QFile::link(folder, path));
        } else if (standing == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        FileLock lock;
        QCOMPARE(lock.TryLock(path, FileLock::Open::Folder), result);
        QCOMPARE(lock.ErrorString(), error);
        QCOMPARE(lock.IsLocked(), result == FileLock::Result::Locked);
        if (result != FileLock::Result::Locked) {
            return;
        }
        // Any other open of it, in this process too, and through a path of
        // its own.
        FileLock second;
        QCOMPARE(second.TryLock(path + "/.", FileLock::Open::Folder),
                 FileLock::Result::HeldElsewhere);
        lock.Unlock();
        QCOMPARE(second.TryLock(path + "/.", FileLock::Open::Folder), FileLock::Result::Locked);
    }

    void holderOfAPath_data()
    {
        QTest::addColumn<QString>("held");    // what this process locks
        QTest::addColumn<QString>("probed");  // the path looked at
        QTest::addColumn<bool>("found");
        QTest::newRow("a held file") << "file"
                                     << "file" << true;
        QTest::newRow("a held folder") << "folder"
                                       << "folder" << true;
        QTest::newRow("the same file by another path") << "file"
                                                       << "folder/../file" << true;
        QTest::newRow("a file nobody holds") << ""
                                             << "file" << false;
        // A lock is never taken through a link, so none is found through one.
        QTest::newRow("a link to a held file") << "file"
                                               << "link" << false;
        QTest::newRow("nothing there") << ""
                                       << "missing" << false;
    }

    // The holder of a path as the kernel's table names it, found without a
    // lock or an open of its own: the lock stays where it is, and a path
    // with nothing there is left so.
    void holderOfAPath()
    {
        QFETCH(QString, held);
        QFETCH(QString, probed);
        QFETCH(bool, found);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir().mkpath(root.path() + "/folder"));
        {
            QFile file(root.path() + "/file");
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(root.path() + "/file", root.path() + "/link"));
        FileLock lock;
        if (held == "file") {
            QCOMPARE(lock.TryLock(root.path() + "/file", FileLock::Open::ExistingFile),
                     FileLock::Result::Locked);
        } else if (held == "folder") {
            QCOMPARE(lock.TryLock(root.path() + "/folder", FileLock::Open::Folder),
                     FileLock::Result::Locked);
        }

        const FileLock::Holder holder = FileLock::FindHolderOf(root.path() + "/" + probed);
        QCOMPARE(holder.pid, found ? QCoreApplication::applicationPid() : 0);
        QCOMPARE(holder.otherUser, false);
        QVERIFY(!QFileInfo::exists(root.path() + "/missing"));
        QCOMPARE(lock.IsLocked(), !held.isEmpty());
        if (found) {
            FileLock second;
            QCOMPARE(second.TryLock(root.path() + "/" + held, held == "folder"
                                                                  ? FileLock::Open::Folder
                                                                  : FileLock::Open::ExistingFile),
                     FileLock::Result::HeldElsewhere);
        }
    }
};

Q_DECLARE_METATYPE(FileLock::Result)

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
