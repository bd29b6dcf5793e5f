// "marlek-settings.cfg" of the device folder: the panels' last values, theme and
// language, screenshot folder and the guest-screen window data. Every setter
// checks its value as its getter does and writes through at once. Loaded on
// the GUI thread at start-up; then any thread may read and write it (the
// guest watcher's threads do), each call under the file's lock.
#pragma once

#include "app/Config.h"

class UiConfig : public Config {
public:
    // seedLanguage: on a first start (no file yet, its folder present) store the
    // language of the host's locale, which creates the file.
    explicit UiConfig(const QString& path, bool seedLanguage = true);

    bool Load() override;

    double GetGpsLongitude() const;
    bool SetGpsLongitude(double value);
    double GetGpsAltitude() const;
    bool SetGpsAltitude(double value);
    double GetGpsLatitude() const;
    bool SetGpsLatitude(double value);
    double GetGpsBearing() const;
    bool SetGpsBearing(double value);

    int GetNetworkType() const;
    bool SetNetworkType(int value);
    int GetNetworkStrength() const;
    bool SetNetworkStrength(int value);

    int GetChargeLevel() const;
    bool SetChargeLevel(int value);
    QString GetChargeState() const;
    bool SetChargeState(const QString& value);
    // The stored charge state is "Charging" (exactly; anything else is not).
    bool IsCharging() const;

    double GetProximityLevel() const;
    bool SetProximityLevel(double value);
    double GetPressureLevel() const;
    bool SetPressureLevel(double value);
    double GetLightLevel() const;
    bool SetLightLevel(double value);
    double GetTemperatureLevel() const;
    bool SetTemperatureLevel(double value);
    double GetHumidityLevel() const;
    bool SetHumidityLevel(double value);
    double GetHeartRateLevel() const;
    bool SetHeartRateLevel(double value);
    int GetPaceLevel() const;
    bool SetPaceLevel(int value);
    double GetMagneticX() const;
    bool SetMagneticX(double value);
    double GetMagneticY() const;
    bool SetMagneticY(double value);
    double GetMagneticZ() const;
    bool SetMagneticZ(double value);
    double GetAccelX() const;
    bool SetAccelX(double value);
    double GetAccelY() const;
    bool SetAccelY(double value);
    double GetAccelZ() const;
    bool SetAccelZ(double value);
    double GetGyroscopeX() const;
    bool SetGyroscopeX(double value);
    double GetGyroscopeY() const;
    bool SetGyroscopeY(double value);
    double GetGyroscopeZ() const;
    bool SetGyroscopeZ(double value);

    QString GetThemeName() const;
    bool SetThemeName(const QString& value);
    QString GetLanguageName() const;
    bool SetLanguageName(const QString& value);
    // The default is stored and returned as literal text; nothing expands it.
    QString GetScreenshotSaveLocation() const;
    // Only a folder that exists is accepted.
    bool SetScreenshotSaveLocation(const QString& value);
    QString GetOvmName() const;
    bool SetOvmName(const QString& value);

    int GetGrpcPort() const;
    bool SetGrpcPort(int value);
    int GetWindowId() const;
    bool SetWindowId(int value);
    int GetScreenHeight() const;
    bool SetScreenHeight(int value);
    int GetScreenWidth() const;
    bool SetScreenWidth(int value);
    // Degrees; any integer in range, not only multiples of 90.
    int GetRotation() const;
    bool SetRotation(int value);
    int GetDeleteInvalidSnapshot() const;
    bool SetDeleteInvalidSnapshot(int value);
    int GetSaveSnapshotOnExit() const;
    bool SetSaveSnapshotOnExit(int value);

private:
    const bool seedLanguage;
};
