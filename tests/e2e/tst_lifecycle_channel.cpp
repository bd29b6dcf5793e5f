// A hostile peer on the device's local channel (cut frames, a huge length,
// garbage, a crowd of idle connections) neither ends nor blocks the running
// instance: "stop" from a second process still stops it.
#include <QDataStream>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

#include "app/SingleInstance.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
QByteArray Header(quint32 n, quint32 l)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << n << l;
    return bytes;
}
}  // namespace

class TestLifecycleChannel : public QObject {
    Q_OBJECT

private slots:
    void hostilePeerThenStop()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
        const qint64 enginePid = device.EnginePid();
        // The channel lives in the device environment's XDG_RUNTIME_DIR.
        const QString channel = device.Environment().value("XDG_RUNTIME_DIR") + "/" +
                                SingleInstance::GetServerName(device.Name());
        QVERIFY(WaitFor([&] { return QFileInfo::exists(channel); }, TestSupport::kComesWithinMs));

        std::vector<std::unique_ptr<QLocalSocket>> peers;
        const auto open = [&](const QByteArray& bytes) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(channel);
            if (!socket->waitForConnected(5000)) {
                return false;
            }
            if (!bytes.isEmpty()) {
                socket->write(bytes);
                socket->flush();
            }
            peers.push_back(std::move(socket));
            return true;
        };
        // A frame cut short that is never completed, and one whose peer leaves.
        QVERIFY(open(Header(100, 96) + "{\"async\":"));
        QVERIFY(open(Header(100, 96) + "{\"as"));
        peers.back()->abort();
        // Lengths far beyond any request, and lengths that disagree.
        QVERIFY(open(Header(0xFFFFFFF0u, 0xFFFFFFECu)));
        QVERIFY(open(Header(12, 100) + "xxxxxxxx"));
        // Bytes that are no frame at all, and a frame that holds no JSON.
        QByteArray garbage(4096, '\0');
        for (char& c : garbage) {
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        QVERIFY(open(garbage));
        const QByteArray notJson = "not json at all";
        QVERIFY(open(Header(4 + notJson.size(), notJson.size()) + notJson));
        // A crowd of connections that say nothing.
        for (int i = 0; i < 200; ++i) {
            QVERIFY(open(QByteArray()));
        }
        QTest::qWait(500);  // room for the crowd to harm the front end, which it must not
        QVERIFY(emulator.IsRunning());

        // The stalled connections are still open while the real request comes.
        const RunResult stop = RunEmulator({"stop", device.Name()}, device.Environment());
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 0);
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
    }
};

QTEST_GUILESS_MAIN(TestLifecycleChannel)
#include "tst_lifecycle_channel.moc"
