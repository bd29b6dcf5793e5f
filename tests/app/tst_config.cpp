// Every key of config.ini, marlek-settings.cfg and the engine run file: its
// bounds, just outside them, its default, its setter; loading, seeding and the
// files' integrity.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QTest>

#include <cmath>
#include <functional>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"
#include "app/UiConfig.h"

namespace {
// One row describes a numeric key once, and several tests run from it: rangedRead and rangedWrite
// pick a row by its index, derive inputs from min, max and def, and reach the config class through
// get and set. Values travel as double even for int keys, which is exact because a double holds
// every int without rounding. Adding a key to a table below is enough to have its bounds, default
// and setter tested.
struct RangedKey {
    const char* key;
    double min, max, def;
    bool isInt;
    std::function<double(const Config&)> get;
    // An empty std::function throws when called. Only the foundation rows leave it null, and
    // rangedWrite walks the Ui table alone.
    std::function<bool(Config&, double)> set;  // null: the key has no setter
};

// Name is pasted into Get##Name and Set##Name, so UiConfig needs both methods with exactly that
// suffix. The casts from Config down to UiConfig are unchecked: a row built here may only be used
// with a UiConfig object, which is why the tests choose table and class by the same flag.
#define UI_D(Name, key, min, max, def)                                                   \
    RangedKey                                                                            \
    {                                                                                    \
        key, min, max, def, false,                                                       \
            [](const Config& c) { return static_cast<const UiConfig&>(c).Get##Name(); }, \
            [](Config& c, double v) { return static_cast<UiConfig&>(c).Set##Name(v); }   \
    }
// isInt is true here, so the tests step by a whole 1 outside the bounds and leave out the slack,
// nan and inf rows.
#define UI_I(Name, key, min, max, def)                                                           \
    RangedKey                                                                                    \
    {                                                                                            \
        key, min, max, def, true,                                                                \
            [](const Config& c) { return double(static_cast<const UiConfig&>(c).Get##Name()); }, \
            [](Config& c, double v) { return static_cast<UiConfig&>(c).Set##Name(int(v)); }      \
    }
// The same pattern for FoundationConfig, with the set field null. It may only be used with a
// FoundationConfig object.
#define FD_I(Name, key, min, max, def)                                              \
    RangedKey                                                                       \
    {                                                                               \
        key, min, max, def, true,                                                   \
            [](const Config& c) {                                                   \
                return double(static_cast<const FoundationConfig&>(c).Get##Name()); \
            },                                                                      \
            nullptr                                                                 \
    }

// The list is built on the first call and then shared, so an index stored in a data row still
// names the same key when the test body runs.
const QList<RangedKey>& UiRangedKeys()
{
    // The order matters: rangedRead_data has two extra rows that name entries by position, 6 for
    // the charge level and 25 for hw.height. Insert new keys at the end or adjust those numbers.
    // Spelling and case count too, as in "magnetic.Z.level", because the tests write the key by
    // this text and expect the getter to find it. The part between the slashes is the section of
    // the file, so "/Gps/longitude" is longitude under [Gps].
    static const QList<RangedKey> keys = {
        UI_D(GpsLongitude, "/Gps/longitude", -180, 180, 116.0),
        UI_D(GpsAltitude, "/Gps/altitude", -10000, 10000, 43.5),
        UI_D(GpsLatitude, "/Gps/latitude", -90, 90, 40.0),
        UI_D(GpsBearing, "/Gps/bearing", 0, 359.99, 45.0),
        UI_I(NetworkType, "/Network/type", 0, 7, 7),
        UI_I(NetworkStrength, "/Network/strength", 0, 4, 3),
        UI_I(ChargeLevel, "/Battery/charge.level", 0, 100, 100),
        UI_D(ProximityLevel, "/Sensor/proximity.level", 0, 10, 1.0),
        UI_D(PressureLevel, "/Sensor/pressure.level", 0, 1100, 1013.25),
        UI_D(LightLevel, "/Sensor/light.level", 0, 40000, 0),
        UI_D(TemperatureLevel, "/Sensor/temperature.level", -273.1, 100, 0),
        UI_D(HumidityLevel, "/Sensor/humidity.level", 0, 100, 0),
        UI_D(HeartRateLevel, "/Sensor/heart.rate.level", 0, 255, 0),
        UI_I(PaceLevel, "/Sensor/pace.level", 0, 100000, 0),
        UI_D(MagneticX, "/Sensor/magnetic.x.level", -1000, 1000, 0),
        UI_D(MagneticY, "/Sensor/magnetic.y.level", -1000, 1000, 5.9),
        UI_D(MagneticZ, "/Sensor/magnetic.Z.level", -1000, 1000, -48.4),
        UI_D(AccelX, "/Sensor/accel.x.level", -9.81, 9.81, 0),
        UI_D(AccelY, "/Sensor/accel.y.level", -9.81, 9.81, 0),
        UI_D(AccelZ, "/Sensor/accel.Z.level", -9.81, 9.81, 0),
        UI_D(GyroscopeX, "/Sensor/gyroscope.x.level", -60, 60, 0),
        UI_D(GyroscopeY, "/Sensor/gyroscope.y.level", -60, 60, 0),
        UI_D(GyroscopeZ, "/Sensor/gyroscope.Z.level", -60, 60, 0),
        UI_I(GrpcPort, "grpcPort", 1024, 65535, 8554),
        UI_I(WindowId, "hw.windowId", 0, 2147483647, 0),
        UI_I(ScreenHeight, "hw.height", 1, 4096, 1024),
        UI_I(ScreenWidth, "hw.width", 1, 4096, 1024),
        UI_I(Rotation, "hw.rotation", 0, 270, 0),
        UI_I(DeleteInvalidSnapshot, "/Snapshot/deleteinvalid", 0, 2, 0),
        UI_I(SaveSnapshotOnExit, "/Snapshot/saveonexit", 0, 2, 0),
    };
    return keys;
}

const QList<RangedKey>& FoundationRangedKeys()
{
    // diagonalSize is the one fractional key of this table, so its row is written out by hand
    // instead of through a macro.
    static const QList<RangedKey> keys = {
        FD_I(LcdHeight, "hw.lcd.height", 320, 4800, 2340),
        FD_I(LcdWidth, "hw.lcd.width", 320, 4800, 1080),
        FD_I(OvApiVersion, "ovApiVersion", 6, 30, 7),
        RangedKey{"diagonalSize", 4.5, 19.5, 6.5, false,
                  [](const Config& c) {
                      return static_cast<const FoundationConfig&>(c).GetDiagonalSize();
                  },
                  nullptr},
    };
    return keys;
}

// A key whose value must be one word of a fixed list. The ui flag selects both the file and the
// class the row is tested with, and it has to agree with the class that get and set cast to.
struct ListedKey {
    const char* key;
    QStringList allowed;
    QString def;
    std::function<QString(const Config&)> get;
    // Null for the foundation keys. listedKeys tests this field before it calls it.
    std::function<bool(Config&, const QString&)> set;
    bool ui;
};

const QList<ListedKey>& ListedKeys()
{
    const QStringList orientations = FoundationConfig::OrientationNames();
    // Turns a member function pointer into the getter a row needs. The inner lambda copies g,
    // because the parameter is gone by the time a test calls the getter.
    auto fd = [](QString (FoundationConfig::*g)() const) {
        return [g](const Config& c) { return (static_cast<const FoundationConfig&>(c).*g)(); };
    };
    auto ui = [](QString (UiConfig::*g)() const) {
        return [g](const Config& c) { return (static_cast<const UiConfig&>(c).*g)(); };
    };
    // The setter counterpart. The template-free signature accepts only setters that take one
    // QString and return bool, which is how a refusal reaches the test.
    auto uiSet = [](bool (UiConfig::*s)(const QString&)) {
        return [s](Config& c, const QString& v) { return (static_cast<UiConfig&>(c).*s)(v); };
    };
    // Each def is also one of the allowed words, so a refused value can look like an accepted one.
    // The rows for the other allowed words are what prove that a stored value is really read.
    static const QList<ListedKey> keys = {
        {"hw.initialOrientation", orientations, "portrait",
         fd(&FoundationConfig::GetInitialOrientation), nullptr, false},
        {"hw.layout", orientations, "portrait", fd(&FoundationConfig::GetLayout), nullptr, false},
        {"deviceType",
         {"phone", "tv", "wearable", "car"},
         "phone",
         fd(&FoundationConfig::GetDeviceType),
         nullptr,
         false},
        {"hw.camera.back",
         {"Emulated", "virtualscene"},
         "Emulated",
         fd(&FoundationConfig::GetCameraBack),
         nullptr,
         false},
        {"/Battery/charge.state",
         {"Charging", "Discharging"},
         "Discharging",
         ui(&UiConfig::GetChargeState),
         uiSet(&UiConfig::SetChargeState),
         true},
        {"/Settting/theme.name",
         {"light", "dark"},
         "light",
         ui(&UiConfig::GetThemeName),
         uiSet(&UiConfig::SetThemeName),
         true},
        {"/Settting/language.name",
         {"cn", "en"},
         "cn",
         ui(&UiConfig::GetLanguageName),
         uiSet(&UiConfig::SetLanguageName),
         true},
    };
    return keys;
}

// The same word with its first letter in the other case.
QString Capitalized(const QString& s)
{
    // The string must not be empty, since at(0) needs a character. It must also start with a
    // letter that has two cases, or the result equals the input and the checks for refusal would
    // fail. "Emulated" becomes "emulated", and "virtualscene" becomes "Virtualscene".
    const QChar first = s.at(0);
    return (first.isUpper() ? first.toLower() : first.toUpper()) + s.mid(1);
}
}  // namespace

// Qt Test calls init before every test function and again before every data row, so a row never
// sees a file that an earlier row wrote. Functions ending in _data fill the table for the function
// of the same name.
class TestConfig : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // reset deletes the previous QTemporaryDir, which removes that folder with its files. Both
        // paths set below name files that do not exist yet; a test that needs one writes it first.
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        uiPath_ = dir_->path() + "/marlek-settings.cfg";
        fdPath_ = dir_->path() + "/config.ini";
    }

    // A stored value is read back when inside its bounds (with the double slack)
    // and as the default otherwise; a missing key reads as the default.
    void rangedRead_data()
    {
        QTest::addColumn<bool>("ui");
        QTest::addColumn<int>("index");
        // Absent means a null QString, which is what rangedRead checks with isNull.
        QTest::addColumn<QString>("stored");  // empty: key absent
        QTest::addColumn<double>("expected");
        // Builds the same set of rows for either table. The ui flag and the index travel with the
        // row, since a RangedKey itself is not put in a column.
        auto add = [](bool ui, const QList<RangedKey>& keys) {
            for (int i = 0; i < keys.size(); ++i) {
                const RangedKey& k = keys[i];
                // For an int key the next value outside is 1 away. For a double the step has to be
                // larger than the tolerated slack: with latitude, 90.0000005 is still accepted and
                // returned as it stands, while 90.00001 gives the default 40.
                const double step = k.isInt ? 1 : 0.00001;
                const double slack = 0.0000005;
                auto row = [&](const char* what, const QString& stored, double expected) {
                    QTest::addRow("%s %s", k.key, what) << ui << i << stored << expected;
                };
                row("missing", QString(), k.def);
                // Seventeen significant digits bring a double back unchanged from text. The usual
                // six would also write 2147483647 as 2.14748e+09, which an int key could not read.
                row("min", QString::number(k.min, 'g', 17), k.min);
                row("max", QString::number(k.max, 'g', 17), k.max);
                row("below", QString::number(k.min - step, 'g', 17), k.def);
                row("above", QString::number(k.max + step, 'g', 17), k.def);
                if (!k.isInt) {
                    // The expected value is the stored one, not the bound: slack widens the range
                    // and does not clamp. QCOMPARE is fuzzy for doubles, but its relative
                    // tolerance of about 1e-12 is only 0.00000004 at 40000, far below the slack,
                    // so clamping would still be noticed.
                    row("min minus slack", QString::number(k.min - slack, 'g', 17), k.min - slack);
                    row("max plus slack", QString::number(k.max + slack, 'g', 17), k.max + slack);
                    // Comparisons with nan are false, so a range check written as "below min or
                    // above max" would let it through. This row requires the default.
                    row("nan", "nan", k.def);
                    row("inf", "inf", k.def);
                }
                // Text that is no number reads as 0, which then meets the bounds.
                row("letters", "abc", (k.min <= 0 && 0 <= k.max) ? 0 : k.def);
            }
        };
        add(true, UiRangedKeys());
        add(false, FoundationRangedKeys());
        // "2.5" is not an int, so it reads as 0 and is neither rounded nor cut to 2. The charge
        // level allows 0 and returns it, although its default is 100. In the next row hw.height
        // starts at 1, so the same 0 falls outside and gives 1024.
        QTest::newRow("fraction in an int key inside bounds")
            << true << 6 /* charge level */ << "2.5" << 0.0;
        QTest::newRow("fraction in an int key outside bounds")
            << true << 25 /* hw.height */ << "2.5" << 1024.0;
    }

    void rangedRead()
    {
        QFETCH(bool, ui);
        QFETCH(int, index);
        QFETCH(QString, stored);
        QFETCH(double, expected);
        // The flag that picks the table here also picks the path and the class below. Keep the
        // three together, because the getters cast without a check.
        const RangedKey& key = (ui ? UiRangedKeys() : FoundationRangedKeys()).at(index);
        const QString path = ui ? uiPath_ : fdPath_;
        if (!stored.isNull()) {
            // QSettings writes its changes at the latest in its destructor. The block ends before
            // the config is made, so the file is complete when Load reads it.
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue(key.key, stored);
        }
        std::unique_ptr<Config> config;
        if (ui) {
            config = std::make_unique<UiConfig>(path);
        } else {
            config = std::make_unique<FoundationConfig>(path);
        }
        // Load succeeds for the "missing" rows too, where no file was written: an absent file is
        // not an error.
        QVERIFY(config->Load());
        QCOMPARE(key.get(*config), expected);
    }

    // A setter accepts what its getter accepts, writes through at once, and
    // leaves the stored value alone when it refuses.
    void rangedWrite_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < UiRangedKeys().size(); ++i) {
            QTest::addRow("%s", UiRangedKeys()[i].key) << i;
        }
    }

    void rangedWrite()
    {
        QFETCH(int, index);
        const RangedKey& key = UiRangedKeys().at(index);
        UiConfig config(uiPath_);
        QVERIFY(config.Load());
        const double step = key.isInt ? 1 : 0.00001;

        // Setting max first and min second makes the following write a real change, and leaves min
        // as the value that the refusals must not disturb.
        QVERIFY(key.set(config, key.max));
        QVERIFY(key.set(config, key.min));
        // Reads the file through a separate QSettings while config is still alive, so a value kept
        // only in memory until destruction would fail here.
        QCOMPARE(QSettings(uiPath_, QSettings::IniFormat).value(key.key).toDouble(), key.min);
        QVERIFY(!key.set(config, key.min - step));
        QVERIFY(!key.set(config, key.max + step));
        if (!key.isInt) {
            QVERIFY(!key.set(config, std::nan("")));
            QVERIFY(key.set(config, key.max + 0.0000005));
            QCOMPARE(key.get(config), key.max + 0.0000005);
            // Puts min back after the slack check, as the reread below expects it.
            QVERIFY(key.set(config, key.min));
        }
        // A fresh object knows only the file, so this shows that none of the refused values got
        // there.
        UiConfig reread(uiPath_);
        QVERIFY(reread.Load());
        QCOMPARE(key.get(reread), key.min);
    }

    void listedKeys_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < ListedKeys().size(); ++i) {
            QTest::addRow("%s", ListedKeys()[i].key) << i;
        }
    }

