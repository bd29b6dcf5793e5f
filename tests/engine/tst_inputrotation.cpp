// Rotation through the input module against the stand-in engine: the new
// orientation and physical-model angle, the stored size swapped, the window
// record in the segment (and as the engine reads it), the two engine calls of
// one task in order, quick turns reaching the engine in the order made, the
// gate, and orientation indexes outside 0 to 3.
#include <QTest>

#include "engine/InputModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/FeatureDevice.h"
#include "tests/support/WindowRecord.h"

using TestSupport::Decode;
using Device = TestSupport::FeatureDevice;
using TestSupport::ReadSegment;

namespace {
constexpr int kWidth = 1080;
constexpr int kHeight = 2340;
constexpr int kWindowId = 4321;

QJsonArray ModelData(const QJsonObject& request)
{
    return request.value("value").toObject().value("data").toArray();
}
}  // namespace

class TestInputRotation : public QObject {
    Q_OBJECT

private:
    void ResetStored()
    {
        UiConfig* ui = device_.Ui();
        QVERIFY(ui->SetScreenWidth(kWidth));
        QVERIFY(ui->SetScreenHeight(kHeight));
        QVERIFY(ui->SetWindowId(kWindowId));
        QVERIFY(ui->SetRotation(0));
    }

    // The model value the engine received last, after count calls.
    QJsonObject LastModel(int count)
    {
        if (!QTest::qWaitFor([&] { return device_.Requests("setPhysicalModel").size() >= count; },
                             TestSupport::kComesWithinMs)) {
            return {};
        }
        return device_.Requests("setPhysicalModel").last();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        capabilities_.SetRotateCapable(true);
    }
    void init()
    {
        ResetStored();
        device_.Record().Clear();
    }
    void cleanup()
    {
        device_.Service().SetCallDelay("EmulatorRotateLeft", 0);
        device_.Service().SetCallDelay("EmulatorRotateRight", 0);
    }

