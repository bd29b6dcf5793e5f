// GpsModule against the stand-in engine: each single value merged into the
// engine's fix, a position's values merged in one write, the whole fix sent
// as given, the range limits (NaN included), the gate, the failure logs, and
// two quick single-value changes both landing.
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/GpsModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"

using TestSupport::LogCapture;

using Setter = void (GpsModule::*)(double);
// QFETCH and addColumn carry values through QVariant, so both types have to be declared as
// metatypes. The macro takes a plain type name, which is what the Setter alias gives for the
// member function pointer.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(GpsPosition)

namespace {
// The tests count log lines by these exact texts, so a change of wording in the module has to be
// made here as well.
const QString kWait = QStringLiteral("please wait for connect");
const QString kSetFailed =
    QStringLiteral("Set GPS data Failed, please check your grpc connection ...");

// A fix with a distinct value in every field.
GpsStateClient KnownFix()
{
    // Each number differs from the others, so a value merged into the wrong field shows up when
    // whole fixes are compared. All of them lie within the module's limits.
    GpsStateClient fix;
    fix.passiveUpdate = false;
    fix.latitude = 1.5;
    fix.longitude = 2.5;
    fix.speed = 3.5;
    fix.bearing = 4.5;
    fix.altitude = 5.5;
    fix.satellites = 7;
    fix.accuracy = 6.5;
    return fix;
}

// The fix in the form the engine records a setGps request. Comparing whole objects also catches a
// field that changed without being asked to.
QJsonObject FixJson(const GpsStateClient& fix)
{
    return {{"passiveUpdate", fix.passiveUpdate},
            {"latitude", fix.latitude},
            {"longitude", fix.longitude},
            {"speed", fix.speed},
            {"bearing", fix.bearing},
            {"altitude", fix.altitude},
            {"satellites", fix.satellites},
            {"accuracy", fix.accuracy}};
}
}  // namespace

