// The track player and the waypoint interpolation: leg bearings and their
// truncation, positions between points, the clock driven tick by tick (what
// is announced when, the stop and rewind at the end), seeking, the tick
// interval of each speed, tracks with no or one point, and one short run on
// the real timer.
#include <QTest>

#include <QSignalSpy>

#include <cmath>
#include <limits>

#include "panels/gps/GpsTrackPlayer.h"
#include "panels/gps/InterpolateWaypoint.h"
#include "tests/support/TestSupport.h"

namespace {
// Waypoints carry absolute epoch milliseconds while the player's clock counts from the first
// point. Waypoint times are therefore compared with kStart plus an offset, clock times with the
// bare offset.
constexpr qint64 kStart = 1614592800000;  // 2021-03-01T10:00:00Z

// The time is given as an offset from kStart. The bearing is not set here; a test that needs one
// assigns it afterwards.
Waypoint At(qint64 ms, double latitude, double longitude, double altitude = 0)
{
    Waypoint point;
    point.timestamp = kStart + ms;
    point.latitude = latitude;
    point.longitude = longitude;
    point.altitude = altitude;
    return point;
}

// Flattens the first argument of each recorded signal into a list in the order of emission, so one
// comparison covers values, order and count.
QList<qint64> Times(const QSignalSpy& spy)
{
    QList<qint64> times;
    for (const QList<QVariant>& call : spy) {
        times << call.at(0).toLongLong();
    }
    return times;
}

// The index must be below the spy's size, which is why the tests compare the count first.
Waypoint WaypointOf(const QSignalSpy& spy, int index)
{
    return spy.at(index).at(0).value<Waypoint>();
}
}  // namespace

// Tests the interpolation function on its own, then the player built on top of it. The player
// tests call Init before anything else, hand over a pointer to a track that lives on the stack
// ahead of the player, and attach spies late enough to skip signals from the setup. Apart from the
// last test no event loop runs, so the player's timer cannot fire and the clock moves only when
// the test calls OnTick or Seek.
class TestGpsTrackPlayer : public QObject {
    Q_OBJECT

private slots:
    void legBearing_data();
    void legBearing();
    void interpolatesBetweenPoints();
    void farApartValuesKeepTheirEnds();

    void onePointTrackStopsAtTheFirstTick();
    void twoPointTrackWithoutInterpolation();
    void twoPointTrackWithInterpolation();
    void bearingFollowsTheLeg();
    void onlyAMoveIsAnnounced();
    void seekMovesTheClockButNotTheSeekBar();
    void tickIntervalPerSpeed_data();
    void tickIntervalPerSpeed();
    void speedChangeWhilePlayingKeepsPlaying();
    void setTrackPausesAndRewinds();
    void emptyOrMissingTrackAnnouncesNothing_data();
    void emptyOrMissingTrackAnnouncesNothing();
    void realTimerPlaysToTheEndAndStops();
};

// The expected bearings are whole degrees clockwise from north, from 0 to 359.
void TestGpsTrackPlayer::legBearing_data()
{
    QTest::addColumn<double>("fromLat");
    QTest::addColumn<double>("fromLon");
    QTest::addColumn<double>("toLat");
    QTest::addColumn<double>("toLon");
    QTest::addColumn<float>("bearing");
    QTest::newRow("east") << 0.0 << 0.0 << 0.0 << 1.0 << 90.0f;
    QTest::newRow("west") << 0.0 << 0.0 << 0.0 << -1.0 << 270.0f;
    QTest::newRow("south") << 1.0 << 0.0 << 0.0 << 0.0 << 180.0f;
    QTest::newRow("north") << 0.0 << 0.0 << 1.0 << 0.0 << 0.0f;
    QTest::newRow("same point") << 12.0 << 34.0 << 12.0 << 34.0 << 0.0f;
    // tan(0.4 deg) and tan(1.7 deg): just west of north truncates toward 0.
    QTest::newRow("0.4 deg west of north") << 0.0 << 0.0 << 1.0 << -0.006981 << 0.0f;
    // The order of steps matters: -1.7 truncates to -1 and then wraps to 359. Wrapping first would
    // give 358.3 and so 358.
    QTest::newRow("1.7 deg west of north") << 0.0 << 0.0 << 1.0 << -0.029679 << 359.0f;
    // On a sphere the angle is about 44.996 degrees, not 45, because the meridians lie closer
    // together at the target. Truncation makes that 44.
    QTest::newRow("north-east truncates to 44") << 0.0 << 0.0 << 1.0 << 1.0 << 44.0f;
    // The spherical formula gives about 153.07. Treating degrees as a flat grid would give about
    // 149.7.
    QTest::newRow("Beijing to Shanghai") << 39.9042 << 116.4074 << 31.2304 << 121.4737 << 153.0f;
    // The plain difference is -359 degrees, which has the same sine and cosine as +1, so the leg
    // points east and not the long way round to the west.
    QTest::newRow("across the date line") << 0.0 << 179.5 << 0.0 << -179.5 << 90.0f;
    // The longitude difference of 2e308 exceeds a double and becomes infinity, whose sine is NaN.
    // The bearing must still come out as a plain 0.
    QTest::newRow("undefined angle") << 0.0 << -1e308 << 0.0 << 1e308 << 0.0f;
}

