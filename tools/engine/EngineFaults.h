// How the stand-in engine behaves and misbehaves on request, read from the
// environment variables STANDIN_ENGINE_* (documented in tools/engine/README.md).
// A plain value; the engine copies what it needs.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class EngineRecord;

struct EngineFaults {
    static constexpr char kPrefix[] = "STANDIN_ENGINE_";

    enum class Shutdown {
        Normal,  // answer, save the snapshot, exit
        Fail,    // answer with an error status and keep running
        Hang,    // never answer (the caller's deadline ends the call); keep running
        Ignore,  // answer success but keep running
    };

    int listenDelayMs = 0;
    QString listenWhile;  // and does not listen while this file exists
    int bootMs = 300;
    bool neverRunning = false;
    int guestBootMs = 0;  // from RUNNING until the guest reports booted
    bool screenOnAtBoot = true;
    Shutdown shutdown = Shutdown::Normal;
    int saveMs = 100;   // saving the snapshot takes this long
    QString saveWhile;  // and goes on while this file exists
    // Once it has stopped serving, its process stays while this file exists,
    // as a real engine's does while it frees its memory and flushes its disks.
    QString exitWhile;
    // Keeps a copy of its listening socket until it exits, as a child it
    // started would: once the server has stopped, the copy listens no more.
    bool keepListener = false;
    int crashAfterMs = -1;  // abort() this long after start
    QString crashOnCall;    // abort() on the first call of this method
    int exitAfterMs = -1;   // end by itself this long after start
    int exitCode = 0;       // of every end the engine chooses
    int serialPort = 5554;  // "port.serial" of the run file
    bool heartbeatFails = false;
    bool parentWatch = true;        // ask to be ended when the front end dies
    QMap<QString, int> failCalls;   // method -> gRPC status code
    QMap<QString, int> delayCalls;  // method -> ms before the answer
    bool hasCameraEvents = false;
    QList<bool> cameraEvents;  // sent by streamCameraActiveEvent, then it ends

    // Values that do not parse keep their default and are listed in errors.
    static EngineFaults FromEnvironment(const QProcessEnvironment& env, QStringList* errors);

    // Records the event "crash" with fields, then abort()s without a core file.
    [[noreturn]] static void Crash(EngineRecord* record, const QJsonObject& fields);

    // "UNAVAILABLE" or "14"; -1 when it is neither.
    static int ParseStatusCode(const QString& text);
};