    // List checks are case-sensitive; an empty value reads as the default.
    void listedKeys()
    {
        QFETCH(int, index);
        const ListedKey& key = ListedKeys().at(index);
        const QString path = key.ui ? uiPath_ : fdPath_;
        // Stores one value, then reads it through a new config object. An invalid QVariant removes
        // the key, while a null QString still makes a valid QVariant and is stored as an empty
        // value, so the two calls below test different cases.
        auto readStored = [&](const QVariant& stored) {
            {
                // The inner block ends the life of raw, which gets the change into the file before
                // Load.
                QSettings raw(path, QSettings::IniFormat);
                if (stored.isValid()) {
                    raw.setValue(key.key, stored);
                } else {
                    raw.remove(key.key);
                }
            }
            std::unique_ptr<Config> config;
            if (key.ui) {
                // The language row expects "cn" for a missing key whatever the locale of the
                // machine. Seeding, as in languageSeeding, could store "en" in its place. These
                // objects therefore pass false as the second argument, unlike the ones there.
                config = std::make_unique<UiConfig>(path, false);
            } else {
                config = std::make_unique<FoundationConfig>(path);
            }
            config->Load();
            return key.get(*config);
        };
        QCOMPARE(readStored(QVariant()), key.def);
        QCOMPARE(readStored(QString()), key.def);
        for (const QString& value : key.allowed) {
            QCOMPARE(readStored(value), value);
            QCOMPARE(readStored(Capitalized(value)), key.def);
        }
        if (key.set) {
            // Only rows with ui set have a setter, so path is the settings file here and the cast
            // to UiConfig inside set holds.
            UiConfig config(path, false);
            QVERIFY(config.Load());
            for (const QString& value : key.allowed) {
                QVERIFY(key.set(config, value));
                QCOMPARE(key.get(config), value);
                QVERIFY(!key.set(config, Capitalized(value)));
                // A refused word leaves the previous one in force, not the default.
                QCOMPARE(key.get(config), value);
            }
        }
    }

