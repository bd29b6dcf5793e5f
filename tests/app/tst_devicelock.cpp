// The device's claim: "emulator.lock" in the device folder and the lock of
// the device folder itself, which guards the device where the file cannot be
// had. A start that finds the file held leaves the folder alone, so that two
// starts moments apart never both refuse themselves; a hold of another user
// is told apart from this user's.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

#include "app/DeviceLock.h"
#include "platform/FileLock.h"
#include "tests/support/NobodysFolder.h"
#include "tests/support/OtherUser.h"

using TestSupport::AsNobody;
using TestSupport::NobodysLock;

namespace {
constexpr QFileDevice::Permissions kOpenFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
}  // namespace

class TestDeviceLock : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nobody reaches the devices: some tests take them as nobody.
        root_ = TestSupport::FolderNobodyCanReach();
        QVERIFY(root_ && root_->isValid());
    }

    void init()
    {
        // The claims of a test stay with the process: each test its own device.
        QString own = root_->path() + "/" + QTest::currentTestFunction();
        if (QTest::currentDataTag()) {
            own += "/" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        }
        device_ = own + "/device";
        QVERIFY(QDir().mkpath(device_));
        for (QString folder = device_; folder != root_->path(); folder = QFileInfo(folder).path()) {
            QVERIFY(QFile::setPermissions(folder, kOpenFolder));
        }
    }

    // Another start holds the file: refused, and the folder is not looked at
    // (a start ahead of this one takes it next). Held by another user, the
    // folder would make the refusal that user's.
    void heldFileLeavesTheFolderAlone()
    {
        FileLock other;
        QCOMPARE(other.TryLock(DeviceLock::LockFilePath(device_), FileLock::Open::OwnLockFile),
                 FileLock::Result::Locked);
        {
            const NobodysLock folder(device_);
            if (!folder.IsHeld()) {
                QSKIP("only root can hold a lock as another user");
            }
            const DeviceLock::Claim claim = DeviceLock::Take(device_);
            QCOMPARE(claim.result, DeviceLock::Result::Running);
            QCOMPARE(claim.heldPath, DeviceLock::LockFilePath(device_));
            QCOMPARE(claim.holder.pid, qint64(::getpid()));
        }

        other.Unlock();
        QCOMPARE(DeviceLock::Take(device_).result, DeviceLock::Result::Taken);
        FileLock folder;
        QCOMPARE(folder.TryLock(device_, FileLock::Open::Folder), FileLock::Result::HeldElsewhere);
    }

    // The folder alone held elsewhere (the file could not be locked there):
    // refused as well, and the file is given up again.
    void heldFolderRefuses()
    {
        FileLock other;
        QCOMPARE(other.TryLock(device_, FileLock::Open::Folder), FileLock::Result::Locked);
        const DeviceLock::Claim claim = DeviceLock::Take(device_);
        QCOMPARE(claim.result, DeviceLock::Result::Running);
        QCOMPARE(claim.heldPath, QFileInfo(device_).canonicalFilePath());
        FileLock file;
        QCOMPARE(file.TryLock(DeviceLock::LockFilePath(device_), FileLock::Open::OwnLockFile),
                 FileLock::Result::Locked);
    }

    void folderGuardsWithoutTheFile_data()
    {
        QTest::addColumn<QString>("lockFile");  // what stands at emulator.lock
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link") << "link";
        QTest::newRow("another user's unreadable file") << "unreadable";
    }

    // Whatever stands at emulator.lock, the start holds the device's folder,
    // which every other start meets.
    void folderGuardsWithoutTheFile()
    {
        QFETCH(QString, lockFile);
        const QString lockPath = DeviceLock::LockFilePath(device_);
        const QString link = QFileInfo(device_).path() + "/link";
        QVERIFY(QFile::link(device_, link));
        std::unique_ptr<AsNobody> nobody;
        if (lockFile == "folder") {
            QVERIFY(QDir().mkpath(lockPath));
        } else if (lockFile == "link") {
            QVERIFY(QFile::link(device_ + "/../elsewhere.lock", lockPath));
        } else {
            // Root's, as a start under sudo leaves it, and this start nobody's.
            QFile file(lockPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            nobody = std::make_unique<AsNobody>();
            if (!nobody->IsActive()) {
                QSKIP("only root can act as another user");
            }
            QVERIFY(!QFile(lockPath).open(QIODevice::ReadOnly));
        }
        QCOMPARE(DeviceLock::Take(device_).result, DeviceLock::Result::Taken);
        FileLock second;
        QCOMPARE(second.TryLock(device_, FileLock::Open::Folder), FileLock::Result::HeldElsewhere);
        // Through a link to the folder, too.
        QCOMPARE(DeviceLock::Take(link).result, DeviceLock::Result::Taken);
        QCOMPARE(second.TryLock(device_, FileLock::Open::Folder), FileLock::Result::HeldElsewhere);
    }

    void otherUsersHoldIsTold_data()
    {
        QTest::addColumn<bool>("onFolder");  // else on emulator.lock
        QTest::newRow("emulator.lock") << false;
        QTest::newRow("the folder") << true;
    }

    // A process of another user holds the device: its uid, name and pid, and
    // the file it holds; the file is given up again.
    void otherUsersHoldIsTold()
    {
        QFETCH(bool, onFolder);
        const QString lockPath = DeviceLock::LockFilePath(device_);
        // Left by nobody's start.
        QVERIFY(QFile(lockPath).open(QIODevice::WriteOnly));
        if (!AsNobody::GiveToNobody(lockPath)) {
            QSKIP("only root can hand a file to another user");
        }
        const QString held = onFolder ? QFileInfo(device_).canonicalFilePath() : lockPath;
        const NobodysLock nobody(held);
        if (!nobody.IsHeld()) {
            QSKIP("only root can hold a lock as another user");
        }
        const DeviceLock::Claim claim = DeviceLock::Take(device_);
        QCOMPARE(claim.result, DeviceLock::Result::OtherUser);
        QCOMPARE(claim.heldPath, held);
        QCOMPARE(claim.holder.pid, nobody.Pid());
        QVERIFY(claim.holder.uidKnown);
        QCOMPARE(claim.holder.uid, uint(nobody.Uid()));
        QCOMPARE(claim.holder.userName, QString("nobody"));
        if (onFolder) {
            FileLock file;
            QCOMPARE(file.TryLock(lockPath, FileLock::Open::ReadableFile),
                     FileLock::Result::Locked);
        }
    }

private:
    std::unique_ptr<QTemporaryDir> root_;
    QString device_;
};

QTEST_GUILESS_MAIN(TestDeviceLock)
#include "tst_devicelock.moc"
