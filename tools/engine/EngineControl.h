// What the stand-in engine's owner (its main, tests in process) reads and
// switches on its control service, without the generated protocol's headers:
// those cost every test that runs the engine in process seconds of parsing.
// EngineService implements it; every member is safe on any thread.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <string>

#include "tools/standin/GuestState.h"

struct EngineSettings {
    QString ovmName;
    QString deviceDir;
    QString stateDir;     // of the guest state shared with the connector
    QString runFilePath;  // "pid_<pid>.ini"; empty writes none
    int lcdWidth = 1080;
    int lcdHeight = 2340;
    bool noSnapshot = false;
};

class EngineControl {
public:
    // A power key held this long leaves the screen on (the guest's power menu).
    static constexpr int kLongPressMs = 3000;
    static constexpr char kWindowRecordKeyPrefix[] = "TolmarEmulator_";
    static constexpr int kWindowRecordBytes = 45;

    virtual ~EngineControl() = default;

    // Called (on a server thread) when shutDownQemu has been accepted.
    virtual void SetShutdownHandler(std::function<void()> handler) = 0;
    // Ends every wait of a call (delays, held streams) so the server can stop.
    virtual void BeginStopping() = 0;

    virtual int VmState() const = 0;
    virtual void SetVmState(int state) = 0;  // records the change
    virtual void SetScreenOn(bool on) = 0;
    virtual void SetGuestBooted(bool booted) = 0;
    virtual void AddLogcat(int level, const std::string& tag, const std::string& message) = 0;
    virtual void AddSnapshot(const std::string& name, quint64 folderSize) = 0;

    // Switched at run time by tests; code 0 or a negative delay removes the fault.
    virtual void SetCallFault(const QString& method, int code) = 0;
    virtual void SetCallDelay(const QString& method, int ms) = 0;
    virtual void SetCameraEvents(const QList<bool>& events) = 0;

    virtual int Rotation() const = 0;
    // The display as getScreenshot shows it, in RGBA8888 rows without padding.
    virtual QByteArray DisplayPixels(int* width, int* height) const = 0;
    virtual QJsonObject LastWindowRecord() const = 0;
    virtual Standin::GuestState& Guest() = 0;
};
