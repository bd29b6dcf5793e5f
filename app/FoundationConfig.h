// The device's "config.ini" (given with the device; only "hw.layout" is written
// back) and the engine's run file, whose "port.serial" addresses the device.
#pragma once

#include "app/Config.h"

class FoundationConfig : public Config {
public:
    using Config::Config;

    // The orientation words in the order of the window's orientation index.
    static const QStringList& OrientationNames();

    int GetLcdHeight() const;
    int GetLcdWidth() const;
    QString GetInitialOrientation() const;
    bool SetInitialOrientation(const QVariant& value);
    QString GetLayout() const;
    bool SetLayout(const QVariant& value);
    QString GetDeviceType() const;
    QString GetCameraBack() const;
    QString GetImageSysDir() const;
    double GetDiagonalSize() const;
    QString GetOvVersion() const;
    int GetOvApiVersion() const;
};

class FoundationRuntimeConfig : public Config {
public:
    using Config::Config;

    // 0 when the file, the key or a value in 5554..6554 is missing.
    int GetSerialPort() const;
};
