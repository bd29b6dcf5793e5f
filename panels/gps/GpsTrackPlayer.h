// Plays a time-sorted GPS track against a clock of its own: every tick moves
// the track time on by 200 ms and announces the position when it changed;
// the speed 1..5 only shortens the tick interval. GUI thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <QVector>

#include "panels/gps/Waypoint.h"

class GpsTrackPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playing READ IsPlaying NOTIFY PlayingChanged)

public:
    static constexpr qint64 kTickStepMs = 200;
    static constexpr int kMinSpeed = 1;

    explicit GpsTrackPlayer(QObject* parent = nullptr);
    ~GpsTrackPlayer() override;

    // Wires the clock; once, right after construction.
    void Init();

    bool IsPlaying() const;
    // Pauses, then plays this track (not owned; null for none) from its start.
    void SetTrack(const QVector<Waypoint>* newTrack);
    void Play();
    void Pause();
    // 0 counts as 1; a running clock restarts with the new interval.
    void SetSpeed(int newSpeed);
    void SetInterpolation(bool on);
    // offset: ms from the track's first point.
    void Seek(qint64 offset);

    // ms from the first point to the last; 0 without points.
    qint64 Duration() const;
    // The played time, ms from the first point.
    qint64 CurrentTimestamp() const;
    Waypoint CurrentWaypoint() const;
    // The clock's interval at the current speed, in ms.
    int TickInterval() const;

public slots:
    // One clock step; the timer calls it.
    void OnTick();

signals:
    // All emitted on the GUI thread: by the calls and by the clock's timer.

    // The announced position differs from the last one.
    void waypointChanged(Waypoint waypoint);
    // Every play and pause, also without a change.
    void PlayingChanged();
    // The clock only.
    void timeStampTicked(qint64 timestamp);
    // The clock and every seek.
    void timeStampChanged(qint64 timestamp);

private:
    qint64 FirstTimestamp() const;
    void UpdatePosition(qint64 time);
    void SetWaypoint(const Waypoint& waypoint);

    const QVector<Waypoint>* track = nullptr;
    Waypoint currentWaypoint;
    qint64 currentTime = 0;  // on the track's own time scale
    bool interpolate = false;
    int speed = kMinSpeed;
    QTimer timer;
};
