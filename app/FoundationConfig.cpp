/*
 * Each getter ties one key to its accepted range or word list and its fallback, and leaves the
 * reading to the inherited typed readers. The two setters hand their value to SetValue. Nothing is
 * kept in members here, so a getter's limits and fallback are found in its one line.
 */
#include "app/FoundationConfig.h"

namespace {
const QStringList kDeviceTypes = {"phone", "tv", "wearable", "car"};
const QStringList kCameraBack = {"Emulated", "virtualscene"};
const QString kPortrait = QStringLiteral("portrait");
}  // namespace

const QStringList& FoundationConfig::OrientationNames()
{
    // Built on the first call and alive until exit, so the returned reference stays good. The
    // order carries meaning: inserting or sorting words would shift the index of the others.
    static const QStringList names = {"portrait", "reverse_landscape", "reverse_portrait",
                                      "landscape"};
    return names;
}

int FoundationConfig::GetLcdHeight() const
{
    // Limits come first, the fallback last. With the width's fallback of 1080 this gives an
    // upright screen, in keeping with the portrait fallback of the orientation and layout.
    return GetInt("hw.lcd.height", 320, 4800, 2340);
}

int FoundationConfig::GetLcdWidth() const
{
    return GetInt("hw.lcd.width", 320, 4800, 1080);
}

QString FoundationConfig::GetInitialOrientation() const
{
    return GetString("hw.initialOrientation", OrientationNames(), kPortrait);
}

bool FoundationConfig::SetInitialOrientation(const QVariant& value)
{
    return SetValue("hw.initialOrientation", value);
}

QString FoundationConfig::GetLayout() const
{
    return GetString("hw.layout", OrientationNames(), kPortrait);
}

bool FoundationConfig::SetLayout(const QVariant& value)
{
    return SetValue("hw.layout", value);
}

QString FoundationConfig::GetDeviceType() const
{
    return GetString("deviceType", kDeviceTypes, QStringLiteral("phone"));
}

QString FoundationConfig::GetCameraBack() const
{
    return GetString("hw.camera.back", kCameraBack, QStringLiteral("Emulated"));
}

QString FoundationConfig::GetImageSysDir() const
{
    return GetString("image.sysdir.1", QStringLiteral("system-image/Phone_x86/2.0.0.0/"));
}

double FoundationConfig::GetDiagonalSize() const
{
    return GetDouble("diagonalSize", 4.5, 19.5, 6.5);
}

QString FoundationConfig::GetOvVersion() const
{
    return GetString("ovVersion", QStringLiteral("2.0.0.100"));
}

int FoundationConfig::GetOvApiVersion() const
{
    return GetInt("ovApiVersion", 6, 30, 7);
}

int FoundationRuntimeConfig::GetSerialPort() const
{
    // The fallback 0 lies outside the accepted range, so a caller can tell it from a real port.
    return GetInt("port.serial", 5554, 6554, 0);
}
