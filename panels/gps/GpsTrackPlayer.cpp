/*
 * Turns timer ticks into positions along a borrowed track. Play, Seek and OnTick pass a time on
 * the track's own scale to UpdatePosition, which picks the leg and hands the point to SetWaypoint;
 * that announces it when it has moved. The time signals carry offsets from the first point
 * instead. Init must run once before Play, or no tick arrives, and the track must stay alive and
 * sorted by time until SetTrack replaces it.
 */
#include "panels/gps/GpsTrackPlayer.h"

#include <algorithm>

#include "panels/gps/InterpolateWaypoint.h"

GpsTrackPlayer::GpsTrackPlayer(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<Waypoint>("Waypoint");
    timer.setSingleShot(false);
}

GpsTrackPlayer::~GpsTrackPlayer() = default;

void GpsTrackPlayer::Init()
{
    connect(&timer, &QTimer::timeout, this, &GpsTrackPlayer::OnTick);
}

bool GpsTrackPlayer::IsPlaying() const
{
    return timer.isActive();
}

void GpsTrackPlayer::SetTrack(const QVector<Waypoint>* newTrack)
{
    Pause();
    track = newTrack;
    currentTime = FirstTimestamp();
}

void GpsTrackPlayer::Play()
{
    UpdatePosition(currentTime);
    timer.start(TickInterval());
    emit PlayingChanged();
}

void GpsTrackPlayer::Pause()
{
    timer.stop();
    emit PlayingChanged();
}

void GpsTrackPlayer::SetSpeed(int newSpeed)
{
    speed = newSpeed == 0 ? kMinSpeed : newSpeed;
    if (timer.isActive()) {
        timer.start(TickInterval());
    }
}

void GpsTrackPlayer::SetInterpolation(bool on)
{
    interpolate = on;
}

void GpsTrackPlayer::Seek(qint64 offset)
{
    currentTime = FirstTimestamp() + offset;
    emit timeStampChanged(offset);
    UpdatePosition(currentTime);
}

qint64 GpsTrackPlayer::Duration() const
{
    if (!track || track->isEmpty()) {
        return 0;
    }
    return track->constLast().timestamp - track->constFirst().timestamp;
}

qint64 GpsTrackPlayer::CurrentTimestamp() const
{
    return currentTime - FirstTimestamp();
}

Waypoint GpsTrackPlayer::CurrentWaypoint() const
{
    return currentWaypoint;
}

// Speed 5 gives 200 / 5 = 40 ms between ticks, each still worth 200 ms of track.
int GpsTrackPlayer::TickInterval() const
{
    // A negative speed has no meaning; it plays as the slowest, not backwards.
    return static_cast<int>(kTickStepMs) / std::max(speed, kMinSpeed);
}

void GpsTrackPlayer::OnTick()
{
    currentTime += kTickStepMs;
    emit timeStampChanged(CurrentTimestamp());
    emit timeStampTicked(CurrentTimestamp());
    UpdatePosition(currentTime);
    // Strictly greater: a 1000 ms track shows its last point at 1000 and stops on the tick to
    // 1200.
    if (CurrentTimestamp() > Duration()) {
        // The last point stays announced; the clock goes back to the start.
        Pause();
        currentTime = FirstTimestamp();
        emit timeStampChanged(CurrentTimestamp());
        emit timeStampTicked(CurrentTimestamp());
    }
}

qint64 GpsTrackPlayer::FirstTimestamp() const
{
    return track && !track->isEmpty() ? track->constFirst().timestamp : 0;
}

void GpsTrackPlayer::UpdatePosition(qint64 time)
{
    currentTime = time;
    // Without points there is no position to announce.
    if (!track || track->isEmpty()) {
        return;
    }
    const QVector<Waypoint>& points = *track;
    const int n = points.size();
    Waypoint position;
    if (n < 2) {
        position = points.constFirst();
    } else if (time <= points.constFirst().timestamp) {
        // Fraction 0 gives the first point's position with the bearing of the first leg.
        position = InterpolateWaypoint(points.at(0), points.at(1), 0);
    } else if (time >= points.constLast().timestamp) {
        position = InterpolateWaypoint(points.at(n - 2), points.at(n - 1), 1);
    } else {
        // The time lies strictly between the ends here, so next is neither the first point nor
        // past the last, and next + 1 exists when the times are equal.
        const auto next =
            std::lower_bound(points.cbegin(), points.cend(), time,
                             [](const Waypoint& point, qint64 t) { return point.timestamp < t; });
        if (next->timestamp == time) {
            position = InterpolateWaypoint(*next, *(next + 1), 0);
        } else {
            const auto prev = next - 1;
            // prev is earlier than time and next later, so the divisor is above zero: 1400 between
            // 1000 and 2000 gives 0.4. Without interpolation the position waits at prev.
            const double fraction = interpolate
                                        ? static_cast<double>(time - prev->timestamp) /
                                              static_cast<double>(next->timestamp - prev->timestamp)
                                        : 0;
            position = InterpolateWaypoint(*prev, *next, fraction);
        }
    }
    position.timestamp = time;
    SetWaypoint(position);
}

void GpsTrackPlayer::SetWaypoint(const Waypoint& waypoint)
{
    // Time and bearing are left out of the comparison, so while the position stands still the held
    // waypoint keeps its earlier timestamp.
    if (waypoint.latitude == currentWaypoint.latitude &&
        waypoint.longitude == currentWaypoint.longitude &&
        waypoint.altitude == currentWaypoint.altitude) {
        return;
    }
    currentWaypoint = waypoint;
    emit waypointChanged(waypoint);
}
