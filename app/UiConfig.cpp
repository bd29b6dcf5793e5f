/*
 * Turns tables of settings keys into typed getters and setters over the Config base class, and
 * stores a first language when no settings file exists yet. Each table row carries a key with its
 * limits or permitted words and its default, and the DEFINE macros expand the row into a pair of
 * methods that pass these to Config. A getter and its setter therefore cannot disagree about the
 * range. Load runs the base load first and may then write the language through one of the
 * generated setters.
 */
#include "app/UiConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <climits>

namespace {
// Shared by the list of permitted states and IsCharging, so the word that is accepted and the word
// that is tested stay the same.
constexpr char kChargingState[] = "Charging";
const QStringList kChargeStates = {kChargingState, "Discharging"};
const QStringList kThemes = {"light", "dark"};
const QStringList kLanguages = {"cn", "en"};
}  // namespace

// Ranged keys: name, key, min, max, default. The settings group is spelled
// "Settting" and the third sensor axis "Z": both are part of the file format.
#define UI_DOUBLE_KEYS(X)                                            \
    X(GpsLongitude, "/Gps/longitude", -180, 180, 116.0)              \
    X(GpsAltitude, "/Gps/altitude", -10000, 10000, 43.5)             \
    X(GpsLatitude, "/Gps/latitude", -90, 90, 40.0)                   \
    X(GpsBearing, "/Gps/bearing", 0, 359.99, 45.0)                   \
    X(ProximityLevel, "/Sensor/proximity.level", 0, 10, 1.0)         \
    X(PressureLevel, "/Sensor/pressure.level", 0, 1100, 1013.25)     \
    X(LightLevel, "/Sensor/light.level", 0, 40000, 0)                \
    X(TemperatureLevel, "/Sensor/temperature.level", -273.1, 100, 0) \
    X(HumidityLevel, "/Sensor/humidity.level", 0, 100, 0)            \
    X(HeartRateLevel, "/Sensor/heart.rate.level", 0, 255, 0)         \
    X(MagneticX, "/Sensor/magnetic.x.level", -1000, 1000, 0)         \
    X(MagneticY, "/Sensor/magnetic.y.level", -1000, 1000, 5.9)       \
    X(MagneticZ, "/Sensor/magnetic.Z.level", -1000, 1000, -48.4)     \
    X(AccelX, "/Sensor/accel.x.level", -9.81, 9.81, 0)               \
    X(AccelY, "/Sensor/accel.y.level", -9.81, 9.81, 0)               \
    X(AccelZ, "/Sensor/accel.Z.level", -9.81, 9.81, 0)               \
    X(GyroscopeX, "/Sensor/gyroscope.x.level", -60, 60, 0)           \
    X(GyroscopeY, "/Sensor/gyroscope.y.level", -60, 60, 0)           \
    X(GyroscopeZ, "/Sensor/gyroscope.Z.level", -60, 60, 0)

// The bounds are inclusive limits handed on as they stand; a new row also needs its Get and Set
// declared in the class, or the generated definitions do not compile.
#define UI_INT_KEYS(X)                                           \
    X(NetworkType, "/Network/type", 0, 7, 7)                     \
    X(NetworkStrength, "/Network/strength", 0, 4, 3)             \
    X(ChargeLevel, "/Battery/charge.level", 0, 100, 100)         \
    X(PaceLevel, "/Sensor/pace.level", 0, 100000, 0)             \
    X(GrpcPort, "grpcPort", 1024, 65535, 8554)                   \
    X(WindowId, "hw.windowId", 0, INT_MAX, 0)                    \
    X(ScreenHeight, "hw.height", 1, 4096, 1024)                  \
    X(ScreenWidth, "hw.width", 1, 4096, 1024)                    \
    X(Rotation, "hw.rotation", 0, 270, 0)                        \
    X(DeleteInvalidSnapshot, "/Snapshot/deleteinvalid", 0, 2, 0) \
    X(SaveSnapshotOnExit, "/Snapshot/saveonexit", 0, 2, 0)

