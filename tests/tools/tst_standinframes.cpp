// The stand-in engine's frame feed, served in process: a booted engine left
// alone renders no new frame, each change of what the display shows renders
// one, and a frame buffer that lost the picture gets it again without a new
// render.
#include <QBuffer>
#include <QDataStream>
#include <QScopeGuard>
#include <QTest>

#include <cstring>
#include <functional>

#include "platform/FrameMapping.h"
#include "platform/SharedSegment.h"
#include "tests/support/InProcessEngine.h"
#include "tools/standin/GuestState.h"

using TestSupport::InProcessEngine;

namespace {
// Rounds of the feed to watch for a render that must not come.
constexpr int kQuietRounds = 4;
constexpr int kWaitMs = 10000;

// What a case does to the booted engine or to the front end's frame buffer.
using Change = std::function<bool(InProcessEngine&, FrameMapping&)>;

QByteArray WindowRecord(qint32 windowId)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    QDataStream out(&buffer);
    out << windowId << qint32(2) << qint32(3) << qint32(1080) << qint32(2340) << qint32(1080)
        << qint32(2340) << float(1.0) << float(0) << true;
    return bytes;
}
}  // namespace

Q_DECLARE_METATYPE(Change)

class TestStandinFrames : public QObject {
    Q_OBJECT

private:
    // Until the feed has looked for changes rounds more times.
    static bool WaitRounds(StandinEngine& engine, int rounds)
    {
        const int until = engine.FeedRounds() + rounds;
        return QTest::qWaitFor([&] { return engine.FeedRounds() >= until; }, kWaitMs);
    }

    static bool Holds(const FrameMapping& block, InProcessEngine& engine)
    {
        int width = 0;
        int height = 0;
        const QByteArray pixels = engine.Service().DisplayPixels(&width, &height);
        return block.Size() >= pixels.size() &&
               std::memcmp(block.Data(), pixels.constData(), size_t(pixels.size())) == 0;
    }

private slots:
    void rendersOnlyOnChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("renders");
        QTest::newRow("left alone")
            << Change([](InProcessEngine&, FrameMapping&) { return true; }) << 0;
        QTest::newRow("rotation") << Change([](InProcessEngine& engine, FrameMapping&) {
            return engine.Client().EmulatorRotateLeft() == 0;
        }) << 1;
        QTest::newRow("the guest's screen turned off")
            << Change([](InProcessEngine& engine, FrameMapping&) {
                   return Standin::GuestState(engine.Settings().stateDir)
                       .SetValue(Standin::GuestState::kScreenOn, false);
               })
            << 1;
        // The engine keeps the block it mapped: a picture lost from it is
        // copied again from the frame it has, without a render.
        QTest::newRow("the frame buffer cleared")
            << Change([](InProcessEngine&, FrameMapping& block) {
                   std::memset(block.Data(), 0, size_t(block.Size()));
                   return true;
               })
            << 0;
    }
    void rendersOnlyOnChange()
    {
        QFETCH(Change, change);
        QFETCH(int, renders);

        InProcessEngine engine;
        QVERIFY(engine.IsStarted());
        QVERIFY(engine.WaitBooted());
        StandinEngine& standin = engine.Engine();
        const QString name = StandinEngine::kFrameMappingPrefix + engine.Settings().ovmName;
        const QString key = EngineControl::kWindowRecordKeyPrefix + engine.Settings().ovmName;
        // The names are machine-wide: gone with the case, failed or not.
        const QScopeGuard removeNames([&] {
            FrameMapping::Remove(name);
            SharedSegment::Remove(key);
        });
        FrameMapping block(name);
        QVERIFY2(block.Open(FrameMapping::Access::ReadWrite,
                            qint64(engine.Settings().lcdWidth) * engine.Settings().lcdHeight * 4),
                 qPrintable(block.ErrorString()));
        const QByteArray record = WindowRecord(4242);
        SharedSegment segment(key);
        QVERIFY2(segment.Create(record.size()), qPrintable(segment.ErrorString()));
        segment.Lock();
        std::memcpy(segment.Data(), record.constData(), size_t(record.size()));
        segment.Unlock();
        QCOMPARE(engine.Client().EmulatorRefreshSubWind(), 0);

        // The first frame, then quiet.
        QVERIFY(QTest::qWaitFor([&] { return Holds(block, engine); }, kWaitMs));
        QVERIFY(WaitRounds(standin, kQuietRounds));
        const int before = standin.FramesRendered();
        QVERIFY(before >= 1);

        QVERIFY(change(engine, block));
        QVERIFY(QTest::qWaitFor([&] { return Holds(block, engine); }, kWaitMs));
        QVERIFY(WaitRounds(standin, kQuietRounds));
        QVERIFY(Holds(block, engine));
        QCOMPARE(standin.FramesRendered() - before, renders);

        block.Unmap();
        segment.Detach();
    }
};

QTEST_MAIN(TestStandinFrames)
#include "tst_standinframes.moc"
