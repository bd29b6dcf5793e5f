// The lock of a folder: taken on the folder itself, by whatever path reaches
// it, and refused for a link or anything but a folder, whose lock would guard
// something else than the path names.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/FileLock.h"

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
                                 << "open: No such file or directory";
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
};

Q_DECLARE_METATYPE(FileLock::Result)

QTEST_GUILESS_MAIN(TestFileLock)
#include "tst_filelock.moc"