void TestGpsTrackPlayer::legBearing()
{
    QFETCH(double, fromLat);
    QFETCH(double, fromLon);
    QFETCH(double, toLat);
    QFETCH(double, toLon);
    QFETCH(float, bearing);
    // The bearing belongs to the leg, so it is the same at its start, middle and end.
    for (double fraction : {0.0, 0.5, 1.0}) {
        const Waypoint result =
            InterpolateWaypoint(At(0, fromLat, fromLon), At(1000, toLat, toLon), fraction);
        QCOMPARE(result.bearing, bearing);
        // Both points have real times, yet the interpolated result carries 0; the waypoints that
        // the player announces do have a time.
        QCOMPARE(result.timestamp, qint64(0));
    }
}

void TestGpsTrackPlayer::interpolatesBetweenPoints()
{
    const Waypoint from = At(0, 10, 100, -50);
    const Waypoint to = At(1000, 20, 80, 150);
    // A quarter of the way: 10 + 0.25 * 10 = 12.5, 100 - 0.25 * 20 = 95 and -50 + 0.25 * 200 = 0.
    const Waypoint quarter = InterpolateWaypoint(from, to, 0.25);
    QCOMPARE(quarter.latitude, 12.5);
    QCOMPARE(quarter.longitude, 95.0);
    QCOMPARE(quarter.altitude, 0.0);
    const Waypoint start = InterpolateWaypoint(from, to, 0);
    QCOMPARE(start.latitude, 10.0);
    QCOMPARE(start.altitude, -50.0);
    const Waypoint end = InterpolateWaypoint(At(0, 0.1, 0.1, 0.1), At(1, 0.3, 0.7, 0.3), 1);
    QCOMPARE(end.latitude, 0.3);  // exactly the end, not 0.1 + (0.3 - 0.1)
    QCOMPARE(end.longitude, 0.7);
}

void TestGpsTrackPlayer::farApartValuesKeepTheirEnds()
{
    // The distance between the two altitudes is twice the largest double, thus infinity. A formula
    // of the form from + (to - from) * fraction would yield NaN at fraction 0 and infinity at 1.
    const double big = std::numeric_limits<double>::max();
    const Waypoint from = At(0, 1, 2, -big);
    const Waypoint to = At(1000, 1, 2, big);
    QCOMPARE(InterpolateWaypoint(from, to, 0).altitude, -big);
    QCOMPARE(InterpolateWaypoint(from, to, 1).altitude, big);
}

