// Plain value records that callers of EmulatorClient fill and read, so that
// nothing outside the client meets generated protocol types. Each mirrors the
// protocol message whose fields it carries; integers stand for the enums.
// Owned by their caller; no thread affinity.
#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

struct BatteryStateClient {
    bool hasBattery = true;
    bool isPresent = true;
    int charger = 1;  // AC
    int chargeLevel = 50;
    int health = 0;  // GOOD
    int status = 4;  // FULL
};

struct GpsStateClient {
    bool passiveUpdate = true;
    double latitude = 0;
    double longitude = 0;
    double speed = 0;
    double bearing = 0;
    double altitude = 0;
    int satellites = 4;
    double accuracy = 0;
};

struct NetworkStateClient {
    int type = 0;      // NetworkState.NetworkType
    int strength = 0;  // NetworkState.NetworkStrength
};

struct KeyboardEventClient {
    int codeType = 0;
    int eventType = 0;
    int keyCode = 0;
    std::string key;
    std::string text;
};

struct SensorValueClient {
    int target = 1;
    int status = 0;
    float data[3] = {0, 0, 0};
    int dataSize = 1;  // how many of data hold values
};

struct PhysicalModelValueClient {
    int status = 0;  // OK
    int target = 0;
    // Never sent: the values travel in a vector beside the record.
    std::vector<float> value;
};

// The Rotation message carried by an image request.
struct RotationClient {
    int rotation = 0;  // Rotation.SkinRotation
    double xAxis = 0;
    double yAxis = 0;
    double zAxis = 0;
};

struct ImageFormatClient {
    int format = 0;  // PNG
    RotationClient rotation;
    unsigned width = 0;
    unsigned height = 0;
    unsigned display = 0;
};

struct ImageClient {
    int format = 0;
    unsigned width = 0;
    unsigned height = 0;
    std::string image;  // the encoded picture's bytes
    unsigned seq = 0;
};

struct LogcatEntryClient {
    quint64 timestamp = 0;
    quint32 pid = 0;
    quint32 tid = 0;
    int level = 1;  // DEFAULT
    std::string tag;
    std::string msg;
};

struct LogMessageClient {
    std::string contents;
    qint64 start = 0;
    qint64 next = 0;
    int sort = 0;  // Text
    // Starts with one default entry (pid 0, tid 0, empty msg), which readers skip.
    std::vector<LogcatEntryClient> entries = std::vector<LogcatEntryClient>(1);
};

struct SnapshotParamClient {
    std::string fileName;
    bool snapshotIsValid = false;
    std::string logicalName;
    qint64 creationTime = 0;
    int displayWidget = 0;
    bool snapshotIsParent = false;
    std::string description;
    quint64 folderSize = 0;
    std::string imagePath;
    int retValue = 0;
};

struct SaveSnapshotOnExitClient {
    int saveCmd = 0;
    int metricsReport = 0;
};

struct RecordParamClient {
    std::string fileName;
    int width = 0;
    int height = 0;
    std::string endFileName;
};