    void rotate_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("angle");
        QTest::newRow("left from portrait") << 0 << false << 3 << 90;
        QTest::newRow("right from portrait") << 0 << true << 1 << -90;
        QTest::newRow("left from reverse landscape") << 1 << false << 0 << 0;
        QTest::newRow("right from reverse landscape") << 1 << true << 2 << 180;
        QTest::newRow("right from landscape") << 3 << true << 0 << 0;
        QTest::newRow("left from a negative index") << -1 << false << 2 << 180;
        // (-6 + 1) % 4 would be -1: outside the angle table.
        QTest::newRow("right from a far negative index") << -6 << true << 3 << 90;
    }
    void rotate()
    {
        QFETCH(int, from);
        QFETCH(bool, right);
        QFETCH(int, orientation);
        QFETCH(int, angle);
        InputModule input(device_.Client(), &capabilities_, nullptr);
        input.SetOrientation(from);
        right ? input.RotateRight() : input.RotateLeft();

        QCOMPARE(input.GetOrientation(), orientation);
        QCOMPARE(input.GetPhysicalRotation(), (std::vector<int>{0, 0, angle}));
        UiConfig* ui = device_.Ui();
        QCOMPARE(ui->GetScreenWidth(), kHeight);
        QCOMPARE(ui->GetScreenHeight(), kWidth);
        QCOMPARE(ui->GetRotation(), orientation * 90);

        const SubWindInfo record = Decode(ReadSegment(device_.Key()));
        QCOMPARE(record.windowId, kWindowId);
        QCOMPARE(record.x, 2);
        QCOMPARE(record.y, 3);
        QCOMPARE(record.width, kHeight);
        QCOMPARE(record.height, kWidth);
        QCOMPARE(record.width2, kHeight);
        QCOMPARE(record.height2, kWidth);
        QCOMPARE(record.scale, 1.0f);
        QCOMPARE(record.rotation, float(orientation * 90));
        QVERIFY(record.flag);

        const QJsonObject model = LastModel(1);
        QCOMPARE(model.value("target").toInt(), 1);
        QCOMPARE(model.value("status").toInt(), 0);
        QCOMPARE(ModelData(model), (QJsonArray{0, 0, angle}));
        const QString rotateCall = right ? "EmulatorRotateRight" : "EmulatorRotateLeft";
        QCOMPARE(device_.CallsOf({"EmulatorRotateLeft", "EmulatorRotateRight", "setPhysicalModel"}),
                 (QStringList{rotateCall, "setPhysicalModel"}));

        // The engine finds the turned record when it is asked to re-read it.
        QCOMPARE(device_.Client()->EmulatorRefreshSubWind(), 0);
        const QJsonObject read = device_.Service().LastWindowRecord();
        QCOMPARE(read.value("width").toInt(), kHeight);
        QCOMPARE(read.value("height").toInt(), kWidth);
        QCOMPARE(read.value("rotation").toDouble(), double(orientation * 90));
    }

    void fourTurnsComeBack()
    {
        InputModule input(device_.Client(), &capabilities_, nullptr);
        const int expected[] = {3, 2, 1, 0};
        for (int i = 0; i < 4; ++i) {
            input.RotateLeft();
            QCOMPARE(input.GetOrientation(), expected[i]);
            // Each task's rotate call comes before its model call.
            QVERIFY(QTest::qWaitFor(
                [&] { return device_.Requests("setPhysicalModel").size() == i + 1; },
                TestSupport::kComesWithinMs));
        }
        QCOMPARE(input.GetPhysicalRotation(), (std::vector<int>{0, 0, 0}));
        QCOMPARE(device_.Ui()->GetScreenWidth(), kWidth);
        QCOMPARE(device_.Ui()->GetScreenHeight(), kHeight);
        QCOMPARE(device_.Ui()->GetRotation(), 0);
        QCOMPARE(device_.CallsOf({"EmulatorRotateLeft", "setPhysicalModel"}),
                 (QStringList{"EmulatorRotateLeft", "setPhysicalModel", "EmulatorRotateLeft",
                              "setPhysicalModel", "EmulatorRotateLeft", "setPhysicalModel",
                              "EmulatorRotateLeft", "setPhysicalModel"}));
        QCOMPARE(Decode(ReadSegment(device_.Key())).rotation, 0.0f);
    }

    // Turns made faster than the engine answers: every turn's rotate call and
    // model call reach the engine in the order the turns were made, so the
    // guest's rotation sensor ends at the last turn's angle.
    void quickTurnsReachTheEngineInOrder()
    {
        constexpr int kTurns = 20;
        constexpr int kAngles[] = {0, -90, 180, 90};
        // A slow rotate answer, as from a busy engine, keeps each turn's calls
        // under way while the next turns are made.
        device_.Service().SetCallDelay("EmulatorRotateLeft", 20);
        device_.Service().SetCallDelay("EmulatorRotateRight", 20);
        InputModule input(device_.Client(), &capabilities_, nullptr);
        QStringList calls;
        QList<QJsonArray> angles;
        int orientation = 0;
        for (int i = 0; i < kTurns; ++i) {
            const bool right = i % 3 != 1;
            right ? input.RotateRight() : input.RotateLeft();
            orientation = (orientation + (right ? 1 : 3)) % 4;
            calls << (right ? "EmulatorRotateRight" : "EmulatorRotateLeft") << "setPhysicalModel";
            angles << QJsonArray{0, 0, kAngles[orientation]};
        }
        // Every turn made has reached the engine and been answered.
        input.Stop();

        QCOMPARE(device_.CallsOf({"EmulatorRotateLeft", "EmulatorRotateRight", "setPhysicalModel"}),
                 calls);
        QList<QJsonArray> sent;
        for (const QJsonObject& request : device_.Requests("setPhysicalModel")) {
            sent << ModelData(request);
        }
        QCOMPARE(sent, angles);
        PhysicalModelValueClient model;
        model.target = InputModule::kModelTargetRotation;
        std::vector<int> sensor;
        QCOMPARE(device_.Client()->GetPhysicalModel(model, sensor), 0);
        QCOMPARE(sensor, (std::vector<int>{0, 0, kAngles[orientation]}));
    }

    // Refused silently; the ungated model call that follows is then the only
    // one, with the orientation unchanged.
    void refusedWithoutTheCapability()
    {
        VirtualDeviceCapabilities off;
        InputModule input(device_.Client(), &off, nullptr);
        SubWindMemory::GetInstance()->WriteRecord(SubWindInfo{});
        const QByteArray before = ReadSegment(device_.Key());
        input.RotateLeft();
        input.RotateRight();
        input.RotateReset();
        QCOMPARE(input.GetOrientation(), 0);
        QCOMPARE(ReadSegment(device_.Key()), before);
        QCOMPARE(device_.Ui()->GetScreenWidth(), kWidth);
        QCOMPARE(device_.Ui()->GetRotation(), 0);

        input.InitPhysicalModel();
        QCOMPARE(ModelData(LastModel(1)), (QJsonArray{0, 0, 0}));
        QCOMPARE(device_.CallsOf({"EmulatorRotateLeft", "EmulatorRotateRight", "setPhysicalModel"}),
                 QStringList{"setPhysicalModel"});
    }

    void initPhysicalModel_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("angle");
        QTest::newRow("portrait") << 0 << 0 << 0;
        QTest::newRow("reverse landscape") << 1 << 1 << -90;
        QTest::newRow("reverse portrait") << 2 << 2 << 180;
        QTest::newRow("landscape") << 3 << 3 << 90;
        QTest::newRow("five quarter turns") << 5 << 1 << -90;
        QTest::newRow("one quarter turn back") << -1 << 3 << 90;
        QTest::newRow("three quarter turns back") << -3 << 1 << -90;
    }
    // No gate, no record, no settings: only the model call.
    void initPhysicalModel()
    {
        QFETCH(int, orientation);
        QFETCH(int, index);
        QFETCH(int, angle);
        VirtualDeviceCapabilities off;
        InputModule input(device_.Client(), &off, nullptr);
        input.SetOrientation(orientation);
        input.InitPhysicalModel();
        QCOMPARE(input.GetOrientation(), index);
        QCOMPARE(ModelData(LastModel(1)), (QJsonArray{0, 0, angle}));
        QCOMPARE(device_.CallsOf({"EmulatorRotateLeft", "EmulatorRotateRight", "setPhysicalModel"}),
                 QStringList{"setPhysicalModel"});
        QCOMPARE(device_.Ui()->GetRotation(), 0);
        QCOMPARE(device_.Ui()->GetScreenWidth(), kWidth);
    }

private:
    Device device_;
    VirtualDeviceCapabilities capabilities_;
};

QTEST_MAIN(TestInputRotation)
#include "tst_inputrotation.moc"