void TestGpsTrackPlayer::onePointTrackStopsAtTheFirstTick()
{
    Waypoint only = At(0, 5, 6, 7);
    only.bearing = 33;  // a single point keeps its own bearing
    const QVector<Waypoint> track{only};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&track);
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    QSignalSpy changed(&player, &GpsTrackPlayer::timeStampChanged);
    QSignalSpy ticked(&player, &GpsTrackPlayer::timeStampTicked);

    // Play announces the current position at once, without waiting for a tick.
    player.Play();
    QVERIFY(player.IsPlaying());
    QVERIFY(player.property("playing").toBool());
    QCOMPARE(moved.size(), 1);
    QCOMPARE(WaypointOf(moved, 0).latitude, 5.0);
    QCOMPARE(WaypointOf(moved, 0).bearing, 33.0f);
    QCOMPARE(WaypointOf(moved, 0).timestamp, kStart);

    // One point means a duration of 0, so the first step to 200 is already past the end. The clock
    // announces 200, the player stops, and the rewind announces 0 on both clock signals.
    player.OnTick();
    QCOMPARE(Times(changed), (QList<qint64>{200, 0}));
    QCOMPARE(Times(ticked), (QList<qint64>{200, 0}));
    QVERIFY(!player.IsPlaying());
    QCOMPARE(player.CurrentTimestamp(), qint64(0));
    QCOMPARE(moved.size(), 1);
}

void TestGpsTrackPlayer::twoPointTrackWithoutInterpolation()
{
    const QVector<Waypoint> track{At(0, 1, 1, 1), At(1000, 2, 2, 2)};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&track);
    QCOMPARE(player.Duration(), qint64(1000));
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    QSignalSpy ticked(&player, &GpsTrackPlayer::timeStampTicked);
    QSignalSpy playing(&player, &GpsTrackPlayer::PlayingChanged);

    player.Play();
    QCOMPARE(moved.size(), 1);
    QCOMPARE(WaypointOf(moved, 0).latitude, 1.0);
    // Without interpolation the position stays on the latest point reached, so these four ticks
    // are silent for waypointChanged.
    for (int tick = 1; tick <= 4; ++tick) {
        player.OnTick();
    }
    QCOMPARE(moved.size(), 1);  // 200 to 800 ms: still the first point
    player.OnTick();            // 1000 ms: lands on the end and goes on
    QCOMPARE(moved.size(), 2);
    QCOMPARE(WaypointOf(moved, 1).latitude, 2.0);
    QCOMPARE(WaypointOf(moved, 1).timestamp, kStart + 1000);
    // The end itself still counts as playing: only a clock beyond the duration stops it, so 1000
    // goes on and 1200 does not.
    QVERIFY(player.IsPlaying());
    player.OnTick();  // 1200 ms: past the end
    QVERIFY(!player.IsPlaying());
    QCOMPARE(Times(ticked), (QList<qint64>{200, 400, 600, 800, 1000, 1200, 0}));
    // One signal came from Play, one from the stop at the end.
    QCOMPARE(playing.size(), 2);
    // The last point stays announced while the clock is back at the start.
    QCOMPARE(player.CurrentWaypoint().latitude, 2.0);
    QCOMPARE(player.CurrentTimestamp(), qint64(0));
    QCOMPARE(moved.size(), 2);

    player.Play();  // again from the start
    // The clock stands at 0 while the last announced position is the second point, so playing
    // again is a move back to the first.
    QCOMPARE(moved.size(), 3);
    QCOMPARE(WaypointOf(moved, 2).latitude, 1.0);
}

void TestGpsTrackPlayer::twoPointTrackWithInterpolation()
{
    const QVector<Waypoint> track{At(0, 0, 10, 100), At(1000, 1, 20, 200)};
    GpsTrackPlayer player;
    player.Init();
    player.SetInterpolation(true);
    player.SetTrack(&track);
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    player.Play();
    for (int tick = 1; tick <= 5; ++tick) {
        player.OnTick();
    }
    // One announcement from Play and one from each of the five ticks.
    QCOMPARE(moved.size(), 6);
    // Announcement i belongs to clock time 200 * i of 1000, a fraction of i / 5. For i = 3 that is
    // latitude 0.6, longitude 16, altitude 160.
    for (int i = 0; i <= 5; ++i) {
        const Waypoint point = WaypointOf(moved, i);
        QCOMPARE(point.latitude, i / 5.0);
        QCOMPARE(point.longitude, 10 + 2.0 * i);
        QCOMPARE(point.altitude, 100 + 20.0 * i);
        QCOMPARE(point.timestamp, kStart + 200 * i);
    }
}

