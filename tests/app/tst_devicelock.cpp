// The device's claim: "emulator.lock" in the device folder and the guard in
// this user's own folder. A start that finds the device held leaves the guard
// alone, so that two starts moments apart never both refuse themselves.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "app/DeviceLock.h"
#include "platform/FileLock.h"

class TestDeviceLock : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(root_.isValid());
        // The claims of a test stay with the process: each test its own device.
        const QString own = root_.path() + "/" + QTest::currentTestFunction();
        device_ = own + "/device";
        guards_ = own + "/guards";
        QVERIFY(QDir().mkpath(device_));
        QVERIFY(QDir().mkpath(guards_));
    }

    // Another start holds the file: refused, and its guard is not touched
    // (a start ahead of this one takes it next).
    void heldDeviceLeavesTheGuardAlone()
    {
        FileLock other;
        QCOMPARE(other.TryLock(DeviceLock::LockFilePath(device_), FileLock::Open::OwnLockFile),
                 FileLock::Result::Locked);
        QString error;
        QCOMPARE(DeviceLock::Take(device_, guards_, &error), DeviceLock::Result::Running);
        QVERIFY(!QFileInfo::exists(DeviceLock::GuardFilePath(device_, guards_)));

        other.Unlock();
        QCOMPARE(DeviceLock::Take(device_, guards_, &error), DeviceLock::Result::Taken);
        FileLock guard;
        QCOMPARE(
            guard.TryLock(DeviceLock::GuardFilePath(device_, guards_), FileLock::Open::OwnLockFile),
            FileLock::Result::HeldElsewhere);
    }

    // The guard alone held elsewhere (the file could not be locked there):
    // refused as well, and the file is given up again.
    void heldGuardRefuses()
    {
        FileLock other;
        QCOMPARE(
            other.TryLock(DeviceLock::GuardFilePath(device_, guards_), FileLock::Open::OwnLockFile),
            FileLock::Result::Locked);
        QString error;
        QCOMPARE(DeviceLock::Take(device_, guards_, &error), DeviceLock::Result::Running);
        FileLock file;
        QCOMPARE(file.TryLock(DeviceLock::LockFilePath(device_), FileLock::Open::OwnLockFile),
                 FileLock::Result::Locked);
    }

private:
    QTemporaryDir root_;
    QString device_;
    QString guards_;
};

QTEST_GUILESS_MAIN(TestDeviceLock)
#include "tst_devicelock.moc"