// The permitted words are passed as a named list because the preprocessor would split a braced
// list at its commas into extra macro arguments.
#define UI_LISTED_KEYS(X)                                                 \
    X(ChargeState, "/Battery/charge.state", kChargeStates, "Discharging") \
    X(ThemeName, "/Settting/theme.name", kThemes, "light")                \
    X(LanguageName, "/Settting/language.name", kLanguages, "cn")

// The GpsBearing row, for example, becomes GetGpsBearing(), which calls GetDouble("/Gps/bearing",
// 0, 359.99, 45.0), and SetGpsBearing(value), which passes the same two bounds but no default.
#define DEFINE_DOUBLE(Name, key, min, max, def) \
    double UiConfig::Get##Name() const          \
    {                                           \
        return GetDouble(key, min, max, def);   \
    }                                           \
    bool UiConfig::Set##Name(double value)      \
    {                                           \
        return SetDouble(key, value, min, max); \
    }
#define DEFINE_INT(Name, key, min, max, def) \
    int UiConfig::Get##Name() const          \
    {                                        \
        return GetInt(key, min, max, def);   \
    }                                        \
    bool UiConfig::Set##Name(int value)      \
    {                                        \
        return SetInt(key, value, min, max); \
    }
#define DEFINE_LISTED(Name, key, list, def)        \
    QString UiConfig::Get##Name() const            \
    {                                              \
        return GetString(key, list, def);          \
    }                                              \
    bool UiConfig::Set##Name(const QString& value) \
    {                                              \
        return SetListed(key, value, list);        \
    }

// The 33 rows of the three tables yield 66 methods here.
UI_DOUBLE_KEYS(DEFINE_DOUBLE)
UI_INT_KEYS(DEFINE_INT)
UI_LISTED_KEYS(DEFINE_LISTED)
// Sources may be compiled together: the next one must not see these.
#undef DEFINE_LISTED
#undef DEFINE_INT
#undef DEFINE_DOUBLE
#undef UI_LISTED_KEYS
#undef UI_INT_KEYS
#undef UI_DOUBLE_KEYS

namespace {
constexpr char kScreenshotKey[] = "/Settting/screenshot.savelocation";
constexpr char kScreenshotDefault[] = "%userprofile%/Pictures";
constexpr char kOvmNameKey[] = "ovmName";
constexpr char kOvmNameDefault[] = "ovPhone";
}  // namespace

// The flag is only remembered here; Load acts on it.
UiConfig::UiConfig(const QString& path, bool seedLanguage)
    : Config(path), seedLanguage(seedLanguage)
{}

bool UiConfig::Load()
{
    // A failed base load ends here, so no language is written over settings that could not be
    // read.
    if (!Config::Load()) {
        return false;
    }
    const QFileInfo file(Path());
    // An existing file is left alone, even if it holds no language.
    if (file.isFile()) {
        return true;
    }
    // Only a device folder that exists gets a settings file: a name that names no
    // device must not leave a folder behind.
    if (!seedLanguage || !QFileInfo(file.absolutePath()).isDir()) {
        // Having no file is no failure: the getters have their defaults to fall back on.
        return true;
    }
    // Only the language counts, not the region, so any Chinese locale gives "cn" and a German one
    // "en". Without this step the table's default, "cn", would apply to both. The setter's result
    // becomes that of Load, so a failed write is reported as a failed load.
    const bool chinese = QLocale().language() == QLocale::Chinese;
    return SetLanguageName(chinese ? QStringLiteral("cn") : QStringLiteral("en"));
}

bool UiConfig::IsCharging() const
{
    return GetChargeState() == QLatin1String(kChargingState);
}

QString UiConfig::GetScreenshotSaveLocation() const
{
    return GetString(kScreenshotKey, QString::fromLatin1(kScreenshotDefault));
}

bool UiConfig::SetScreenshotSaveLocation(const QString& value)
{
    // The folder is tested first, so a refused value leaves the stored one untouched.
    return QDir(value).exists() && SetValue(kScreenshotKey, QVariant(value));
}

QString UiConfig::GetOvmName() const
{
    return GetString(kOvmNameKey, QString::fromLatin1(kOvmNameDefault));
}

bool UiConfig::SetOvmName(const QString& value)
{
    return SetValue(kOvmNameKey, QVariant(value));
}