void TestGpsTrackPlayer::bearingFollowsTheLeg()
{
    // North, then east, then south: each position carries the bearing of the
    // leg that starts at it, the end that of the last leg.
    const QVector<Waypoint> track{At(0, -1, 0), At(1000, 0, 0), At(2000, 0, 1), At(3000, -1, 1)};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&track);
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    // Times outside the track fall back to its ends: -5000 shows the first point and 9000 the
    // last. A leg includes its start but not its end, so 1999 still has 90 and 2000 already 180.
    const QList<QPair<qint64, float>> expected = {{-5000, 0.0f}, {500, 0.0f},    {1000, 90.0f},
                                                  {1999, 90.0f}, {2000, 180.0f}, {9000, 180.0f}};
    for (const auto& step : expected) {
        player.Seek(step.first);
        QCOMPARE(player.CurrentWaypoint().bearing, step.second);
    }
    // Six seeks make four moves: -5000 and 500 share the first point, 1000 and 1999 the second.
    QCOMPARE(moved.size(), 4);
    QCOMPARE(player.CurrentWaypoint().latitude, -1.0);
    QCOMPARE(player.CurrentWaypoint().longitude, 1.0);
}

void TestGpsTrackPlayer::onlyAMoveIsAnnounced()
{
    // The second point has the first's position but a new leg and time.
    const QVector<Waypoint> track{At(0, 3, 3, 3), At(1000, 3, 3, 3), At(2000, 3, 4, 3)};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&track);
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    // Nothing has been announced so far, so even a seek to the start counts as a move.
    player.Seek(0);
    player.Seek(1000);
    QCOMPARE(moved.size(), 1);
    // A silent step leaves the stored waypoint as it was, bearing included, although the clock is
    // on the second leg by now.
    QCOMPARE(player.CurrentWaypoint().bearing, 0.0f);  // the first leg's, not the new 90
    player.Seek(2000);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(player.CurrentWaypoint().longitude, 4.0);
}

void TestGpsTrackPlayer::seekMovesTheClockButNotTheSeekBar()
{
    const QVector<Waypoint> track{At(0, 1, 1), At(1000, 2, 2)};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&track);
    QSignalSpy changed(&player, &GpsTrackPlayer::timeStampChanged);
    QSignalSpy ticked(&player, &GpsTrackPlayer::timeStampTicked);
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    // A seek reports through timeStampChanged only; timeStampTicked is left to the ticks. What
    // listens to ticks alone is therefore not moved by a seek.
    player.Seek(500);
    QCOMPARE(Times(changed), QList<qint64>{500});
    QCOMPARE(ticked.size(), 0);
    QCOMPARE(moved.size(), 1);
    QCOMPARE(WaypointOf(moved, 0).latitude, 1.0);
    QCOMPARE(player.CurrentTimestamp(), qint64(500));
    QVERIFY(!player.IsPlaying());
    // OnTick advances the clock even though the player is not playing: 500 + 200 = 700.
    player.OnTick();  // the clock goes on from the seek
    QCOMPARE(Times(ticked), QList<qint64>{700});
}

// The interval is 200 ms divided by the speed in whole numbers, so x3 gives 66. Speeds below 1
// count as 1, which also keeps 0 from being a divisor. The step in track time stays at 200 ms;
// only the pace of the ticks changes.
void TestGpsTrackPlayer::tickIntervalPerSpeed_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("interval");
    QTest::newRow("0 counts as 1") << 0 << 200;
    QTest::newRow("x1") << 1 << 200;
    QTest::newRow("x2") << 2 << 100;
    QTest::newRow("x3") << 3 << 66;
    QTest::newRow("x4") << 4 << 50;
    QTest::newRow("x5") << 5 << 40;
    QTest::newRow("negative plays slowest") << -3 << 200;
}

void TestGpsTrackPlayer::tickIntervalPerSpeed()
{
    QFETCH(int, speed);
    QFETCH(int, interval);
    GpsTrackPlayer player;
    player.Init();
    player.SetSpeed(speed);
    QCOMPARE(player.TickInterval(), interval);
}