// The engine and the capability object are shared by all tests, while each test makes its own
// GpsModule. The usual order is publish, Stop, then read the engine's record: setters only queue
// their work, and the exact counts hold only once Stop has let the queue run out.
class TestGpsModule : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs none of the test functions when this check fails, so an engine that did not come
    // up gives one failure instead of many.
    void initTestCase() { QVERIFY(engine_.IsReady()); }
    void init()
    {
        // Runs before every data row. Tests that close the gate leave it closed, so it is opened
        // again here.
        capabilities_.SetGpsCapable(true);
        // The engine holds the known fix; the record starts empty.
        QCOMPARE(engine_.Client()->SetGps(KnownFix()), 0);
        // The setup write above is itself a setGps call. Left in the record, it would make every
        // count of one come out as two.
        engine_.Clear();
    }

    void mergesOneValue_data()
    {
        // The limits themselves are accepted, so each row must be written and not refused. Bearing
        // is the exception at its upper end: 359.99 passes here, while 360 is among the refused
        // values.
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::newRow("latitude low limit") << &GpsModule::PublishLatitude << "latitude" << -90.0;
        QTest::newRow("latitude high limit") << &GpsModule::PublishLatitude << "latitude" << 90.0;
        QTest::newRow("longitude low limit")
            << &GpsModule::PublishLongitude << "longitude" << -180.0;
        QTest::newRow("longitude high limit")
            << &GpsModule::PublishLongitude << "longitude" << 180.0;
        QTest::newRow("altitude low limit")
            << &GpsModule::PublishAltitude << "altitude" << -10000.0;
        QTest::newRow("altitude high limit")
            << &GpsModule::PublishAltitude << "altitude" << 10000.0;
        QTest::newRow("bearing zero") << &GpsModule::PublishBearing << "bearing" << 0.0;
        QTest::newRow("bearing high limit") << &GpsModule::PublishBearing << "bearing" << 359.99;
        QTest::newRow("accuracy zero") << &GpsModule::PublishAccuracy << "accuracy" << 0.0;
        QTest::newRow("accuracy high limit") << &GpsModule::PublishAccuracy << "accuracy" << 200.0;
    }
    void mergesOneValue()
    {
        QFETCH(Setter, setter);
        QFETCH(QString, field);
        QFETCH(double, value);
        LogCapture log;
        GpsModule module(engine_.Client(), &capabilities_);
        (module.*setter)(value);
        // Has to come before the record is read, as the read and the write run on the module's
        // queue and not inside the setter.
        module.Stop();
        QCOMPARE(engine_.Requests("getGps").size(), 1);
        const QList<QJsonObject> writes = engine_.Requests("setGps");
        QCOMPARE(writes.size(), 1);
        // For the row "latitude low limit" this is the known fix with latitude -90 in place of
        // 1.5, and longitude 2.5, speed 3.5 and the rest as they were.
        QJsonObject expected = FixJson(KnownFix());
        expected.insert(field, value);
        QCOMPARE(writes.first(), expected);
        QVERIFY2(log.IsEmpty(), qPrintable(log.Dump()));
    }

    void refusesOutOfRange_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("latitude just above")
            << &GpsModule::PublishLatitude << 90.000001 << "invalid Latitude value 90.000001";
        QTest::newRow("latitude below")
            << &GpsModule::PublishLatitude << -90.5 << "invalid Latitude value -90.5";
        // NaN compares false with everything, so a check of the form "below the minimum or above
        // the maximum" would let it through. These rows keep the range test written so that NaN is
        // refused.
        QTest::newRow("latitude NaN")
            << &GpsModule::PublishLatitude << nan << "invalid Latitude value nan";
        QTest::newRow("longitude above")
            << &GpsModule::PublishLongitude << 180.0001 << "invalid Longitude value 180.0001";
        QTest::newRow("longitude NaN")
            << &GpsModule::PublishLongitude << nan << "invalid Longitude value nan";
        QTest::newRow("altitude above")
            << &GpsModule::PublishAltitude << 10000.5 << "invalid Altitude value 10000.5";
        QTest::newRow("altitude minus infinity")
            << &GpsModule::PublishAltitude << -inf << "invalid Altitude value -inf";
        // A full turn is the same direction as 0, and only 0 is accepted: the range is open at its
        // upper end.
        QTest::newRow("bearing 360")
            << &GpsModule::PublishBearing << 360.0 << "invalid Bearing value 360";
        QTest::newRow("bearing negative")
            << &GpsModule::PublishBearing << -0.01 << "invalid Bearing value -0.01";
        QTest::newRow("bearing NaN")
            << &GpsModule::PublishBearing << nan << "invalid Bearing value nan";
        QTest::newRow("accuracy above")
            << &GpsModule::PublishAccuracy << 200.5 << "invalid Accuracy value 200.5";
        QTest::newRow("accuracy negative")
            << &GpsModule::PublishAccuracy << -1.0 << "invalid Accuracy value -1";
        QTest::newRow("accuracy NaN")
            << &GpsModule::PublishAccuracy << nan << "invalid Accuracy value nan";
    }
    void refusesOutOfRange()
    {
        QFETCH(Setter, setter);
        QFETCH(double, value);
        QFETCH(QString, message);
        LogCapture log;
        GpsModule module(engine_.Client(), &capabilities_);
        (module.*setter)(value);
        // Checked before Stop, so the refusal has to be logged by the time the setter returns, not
        // later from the queue.
        QCOMPARE(log.Count(QtWarningMsg, message), 1);
        QCOMPARE(log.Lines().size(), 1);
        module.PublishLatitude(12.0);  // the marker behind it on the queue
        module.Stop();
        // The one read and the one write belong to the marker. A refused value that had been
        // queued all the same would have run before it and made two.
        QCOMPARE(engine_.Requests("getGps").size(), 1);
        QCOMPARE(engine_.Requests("setGps").size(), 1);
        QCOMPARE(engine_.Requests("setGps").first().value("latitude").toDouble(), 12.0);
    }

    void gateOffSendsNothing_data()
    {
        QTest::addColumn<bool>("withCapabilities");
        QTest::newRow("guest not started") << true;
        QTest::newRow("no capability object") << false;
    }
    void gateOffSendsNothing()
    {
        QFETCH(bool, withCapabilities);
        capabilities_.SetGpsCapable(false);
        LogCapture log;
        // Without a capability object the gate counts as closed, and the setters must not
        // dereference the null pointer.
        GpsModule module(engine_.Client(), withCapabilities ? &capabilities_ : nullptr);
        module.PublishLatitude(10);
        module.PublishLongitude(10);
        module.PublishAltitude(10);
        module.PublishBearing(10);
        module.PublishAccuracy(10);
        module.PublishLatitude(1000);  // the gate comes before the range
        module.SetGps(KnownFix());
        // Five setters, the out-of-range latitude and the whole fix make 7. Were the range tested
        // first, the 1000 would give a warning instead and only 6 of these lines.
        QCOMPARE(log.Count(QtInfoMsg, kWait), 7);
        QCOMPARE(log.Lines().size(), 7);
        module.Stop();
        QCOMPARE(engine_.CallCount(), 0);
    }

    // No range test on a whole fix, and no read before the write.
    void setsAWholeFixAsGiven()
    {
        GpsStateClient fix = KnownFix();
        fix.latitude = 100;
        fix.bearing = -400;
        GpsModule module(engine_.Client(), &capabilities_);
        module.SetGps(fix);
        module.Stop();
        QCOMPARE(engine_.Requests("getGps").size(), 0);
        const QList<QJsonObject> writes = engine_.Requests("setGps");
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first(), FixJson(fix));
    }

    void failuresAreLogged_data()
    {
        // A failed read ends the change with 0 writes, since there is no fix to merge into. A
        // failed write still counts as 1, because the engine records the request it answers with
        // the fault.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("writes");
        QTest::addColumn<QString>("message");
        QTest::newRow("read fails") << "getGps" << 0 << "grpc connection failed !";
        QTest::newRow("write fails") << "setGps" << 1 << kSetFailed;
    }
    void failuresAreLogged()
    {
        QFETCH(QString, failing);
        QFETCH(int, writes);
        QFETCH(QString, message);
        engine_.Service().SetCallFault(failing, 14);
        LogCapture log;
        GpsModule module(engine_.Client(), &capabilities_);
        module.PublishBearing(90);
        module.Stop();
        // Cleared only after Stop, so the queued work meets the fault, and before the checks,
        // because a failing QCOMPARE returns at once. A fault left on setGps would make the next
        // init fail.
        engine_.Service().SetCallFault(failing, 0);
        QCOMPARE(engine_.Requests("setGps").size(), writes);
        QCOMPARE(log.Count(QtWarningMsg, message), 1);
        QCOMPARE(log.Lines().size(), 1);
    }

    void wholeFixFailureIsLogged()
    {
        engine_.Service().SetCallFault("setGps", 13);
        LogCapture log;
        GpsModule module(engine_.Client(), &capabilities_);
        module.SetGps(KnownFix());
        module.Stop();
        engine_.Service().SetCallFault("setGps", 0);
        QCOMPARE(log.Count(QtWarningMsg, kSetFailed), 1);
    }

    // With a slow write, two changes whose reads both came before either
    // write would lose the first field: each read-change-write runs whole.
    void twoSettersInARowBothLand()
    {
        engine_.Service().SetCallDelay("setGps", 100);
        GpsModule module(engine_.Client(), &capabilities_);
        module.PublishLatitude(45.25);
        module.PublishLongitude(-120.75);
        module.PublishAccuracy(33);
        // The first change writes 45.25 with longitude 2.5, the second must read that 45.25 back
        // and write it with -120.75. Had it read before the first write landed, it would send the
        // old latitude 1.5 again.
        module.Stop();
        engine_.Service().SetCallDelay("setGps", -1);
        GpsStateClient now;
        // Asks the engine for its final fix instead of looking at the requests, since what counts
        // is what remains after all three writes.
        QCOMPARE(engine_.Client()->GetGps(now), 0);
        GpsStateClient expected = KnownFix();
        expected.latitude = 45.25;
        expected.longitude = -120.75;
        expected.accuracy = 33;
        QCOMPARE(FixJson(now), FixJson(expected));
    }

    // A position from the panel: what it holds is merged in one write, what it
    // leaves out keeps the engine's value, a value out of range is left out
    // with its warning.
    void mergesAPositionInOneWrite_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<GpsPosition>("position");
        QTest::addColumn<QJsonObject>("changed");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("all four") << GpsPosition{10.5, 20.5, 7.0, 89.0}
                                  << QJsonObject{{"latitude", 10.5},
                                                 {"longitude", 20.5},
                                                 {"altitude", 7.0},
                                                 {"bearing", 89.0}}
                                  << QStringList();
        QTest::newRow("two of them")
            << GpsPosition{std::nullopt, -120.75, std::nullopt, 359.99}
            << QJsonObject{{"longitude", -120.75}, {"bearing", 359.99}} << QStringList();
        // 95 and NaN are dropped, so the engine keeps latitude 1.5 and altitude 5.5. The bearing
        // 0.0 is a given value and must be sent, not taken for an absent one.
        QTest::newRow("one out of range")
            << GpsPosition{95.0, 20.5, nan, 0.0}
            << QJsonObject{{"longitude", 20.5}, {"bearing", 0.0}}
            << QStringList{"invalid Latitude value 95", "invalid Altitude value nan"};
    }
    void mergesAPositionInOneWrite()
    {
        QFETCH(GpsPosition, position);
        QFETCH(QJsonObject, changed);
        QFETCH(QStringList, warnings);
        LogCapture log;
        GpsModule module(engine_.Client(), &capabilities_);
        module.PublishPosition(position);
        module.Stop();
        QCOMPARE(engine_.Requests("getGps").size(), 1);
        const QList<QJsonObject> writes = engine_.Requests("setGps");
        QCOMPARE(writes.size(), 1);
        QJsonObject expected = FixJson(KnownFix());
        for (auto it = changed.begin(); it != changed.end(); ++it) {
            expected.insert(it.key(), it.value());
        }
        QCOMPARE(writes.first(), expected);
        for (const QString& warning : warnings) {
            QCOMPARE(log.Count(QtWarningMsg, warning), 1);
        }
        // Together with the counts above, this rules out any further line, such as a warning for a
        // field that was left out.
        QCOMPARE(log.Lines().size(), warnings.size());
    }

    // Nothing in range, or the guest not started: no call at all.
    void positionWithNothingToSendCallsNothing()
    {
        GpsModule module(engine_.Client(), &capabilities_);
        LogCapture log;
        module.PublishPosition(GpsPosition{});
        module.PublishPosition(GpsPosition{-91.0, std::nullopt, 10001.0, std::nullopt});
        capabilities_.SetGpsCapable(false);
        module.PublishPosition(GpsPosition{1.0, 2.0, 3.0, 4.0});
        module.Stop();
        QCOMPARE(engine_.CallCount(), 0);
        QCOMPARE(log.Count(QtInfoMsg, kWait), 1);
        // Two range warnings, for -91 and 10001, and one line from the closed gate. The empty
        // position is dropped without a word.
        QCOMPARE(log.Lines().size(), 3);
    }

private:
    // Outlives every module, as those are locals of the test functions and hold pointers to the
    // client and to the capability object.
    TestSupport::ModuleEngine engine_;
    VirtualDeviceCapabilities capabilities_;
};

// Runs with a QCoreApplication only, so nothing here may need a window or a display.
QTEST_GUILESS_MAIN(TestGpsModule)
#include "tst_gpsmodule.moc"
