// VirtualSensorModule against the stand-in engine: the sensor type and the
// three values each method puts on the wire, no gate and no range, and the
// last value of a dragged slider being the one that stays.
#include <QJsonArray>
#include <QTest>

#include <functional>

#include "engine/VirtualDeviceCapabilities.h"
#include "engine/VirtualSensorModule.h"
#include "tests/support/ModuleEngine.h"

using Publish = std::function<void(VirtualSensorModule&)>;
// Makes the callable usable as a test column. Each row supplies one publishing call, the sensor
// number and the three values expected in the recorded request.
Q_DECLARE_METATYPE(Publish)

class TestVirtualSensorModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(engine_.IsReady()); }
    // Runs before each data row too. The engine is shared, so without this the requests of earlier
    // rows would add to the count of one expected below.
    void init() { engine_.Clear(); }

    // Values exactly representable as floats, so the record compares exactly.
    void sendsTypeAndValues_data()
    {
        QTest::addColumn<Publish>("publish");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<double>>("values");
        // A sensor with a single reading still sends three numbers, the unused two as zero.
        QTest::newRow("heart rate")
            << Publish([](auto& m) { m.PublishHeartRate(72); }) << 14 << QList<double>{72, 0, 0};
        QTest::newRow("step counter, negative")
            << Publish([](auto& m) { m.PublishStepCounter(-5); }) << 15 << QList<double>{-5, 0, 0};
        QTest::newRow("humidity") << Publish([](auto& m) { m.PublishHumidity(40.5); }) << 8
                                  << QList<double>{40.5, 0, 0};
        QTest::newRow("proximity")
            << Publish([](auto& m) { m.PublishProximity(1); }) << 5 << QList<double>{1, 0, 0};
        QTest::newRow("light") << Publish([](auto& m) { m.PublishLight(12000); }) << 6
                               << QList<double>{12000, 0, 0};
        QTest::newRow("temperature") << Publish([](auto& m) { m.PublishTemperature(-20.25); }) << 4
                                     << QList<double>{-20.25, 0, 0};
        // 1013.25 is 1013 + 1/4, which a float holds exactly. A value such as 0.1 would come back
        // from float as about 0.1000000015 and fail the comparison with the double.
        QTest::newRow("pressure") << Publish([](auto& m) { m.PublishPressure(1013.25); }) << 7
                                  << QList<double>{1013.25, 0, 0};
        // Three different values, so that swapped axes would be noticed.
        QTest::newRow("magnetic field")
            << Publish([](auto& m) { m.PublishMagneticField(-22.5, 5.75, -43); }) << 2
            << QList<double>{-22.5, 5.75, -43};
        QTest::newRow("acceleration")
            << Publish([](auto& m) { m.PublishAcceleration(0, 9.75, 0.5); }) << 0
            << QList<double>{0, 9.75, 0.5};
        QTest::newRow("gyroscope")
            << Publish([](auto& m) { m.PublishGyroscope(1, 2, 3); }) << 1 << QList<double>{1, 2, 3};
    }
    void sendsTypeAndValues()
    {
        QFETCH(Publish, publish);
        QFETCH(int, target);
        QFETCH(QList<double>, values);
        // The capability object is never consulted: the guest need not have started.
        VirtualDeviceCapabilities capabilities;
        // Declared after the capabilities it points to, so it is destroyed before them.
        VirtualSensorModule module(engine_.Client(), &capabilities);
        publish(module);
        // There is no wait after this, so the test relies on Stop returning only once the
        // published value has been sent.
        module.Stop();
        const QList<QJsonObject> requests = engine_.Requests("setSensor");
        // Also protects first() below, because a failed QCOMPARE leaves the function.
        QCOMPARE(requests.size(), 1);
        QJsonArray data;
        for (double value : values) {
            data.append(value);
        }
        // The whole object is compared, so an extra or missing field fails as well as a wrong
        // value.
        QCOMPARE(requests.first(),
                 (QJsonObject{
                     {"target", target}, {"status", 0}, {"value", QJsonObject{{"data", data}}}}));
    }

    // A dragged slider: every value reaches the engine in turn, the last one stays.
    void draggedSliderEndsOnItsLastValue()
    {
        // Slows the engine's answers so that the loop below can publish faster than values are
        // sent and they have to queue.
        engine_.Service().SetCallDelay("setSensor", 2);
        VirtualSensorModule module(engine_.Client(), nullptr);
        constexpr int kSteps = 60;
        for (int i = 1; i <= kSteps; ++i) {
            module.PublishLight(float(i));
        }
        // Stop must send what is still queued. If it dropped the rest, fewer than 60 requests
        // would be counted.
        module.Stop();
        // Reset before the first check that could return early, since the engine is shared with
        // the other cases.
        engine_.Service().SetCallDelay("setSensor", -1);
        const QList<QJsonObject> requests = engine_.Requests("setSensor");
        QCOMPARE(requests.size(), kSteps);
        for (int i = 0; i < kSteps; ++i) {
            // Index 0 must hold 1 and index 59 must hold 60. A missing key or an empty array reads
            // as 0, which matches no expected value, so a malformed request fails here without a
            // crash.
            QCOMPARE(
                requests.at(i).value("value").toObject().value("data").toArray().at(0).toDouble(),
                double(i + 1));
        }
        SensorValueClient light;
        light.target = VirtualSensorModule::LIGHT;
        // Reads the value back from the engine, since the request list alone shows what was sent,
        // not what was kept.
        QCOMPARE(engine_.Client()->GetSensor(light), 0);
        QCOMPARE(light.data[0], float(kSteps));
    }

private:
    TestSupport::ModuleEngine engine_;
};

QTEST_GUILESS_MAIN(TestVirtualSensorModule)
#include "tst_virtualsensormodule.moc"