void TestGpsTrackPlayer::speedChangeWhilePlayingKeepsPlaying()
{
    const QVector<Waypoint> track{At(0, 1, 1), At(60000, 2, 2)};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&track);
    player.Play();
    // Attached after Play, so that only a signal caused by the speed change would be counted.
    QSignalSpy playing(&player, &GpsTrackPlayer::PlayingChanged);
    player.SetSpeed(5);
    QVERIFY(player.IsPlaying());
    QCOMPARE(player.TickInterval(), 40);
    QCOMPARE(playing.size(), 0);
    player.Pause();
    player.SetSpeed(2);  // paused: stays paused
    QVERIFY(!player.IsPlaying());
}

void TestGpsTrackPlayer::setTrackPausesAndRewinds()
{
    const QVector<Waypoint> first{At(0, 1, 1), At(5000, 2, 2)};
    const QVector<Waypoint> second{At(100000, 7, 7), At(103000, 8, 8)};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&first);
    player.Play();
    // Moves the clock and keeps playing, so the new track has both a position and a running state
    // to reset.
    player.Seek(3000);
    QSignalSpy playing(&player, &GpsTrackPlayer::PlayingChanged);
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    QSignalSpy changed(&player, &GpsTrackPlayer::timeStampChanged);
    // A new track stops the player with one PlayingChanged but rewinds without a word: the clock
    // falls from 3000 to 0 with no time signal. A display has to be reset by whoever sets the
    // track.
    player.SetTrack(&second);
    QVERIFY(!player.IsPlaying());
    QCOMPARE(playing.size(), 1);
    QCOMPARE(moved.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(player.CurrentTimestamp(), qint64(0));
    // The duration is the span from first to last point, 103000 - 100000, whatever the start.
    QCOMPARE(player.Duration(), qint64(3000));
    QCOMPARE(player.CurrentWaypoint().latitude, 1.0);  // kept until the next move
}

void TestGpsTrackPlayer::emptyOrMissingTrackAnnouncesNothing_data()
{
    QTest::addColumn<bool>("withTrack");
    QTest::newRow("empty track") << true;
    QTest::newRow("no track") << false;
}

void TestGpsTrackPlayer::emptyOrMissingTrackAnnouncesNothing()
{
    QFETCH(bool, withTrack);
    // A named object, since the player is given its address and uses it until the end of the test.
    const QVector<Waypoint> empty;
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(withTrack ? &empty : nullptr);
    QCOMPARE(player.Duration(), qint64(0));
    QCOMPARE(player.CurrentTimestamp(), qint64(0));
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    QSignalSpy ticked(&player, &GpsTrackPlayer::timeStampTicked);
    // Without points there is nothing to limit the clock, so it takes 400 and the next tick makes
    // it 600.
    player.Seek(400);
    player.Play();
    // Play starts even with nothing to show; the first tick finds the clock past the duration of 0
    // and stops it.
    QVERIFY(player.IsPlaying());
    player.OnTick();
    QVERIFY(!player.IsPlaying());
    QCOMPARE(Times(ticked), (QList<qint64>{600, 0}));
    QCOMPARE(moved.size(), 0);
}

void TestGpsTrackPlayer::realTimerPlaysToTheEndAndStops()
{
    // Six ticks of 40 ms at speed x5.
    const QVector<Waypoint> track{At(0, 1, 1), At(500, 2, 2), At(1000, 3, 3)};
    GpsTrackPlayer player;
    player.Init();
    player.SetTrack(&track);
    player.SetSpeed(5);
    QSignalSpy moved(&player, &GpsTrackPlayer::waypointChanged);
    QSignalSpy ticked(&player, &GpsTrackPlayer::timeStampTicked);
    player.Play();
    // Waiting runs the event loop, which the player's timer needs in order to fire. It ends as
    // soon as the player stops, so the limit matters only on failure.
    QVERIFY(QTest::qWaitFor([&] { return !player.IsPlaying(); }, TestSupport::kComesWithinMs));
    QCOMPARE(Times(ticked), (QList<qint64>{200, 400, 600, 800, 1000, 1200, 0}));
    // The first point comes with Play, the second at 600, the first tick past its time of 500, and
    // the third at 1000.
    QCOMPARE(moved.size(), 3);
    QCOMPARE(player.CurrentWaypoint().latitude, 3.0);
}

// A core application is enough here: it supplies the event loop for the timer, and no widget is
// made.
QTEST_GUILESS_MAIN(TestGpsTrackPlayer)
#include "tst_gpstrackplayer.moc"