    void plainStringKeys()
    {
        {
            // The block closes raw and so writes the file before fd loads it. QSettings puts a key
            // without a section under [General], while other tests write such keys with no header
            // at all; both forms must load.
            QSettings raw(fdPath_, QSettings::IniFormat);
            raw.setValue("image.sysdir.1", "");
        }
        FoundationConfig fd(fdPath_);
        QVERIFY(fd.Load());
        // Unlike the listed keys, where an empty value counts as missing.
        QCOMPARE(fd.GetImageSysDir(), QString(""));  // present but empty: no default
        QCOMPARE(fd.GetOvVersion(), QStringLiteral("2.0.0.100"));

        UiConfig ui(uiPath_);
        QVERIFY(ui.Load());
        // The default comes back as literal text; the getter does not expand the variable in it.
        QCOMPARE(ui.GetScreenshotSaveLocation(), QStringLiteral("%userprofile%/Pictures"));
        QCOMPARE(ui.GetOvmName(), QStringLiteral("ovPhone"));
        // Free text, with no list of allowed words behind it.
        QVERIFY(ui.SetOvmName("anything at all"));
        QCOMPARE(ui.GetOvmName(), QStringLiteral("anything at all"));

        QVERIFY(ui.SetScreenshotSaveLocation(dir_->path()));
        // The folder has to exist when it is set. The refused path leaves the earlier one in
        // place.
        QVERIFY(!ui.SetScreenshotSaveLocation(dir_->path() + "/missing"));
        QCOMPARE(ui.GetScreenshotSaveLocation(), dir_->path());
    }

    void runFileSerialPort_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing key") << QString() << 0;
        // Both ends belong to the range, 5554 to 6554. Whatever lies outside reads as 0, which
        // cannot be mistaken for a port of the range.
        QTest::newRow("below range") << "5553" << 0;
        QTest::newRow("lowest") << "5554" << 5554;
        QTest::newRow("highest") << "6554" << 6554;
        QTest::newRow("above range") << "6555" << 0;
    }

    void runFileSerialPort()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        const QString path = dir_->path() + "/pid_1.ini";
        if (!stored.isNull()) {
            // The temporary QSettings dies at the end of this statement, so the file is written
            // before config loads it.
            QSettings(path, QSettings::IniFormat).setValue("port.serial", stored);
        }
        FoundationRuntimeConfig config(path);
        QVERIFY(config.Load());
        QCOMPARE(config.GetSerialPort(), expected);
    }

    void orientationSettersWriteUnchecked()
    {
        QFile file(fdPath_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hw.lcd.width=720\ndeviceType=tv\nhw.layout=portrait\n");
        // QFile buffers its writes; without the close, Load could find an empty file.
        file.close();
        FoundationConfig config(fdPath_);
        QVERIFY(config.Load());
        QVERIFY(config.SetLayout("landscape"));
        // The setter takes "sideways" and reports success. The list is checked only on reading,
        // where the unknown word turns into the default "portrait".
        QVERIFY(config.SetInitialOrientation("sideways"));
        FoundationConfig reread(fdPath_);
        QVERIFY(reread.Load());
        // "landscape" differs from the default and from what the file held, so it can only come
        // from the setter's write.
        QCOMPARE(reread.GetLayout(), QStringLiteral("landscape"));
        QCOMPARE(reread.GetInitialOrientation(), QStringLiteral("portrait"));
        // Every other key of the file keeps its value.
        QCOMPARE(reread.GetLcdWidth(), 720);
        QCOMPARE(reread.GetDeviceType(), QStringLiteral("tv"));
    }

    void keyInAnotherSectionIsAnotherKey()
    {
        QFile file(uiPath_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first longitude belongs to no section and the second to [Network], so /Gps/longitude
        // is missing and gives its default 116. Latitude under [Gps] is found, which shows that
        // the file was read at all.
        file.write("longitude=10\n[Network]\nlongitude=20\n[Gps]\nlatitude=30\n");
        file.close();
        UiConfig config(uiPath_);
        QVERIFY(config.Load());
        QCOMPARE(config.GetGpsLongitude(), 116.0);
        QCOMPARE(config.GetGpsLatitude(), 30.0);
    }

    // The first start of a device seeds the language from the locale; an
    // existing file is left alone and reads "cn" without the key.
    void languageSeeding_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("seeded");
        QTest::newRow("chinese") << "zh_CN"
                                 << "cn";
        QTest::newRow("taiwan chinese") << "zh_TW"
                                        << "cn";
        QTest::newRow("english") << "en_US"
                                 << "en";
        // A language other than Chinese ends up as "en", not only English.
        QTest::newRow("german") << "de_DE"
                                << "en";
    }

    void languageSeeding()
    {
        QFETCH(QString, locale);
        QFETCH(QString, seeded);
        // A default-constructed QLocale copies the current default, which is process-wide and must
        // be put back.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        UiConfig first(uiPath_);
        // The result is kept and checked after the locale is restored: a failing QVERIFY returns
        // at once and would leave the test's locale to the tests that follow.
        const bool loaded = first.Load();
        QLocale::setDefault(previous);
        QVERIFY(loaded);
        QVERIFY(QFileInfo(uiPath_).isFile());
        QCOMPARE(
            QSettings(uiPath_, QSettings::IniFormat).value("/Settting/language.name").toString(),
            seeded);

        // The second load runs with the restored locale. The write time has to stay, so even
        // rewriting the file with the same content would count as a change.
        const QDateTime written = QFileInfo(uiPath_).lastModified();
        UiConfig second(uiPath_);
        QVERIFY(second.Load());
        QCOMPARE(QFileInfo(uiPath_).lastModified(), written);
    }

    void existingFileWithoutLanguageReadsCn()
    {
        QFile file(uiPath_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Gps]\nlatitude=1\n");
        file.close();
        // With this locale, seeding would store "en", so reading "cn" shows that a file which
        // already exists is not seeded.
        QLocale::setDefault(QLocale("en_US"));
        UiConfig config(uiPath_);
        QVERIFY(config.Load());
        QLocale::setDefault(QLocale::system());
        QCOMPARE(config.GetLanguageName(), QStringLiteral("cn"));
    }

    // A name that names no device must not leave a folder with a settings file.
    void noSeedingWithoutDeviceFolder()
    {
        const QString path = dir_->path() + "/NoSuchDevice/marlek-settings.cfg";
        UiConfig config(path);
        // The load itself succeeds although neither the folder nor the file is there; only the
        // writing is left out.
        QVERIFY(config.Load());
        QVERIFY(!QFileInfo::exists(dir_->path() + "/NoSuchDevice"));
    }

    // A file that cannot be parsed fails the load and is never rewritten.
    void malformedFileFailsAndIsKept()
    {
        // The section header lacks its closing bracket, which makes the file unparsable.
        const QByteArray content = "[Gps\nlongitude=1\n";
        QFile file(uiPath_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        UiConfig config(uiPath_);
        QVERIFY(!config.Load());
        // 3 is a valid longitude, so the refusal comes from the failed load. Writing now would
        // replace content that was never read.
        QVERIFY(!config.SetGpsLongitude(3));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void managerLoadsBothFiles()
    {
        g_ovmHomeOverride.clear();
        // ConfigManager takes no path. It finds the files through the process-wide home and device
        // name, so both are set before it loads.
        SetOvmHome(dir_->path());
        g_ovmName = "Dev";
        // The folder has to exist already, because seeding does not create it.
        QVERIFY(QDir(dir_->path()).mkpath("Dev"));
        ConfigManager manager;
        QVERIFY(manager.Load());
        QCOMPARE(manager.GetUnreadableFile(), QString());
        QVERIFY(manager.GetUiConfig() && manager.GetFoundationConfig());
        QVERIFY(QFileInfo::exists(dir_->path() + "/Dev/marlek-settings.cfg"));
        QVERIFY(!QFileInfo::exists(dir_->path() + "/Dev/config.ini"));  // nothing wrote it
        // Load covers the two device files only, and the engine's run file has no config object
        // yet.
        QVERIFY(!manager.GetFoundationRuntimeConfig());

        QFile bad(dir_->path() + "/Dev/config.ini");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("[x\n");
        bad.close();
        // The settings file is still good at this point, so one unreadable file is enough to fail
        // the load.
        QVERIFY(!manager.Load());
        // Start-up names the file it could not read.
        QCOMPARE(manager.GetUnreadableFile(), bad.fileName());
        // Now both files are broken, and the settings file is the one reported.
        QFile badUi(dir_->path() + "/Dev/marlek-settings.cfg");
        QVERIFY(badUi.open(QIODevice::WriteOnly));
        badUi.write("[y\n");
        badUi.close();
        QVERIFY(!manager.Load());
        QCOMPARE(manager.GetUnreadableFile(), badUi.fileName());
        // The name outlives the test, unlike the temporary folder it belongs to.
        g_ovmName.clear();
    }

    // One object is written from several threads at once: no lost update, no
    // torn file.
    void concurrentWriters()
    {
        UiConfig config(uiPath_);
        QVERIFY(config.Load());
        QList<QFuture<bool>> futures;
        for (int t = 0; t < 4; ++t) {
            // The three writers each own one key and the fourth task only reads a key that nobody
            // writes, so the final values do not depend on how the threads interleave. config is
            // shared by reference, while t is copied because the loop goes on changing it.
            futures << QtConcurrent::run([&config, t] {
                bool ok = true;
                for (int i = 0; i < 50; ++i) {
                    switch (t) {
                    case 0:
                        // The values stay within the key's bounds, since i ends at 49, so a false
                        // result means a failed write and not a refusal.
                        ok &= config.SetChargeLevel(i);
                        break;
                    case 1:
                        ok &= config.SetNetworkStrength(i % 5);
                        break;
                    case 2:
                        ok &= config.SetGpsLatitude(i);
                        break;
                    default:
                        ok &= config.GetGpsLongitude() == 116.0;
                        break;
                    }
                }
                return ok;
            });
        }
        for (auto& f : futures) {
            // result() waits for the task, so all writing has ended before the file is read again.
            QVERIFY(f.result());
        }
        UiConfig reread(uiPath_);
        QVERIFY(reread.Load());
        // These are the last values of the loops: i ends at 49, and 49 % 5 is 4. A write that
        // saved an outdated copy of the other keys would leave an earlier number here.
        QCOMPARE(reread.GetChargeLevel(), 49);
        QCOMPARE(reread.GetNetworkStrength(), 4);
        QCOMPARE(reread.GetGpsLatitude(), 49.0);
    }

private:
    // Owns the folder on disk, which is deleted along with the object.
    std::unique_ptr<QTemporaryDir> dir_;
    QString uiPath_;
    QString fdPath_;
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file follows because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
