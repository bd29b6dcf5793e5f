// The virtual-sensor panel against the stand-in engine: the rows per device
// type, what each editor stores and sends (value boxes, slider drags, axis
// spin boxes), what its patterns let through, the stored values replayed at
// the guest's start (within their limits), the feature switch, the help
// address and the texts after a language switch.
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/VirtualSensorModule.h"
#include "panels/controls/DoubleSpinBox.h"
#include "panels/WidgetVirtualSensor.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "tests/support/UrlRecorder.h"
#include "uikit/Skin.h"

namespace {
// setSensor targets.
enum : int {
    kAcceleration = 0,
    kGyroscope = 1,
    kMagnetic = 2,
    kTemperature = 4,
    kProximity = 5,
    kLight = 6,
    kPressure = 7,
    kHumidity = 8,
    kHeartRate = 14,
    kStepCounter = 15,
};

using Vector = QList<double>;

// The value a float carries.
double F(double value)
{
    // The round trip rounds to the nearest float. 9.81 comes back as roughly 9.8100004, while 72.5
    // or -7.5 come back unchanged, so the expected values below need F() just where the number has
    // no exact float form.
    return double(float(value));
}

// The panel picks its rows from the loaded skin, so a test that wants another device type calls
// this before NewPanel().
void LoadSkin(const QString& type)
{
    Skin::GetInstance()->Load(type, 480, 480, 0);
}

// The settings file of the device, rewritten and loaded again.
bool WriteSettings(TestSupport::DeviceFolder& device, const QByteArray& sensorGroup)
{
    // The file is replaced as a whole, so a sensor key left out of sensorGroup is really missing
    // and its getter gives the default. Load() runs only if the write succeeded.
    return TestSupport::WriteFile(device.Folder() + QStringLiteral("/marlek-settings.cfg"),
                                  "[Settting]\nlanguage.name=en\ntheme.name=light\n"
                                  "[Sensor]\n" +
                                      sensorGroup) &&
           ConfigManager::GetInstance()->Load();
}

// Clearing first makes the keys replace the old text instead of adding to it. The keys pass
// through the box's validator one by one, and Return commits the text, which QLineEdit does only
// for input the validator accepts.
void Type(QLineEdit* box, const QString& text)
{
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}
}  // namespace

// One engine serves the whole run, while the device folder, the module and the panel are made anew
// for each test. A test writes settings or loads a skin first, then builds the panel, acts on its
// editors, and reads the outcome from the settings, the widgets and the recorded engine calls.
class TestWidgetVirtualSensor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(engine_.IsReady());
        QVERIFY(TestSupport::UseProgramLook());
    }
    // The wearable skin is the starting point because it has the heart-rate and pace rows that
    // other types lack. Clearing the engine comes last, so that requests recorded before the test
    // body do not count in Sent().
    void init()
    {
        device_ = std::make_unique<TestSupport::DeviceFolder>();
        QVERIFY(device_->IsValid());
        LoadSkin(Skin::kWearable);
        module_ = std::make_unique<VirtualSensorModule>(engine_.Client(), nullptr);
        engine_.Clear();
    }
    // The reverse of the order of creation: the panel was given the bare module pointer, so it has
    // to go before the module, and the device folder goes when neither is left.
    void cleanup()
    {
        panel_.reset();
        module_.reset();
        device_.reset();
    }

    void rowsPerDeviceType_data();
    void rowsPerDeviceType();
    void storedValuesReplayedAtGuestStart_data();
    void storedValuesReplayedAtGuestStart();
    void valueChangedWhileBootingIsKept();
    void typedValueStoredAndSent_data();
    void typedValueStoredAndSent();
    void sameSliderValueSendsNothing();
    void patternsAdmitTheRangeOnly_data();
    void patternsAdmitTheRangeOnly();
    void draggedSliderSendsEveryPosition();
    void axisChangeSendsStoredOtherAxes();
    void axisSpinBoxRefusesOutOfPattern();
    void featureSwitchOnlyEnablesRows();
    void helpAndTextsFollowTheLanguage();

private:
    // The panel reads the skin while it is built, so LoadSkin() and WriteSettings() have to come
    // before this call. The list of opened addresses starts empty for every panel. The test class
    // keeps ownership of the returned pointer.
    WidgetVirtualSensor* NewPanel()
    {
        opened_.clear();
        panel_ = std::make_unique<WidgetVirtualSensor>(module_.get(),
                                                       TestSupport::RecordUrls(opened_), nullptr);
        return panel_.get();
    }
    // Gives null if the panel has no box of that name, and most callers use the result unchecked,
    // so the name must match the object name exactly.
    QLineEdit* Box(const char* name) const
    {
        return panel_->findChild<QLineEdit*>(QLatin1String(name));
    }
    // Magnetic x, y, z, acceleration x, y, z, gyroscope x, y, z.
    QList<DoubleSpinBox*> SpinBoxes() const { return panel_->findChildren<DoubleSpinBox*>(); }

    // Every setSensor call that reached the engine, in order, once the
    // module has sent all it was given.
    QList<QPair<int, Vector>> Sent()
    {
        // Stopping the module is what flushes its pending calls, so reading the record before this
        // could miss some. It also means a test calls Sent() once, after its last change to the
        // panel.
        module_->Stop();
        QList<QPair<int, Vector>> calls;
        // A request holds the sensor number under "target" and its three numbers under "value",
        // "data". Passing them through F() turns a recorded 9.81 back into the double a float of
        // 9.81 gives, which is what the tests compare with.
        for (const QJsonObject& request : engine_.Requests("setSensor")) {
            Vector values;
            for (const QJsonValue& v : request.value("value").toObject().value("data").toArray()) {
                // The record writes floats in their shortest form.
                values << F(v.toDouble());
            }
            calls << qMakePair(request.value("target").toInt(), values);
        }
        return calls;
    }
    // Calls come in the order they were sent, so a later one for the same target overwrites the
    // earlier. Tests that care about the final state use this and need not fix how many calls led
    // to it.
    static QMap<int, Vector> LastPerTarget(const QList<QPair<int, Vector>>& calls)
    {
        QMap<int, Vector> last;
        for (const auto& call : calls) {
            last[call.first] = call.second;
        }
        return last;
    }

    // Members are destroyed from the last to the first, so the panel goes before the address list
    // its recorder writes to, before the module it points to and before the engine.
    TestSupport::ModuleEngine engine_;
    std::unique_ptr<TestSupport::DeviceFolder> device_;
    std::unique_ptr<VirtualSensorModule> module_;
    QList<QUrl> opened_;  // what the latest panel opened
    std::unique_ptr<WidgetVirtualSensor> panel_;
};

// The row count also tells the test whether the type is a wearable: 5 means the extra heart-rate
// and pace row is there, 4 means it is not.
void TestWidgetVirtualSensor::rowsPerDeviceType_data()
{
    QTest::addColumn<QString>("deviceType");
    QTest::addColumn<int>("gridRows");
    QTest::newRow("phone") << QString(Skin::kPhone) << 4;
    QTest::newRow("tv") << QString(Skin::kTv) << 4;
    QTest::newRow("car") << QString(Skin::kCar) << 4;
    QTest::newRow("wearable") << QString(Skin::kWearable) << 5;
}

void TestWidgetVirtualSensor::rowsPerDeviceType()
{
    QFETCH(QString, deviceType);
    QFETCH(int, gridRows);
    LoadSkin(deviceType);
    NewPanel();
    // The cast gives null for any other kind of layout, and the check after it ends the test
    // before the row count is read.
    auto* grid = qobject_cast<QGridLayout*>(
        panel_->findChild<QWidget*>(QStringLiteral("content"))->layout());
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), gridRows);
    const bool wearable = gridRows == 5;
    QCOMPARE(panel_->findChild<QLabel*>(QStringLiteral("heartratelabel")) != nullptr, wearable);
    QCOMPARE(panel_->findChild<QLabel*>(QStringLiteral("pacelabel")) != nullptr, wearable);
    // Heart rate and pace bring one help button each, which makes the difference between 8 and 10.
    QCOMPARE(panel_->findChildren<QToolButton*>(QStringLiteral("helpButton")).size(),
             wearable ? 10 : 8);
    for (const char* name : {"humiditySlider", "proximitySlider", "lightSlider",
                             "temperatureSlider", "pressureSlider"}) {
        QVERIFY2(panel_->findChild<QSlider*>(QLatin1String(name)), name);
    }
    // Three axes each for the magnetic, acceleration and gyroscope sensors, whatever the device
    // type.
    QCOMPARE(SpinBoxes().size(), 9);
    QCOMPARE(panel_->objectName(), QStringLiteral("virtualsensorWidget"));
    QVERIFY(panel_->isActive());
}

void TestWidgetVirtualSensor::storedValuesReplayedAtGuestStart_data()
{
    QTest::addColumn<QString>("deviceType");
    QTest::newRow("wearable") << QString(Skin::kWearable);
    // The heart-rate and pace rows are not shown, their values still go out.
    QTest::newRow("phone") << QString(Skin::kPhone);
}

void TestWidgetVirtualSensor::storedValuesReplayedAtGuestStart()
{
    QFETCH(QString, deviceType);
    // Proximity out of range and the gyroscope missing: their defaults.
    QVERIFY(WriteSettings(*device_,
                          "heart.rate.level=72.5\npace.level=1234\nhumidity.level=45.5\n"
                          "magnetic.x.level=1.5\nmagnetic.y.level=-2.25\nmagnetic.Z.level=30\n"
                          "proximity.level=50\nlight.level=1200.5\n"
                          "temperature.level=-273.1\npressure.level=1000.5\n"
                          "accel.x.level=9.81\naccel.y.level=0\naccel.Z.level=-9.81\n"));
    LoadSkin(deviceType);
    NewPanel();
    // Nothing before the guest has started.
    QCOMPARE(Box("mHumidityValueBox")->text(), QStringLiteral("0.0"));
    QCOMPARE(SpinBoxes().at(0)->value(), 0.0);

    // No event loop runs between this signal and the checks below, so the replay has to be
    // complete when the emit returns.
    emit SignalStation::GetInstance()->OsStartIsOk();

    QCOMPARE(Box("mHumidityValueBox")->text(), QStringLiteral("45.5"));
    // The stored 50 lies above the upper limit of 10, so the default 1.0 is shown, and the same
    // value is expected at the engine further down.
    QCOMPARE(Box("mProximityValueBox")->text(), QStringLiteral("1.0"));
    QCOMPARE(Box("mLightValueBox")->text(), QStringLiteral("1200.5"));
    QCOMPARE(Box("mTemperatureValueBox")->text(), QStringLiteral("-273.1"));
    QCOMPARE(Box("mPressureValueBox")->text(), QStringLiteral("1000.50"));
    // Sliders hold whole numbers, so each counts in the smallest step of its box: hundredths for
    // pressure (1000.50 becomes 100050), tenths for temperature (-273.1 becomes -2731) and single
    // steps for pace (1234).
    QCOMPARE(panel_->findChild<QSlider*>(QStringLiteral("pressureSlider"))->value(), 100050);
    QCOMPARE(panel_->findChild<QSlider*>(QStringLiteral("temperatureSlider"))->value(), -2731);
    const QList<DoubleSpinBox*> spins = SpinBoxes();
    // In the order of SpinBoxes(): magnetic, acceleration, gyroscope. The last three are zero
    // because the settings hold no gyroscope keys.
    const QList<double> shown = {1.5, -2.25, 30, 9.81, 0, -9.81, 0, 0, 0};
    for (int i = 0; i < spins.size(); ++i) {
        QCOMPARE(spins.at(i)->value(), shown.at(i));
    }
    if (deviceType == Skin::kWearable) {
        QCOMPARE(Box("mHeartRateValueBox")->text(), QStringLiteral("72.5"));
        QCOMPARE(Box("mPaceValueBox")->text(), QStringLiteral("1234"));
        QCOMPARE(panel_->findChild<QSlider*>(QStringLiteral("paceSlider"))->value(), 1234);
    }

    // Ten targets are expected for the phone as well, though it has no heart-rate or pace box to
    // look at. A sensor with a single value carries it in the first place, followed by two zeros.
    const QMap<int, Vector> last = LastPerTarget(Sent());
    QCOMPARE(last.size(), 10);
    QCOMPARE(last.value(kHeartRate), (Vector{72.5, 0, 0}));
    QCOMPARE(last.value(kStepCounter), (Vector{1234, 0, 0}));
    QCOMPARE(last.value(kHumidity), (Vector{45.5, 0, 0}));
    QCOMPARE(last.value(kMagnetic), (Vector{1.5, -2.25, 30}));
    QCOMPARE(last.value(kProximity), (Vector{1, 0, 0}));
    QCOMPARE(last.value(kLight), (Vector{1200.5, 0, 0}));
    QCOMPARE(last.value(kTemperature), (Vector{F(-273.1), 0, 0}));
    QCOMPARE(last.value(kPressure), (Vector{1000.5, 0, 0}));
    QCOMPARE(last.value(kAcceleration), (Vector{F(9.81), 0, F(-9.81)}));
    QCOMPARE(last.value(kGyroscope), (Vector{0, 0, 0}));
    // The replay rewrote the settings with the values they held.
    QCOMPARE(device_->Ui()->GetHumidityLevel(), 45.5);
    // Compared without F(): the settings keep the full double, and only the value sent to the
    // engine is narrowed to a float.
    QCOMPARE(device_->Ui()->GetAccelZ(), -9.81);
}

// A value set while the guest boots is what the start sends, not the value
// stored when the panel was built.
void TestWidgetVirtualSensor::valueChangedWhileBootingIsKept()
{
    QVERIFY(WriteSettings(*device_, "humidity.level=12.5\nmagnetic.x.level=4\n"));
    NewPanel();
    // Both changes are made before the start signal, so they have to replace the stored 12.5 and 4
    // in the settings, from which the replay must not bring the old values back.
    Type(Box("mHumidityValueBox"), QStringLiteral("30"));
    SpinBoxes().at(0)->setValue(-7.5);
    QCOMPARE(device_->Ui()->GetHumidityLevel(), 30.0);

    emit SignalStation::GetInstance()->OsStartIsOk();

    QCOMPARE(Box("mHumidityValueBox")->text(), QStringLiteral("30.0"));
    QCOMPARE(SpinBoxes().at(0)->value(), -7.5);
    QCOMPARE(device_->Ui()->GetHumidityLevel(), 30.0);
    QCOMPARE(device_->Ui()->GetMagneticX(), -7.5);
    const QMap<int, Vector> last = LastPerTarget(Sent());
    QCOMPARE(last.value(kHumidity), (Vector{30, 0, 0}));
    // The settings file has no y or z for the magnetic sensor, so the defaults 5.9 and -48.4 go
    // out beside the changed x.
    QCOMPARE(last.value(kMagnetic), (Vector{-7.5, F(5.9), F(-48.4)}));
}

// "shown" is the text after Return, "stored" the double in the settings and "sent" the float at
// the engine; the last two differ for -273.1 and 1013.2. The targets are cast to int because the
// column type has to match exactly.
void TestWidgetVirtualSensor::typedValueStoredAndSent_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("target");
    QTest::addColumn<double>("sent");
    QTest::newRow("heart rate") << QByteArray("mHeartRateValueBox") << "25.5"
                                << "25.5" << 25.5 << int(kHeartRate) << 25.5;
    // The box ends up showing "255.0", a text its own pattern refuses when typed. That works
    // because a validator limits user input and not text set by code.
    QTest::newRow("heart rate 255") << QByteArray("mHeartRateValueBox") << "255"
                                    << "255.0" << 255.0 << int(kHeartRate) << 255.0;
    QTest::newRow("pace") << QByteArray("mPaceValueBox") << "99999"
                          << "99999" << 99999.0 << int(kStepCounter) << 99999.0;
    QTest::newRow("pace upper bound") << QByteArray("mPaceValueBox") << "100000"
                                      << "100000" << 100000.0 << int(kStepCounter) << 100000.0;
    QTest::newRow("humidity") << QByteArray("mHumidityValueBox") << "7"
                              << "7.0" << 7.0 << int(kHumidity) << 7.0;
    QTest::newRow("proximity upper bound") << QByteArray("mProximityValueBox") << "10.0"
                                           << "10.0" << 10.0 << int(kProximity) << 10.0;
    QTest::newRow("light upper bound") << QByteArray("mLightValueBox") << "40000"
                                       << "40000.0" << 40000.0 << int(kLight) << 40000.0;
    QTest::newRow("temperature lower bound")
        << QByteArray("mTemperatureValueBox") << "-273.1"
        << "-273.1" << -273.1 << int(kTemperature) << F(-273.1);
    // Pressure is the one box with two decimals, so "1013" is filled up with two zeros and
    // "1013.2" with one.
    QTest::newRow("pressure padded to two decimals")
        << QByteArray("mPressureValueBox") << "1013"
        << "1013.00" << 1013.0 << int(kPressure) << 1013.0;
    QTest::newRow("pressure padded from one decimal")
        << QByteArray("mPressureValueBox") << "1013.2"
        << "1013.20" << 1013.2 << int(kPressure) << F(1013.2);
}

void TestWidgetVirtualSensor::typedValueStoredAndSent()
{
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(int, target);
    QFETCH(double, sent);
    NewPanel();
    QLineEdit* edit = Box(box.constData());
    QVERIFY(edit);
    Type(edit, typed);
    QCOMPARE(edit->text(), shown);
    const QList<QPair<int, Vector>> calls = Sent();
    // One call in all: "25.5" takes four keys and a Return, yet the half-typed values 2 and 25
    // must not reach the engine.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().first, target);
    QCOMPARE(calls.first().second, (Vector{sent, 0, 0}));

    // All the settings are read into one map so that the row's box name can pick the one to
    // compare. The pace getter gives no double, hence its cast.
    const QMap<QByteArray, double> storedNow = {
        {"mHeartRateValueBox", device_->Ui()->GetHeartRateLevel()},
        {"mPaceValueBox", double(device_->Ui()->GetPaceLevel())},
        {"mHumidityValueBox", device_->Ui()->GetHumidityLevel()},
        {"mProximityValueBox", device_->Ui()->GetProximityLevel()},
        {"mLightValueBox", device_->Ui()->GetLightLevel()},
        {"mTemperatureValueBox", device_->Ui()->GetTemperatureLevel()},
        {"mPressureValueBox", device_->Ui()->GetPressureLevel()},
    };
    QCOMPARE(storedNow.value(box), stored);
}

// Typing what the slider holds stores it again, sends nothing and leaves the
// box as typed.
void TestWidgetVirtualSensor::sameSliderValueSendsNothing()
{
    NewPanel();
    QLineEdit* humidity = Box("mHumidityValueBox");
    Type(humidity, QStringLiteral("7"));
    QCOMPARE(humidity->text(), QStringLiteral("7.0"));
    // The slider already stands at 70, which is 7.0 in tenths, and a QSlider does not report a
    // change when it is set to the value it has. So nothing reformats the text to "7.0" and no
    // second call goes out.
    Type(humidity, QStringLiteral("7"));
    QCOMPARE(humidity->text(), QStringLiteral("7"));
    QCOMPARE(device_->Ui()->GetHumidityLevel(), 7.0);
    QCOMPARE(Sent().size(), 1);
}

void TestWidgetVirtualSensor::patternsAdmitTheRangeOnly_data()
{
    QTest::addColumn<QByteArray>("editor");  // a value box, or "spin<i>"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("acceptable");
    // The editor and the text together form the row's name, so a failure says which input was
    // judged wrongly.
    const auto row = [](const char* editor, const char* text, bool acceptable) {
        QTest::addRow("%s %s", editor, text) << QByteArray(editor) << QString(text) << acceptable;
    };
    row("mHeartRateValueBox", "0", true);
    row("mHeartRateValueBox", "254.9", true);
    row("mHeartRateValueBox", "255", true);
    // The boxes differ at their upper bound: heart rate takes "255" but not "255.0", while
    // humidity takes "100.0" and light "40000.0".
    row("mHeartRateValueBox", "255.0", false);
    row("mHeartRateValueBox", "256", false);
    row("mHeartRateValueBox", "25.55", false);
    row("mPaceValueBox", "0", true);
    row("mPaceValueBox", "7", true);
    row("mPaceValueBox", "99999", true);
    row("mPaceValueBox", "100000", true);
    // Pace takes whole numbers without a leading zero, so "05" is refused although "0" and "5" on
    // their own are plain numbers.
    row("mPaceValueBox", "05", false);
    row("mPaceValueBox", "100001", false);
    row("mPaceValueBox", "-1", false);
    row("mPaceValueBox", "1.5", false);
    row("mHumidityValueBox", "100.0", true);
    row("mHumidityValueBox", "100.5", false);
    row("mProximityValueBox", "9.9", true);
    row("mProximityValueBox", "10.1", false);
    row("mLightValueBox", "39999.9", true);
    row("mLightValueBox", "40000.0", true);
    row("mLightValueBox", "40000.1", false);
    row("mLightValueBox", "40001", false);
    row("mTemperatureValueBox", "-272.9", true);
    row("mTemperatureValueBox", "-273.0", true);
    row("mTemperatureValueBox", "-273.2", false);
    row("mTemperatureValueBox", "100.0", true);
    row("mTemperatureValueBox", "100.1", false);
    row("mPressureValueBox", "1013.25", true);
    row("mPressureValueBox", "1100.00", true);
    row("mPressureValueBox", "1100.01", false);
    row("mPressureValueBox", "1013.255", false);
    row("spin0", "-1000.00", true);  // magnetic x
    row("spin0", "999.99", true);
    row("spin0", "1000.01", false);
    row("spin3", "9", true);  // acceleration x
    row("spin3", "-9", true);
    row("spin3", "9.81", true);
    // Above 9 the acceleration pattern knows just 9.81. "9.8" is therefore not acceptable as a
    // finished value, yet it must stay typable as the step before "9.81"; below 9 a single decimal
    // such as 8.5 is fine.
    row("spin3", "9.8", false);
    row("spin3", "9.82", false);
    row("spin3", "8.5", true);
    row("spin6", "-60.00", true);  // gyroscope x
    row("spin6", "59.99", true);
    row("spin6", "60.5", false);
}

void TestWidgetVirtualSensor::patternsAdmitTheRangeOnly()
{
    QFETCH(QByteArray, editor);
    QFETCH(QString, text);
    QFETCH(bool, acceptable);
    NewPanel();
    int pos = 0;
    // validate() takes the text and the cursor position by reference and may change them, so it
    // gets a copy and not the fetched column.
    QString input = text;
    QValidator::State state = QValidator::Invalid;
    if (editor.startsWith("spin")) {
        // Cutting off the four letters of "spin" leaves the index into SpinBoxes(): "spin6" gives
        // 6, the gyroscope's x.
        state = SpinBoxes().at(editor.mid(4).toInt())->validate(input, pos);
    } else {
        state = Box(editor.constData())->validator()->validate(input, pos);
    }
    // Intermediate and Invalid both count as refused here; the rows do not tell an unfinished text
    // from an impossible one.
    QCOMPARE(state == QValidator::Acceptable, acceptable);
}

void TestWidgetVirtualSensor::draggedSliderSendsEveryPosition()
{
    NewPanel();
    auto* slider = panel_->findChild<QSlider*>(QStringLiteral("humiditySlider"));
    // Without tracking, the slider's value changes on release and not during the drag, so what is
    // sent in between has to come from the moves themselves.
    QVERIFY(!slider->hasTracking());
    slider->setSliderDown(true);
    for (int position : {100, 205, 300}) {
        slider->setSliderPosition(position);
    }
    // Letting go makes 300 the slider's value. The box and the settings must then hold 30.0, but
    // the engine must not get it again: three positions give three calls, 10.0, 20.5 and 30.0.
    slider->setSliderDown(false);
    QCOMPARE(Box("mHumidityValueBox")->text(), QStringLiteral("30.0"));
    QCOMPARE(device_->Ui()->GetHumidityLevel(), 30.0);
    const QList<QPair<int, Vector>> calls = Sent();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(0).second.first(), 10.0);
    QCOMPARE(calls.at(1).second.first(), 20.5);
    QCOMPARE(calls.at(2).second.first(), 30.0);
}

// The other two axes come from the settings (defaults when nothing is
// stored), whatever their spin boxes show.
void TestWidgetVirtualSensor::axisChangeSendsStoredOtherAxes()
{
    NewPanel();
    const QList<DoubleSpinBox*> spins = SpinBoxes();
    spins.at(0)->setValue(12.5);
    QCOMPARE(device_->Ui()->GetMagneticX(), 12.5);
    // The y box still shows 0.0, although the call made for x carries the default 5.9 for y, as
    // checked below.
    QCOMPARE(spins.at(1)->value(), 0.0);
    spins.at(8)->setValue(-60);  // gyroscope z
    QCOMPARE(device_->Ui()->GetGyroscopeZ(), -60.0);
    const QList<QPair<int, Vector>> calls = Sent();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0), qMakePair(int(kMagnetic), Vector{12.5, F(5.9), F(-48.4)}));
    QCOMPARE(calls.at(1), qMakePair(int(kGyroscope), Vector{0, 0, -60}));
}

void TestWidgetVirtualSensor::axisSpinBoxRefusesOutOfPattern()
{
    NewPanel();
    DoubleSpinBox* accelX = SpinBoxes().at(3);
    accelX->show();
    QLineEdit* edit = accelX->findChild<QLineEdit*>();
    // With everything selected, the first key replaces the old text.
    edit->selectAll();
    QTest::keyClicks(accelX, QStringLiteral("-9.81"));
    QCOMPARE(accelX->value(), -9.81);
    edit->selectAll();
    QTest::keyClicks(accelX, QStringLiteral("9.9"));  // the "9" goes in, ".9" cannot follow
    QCOMPARE(accelX->value(), 9.0);
    QCOMPARE(device_->Ui()->GetAccelX(), 9.0);
    const QList<QPair<int, Vector>> calls = Sent();
    QVERIFY(!calls.isEmpty());
    // Half-typed numbers may be sent too, so the test fixes the last call and not how many there
    // were.
    QCOMPARE(calls.last(), qMakePair(int(kAcceleration), Vector{9, 0, 0}));
    for (const auto& call : calls) {
        // The limit goes through F() as well: the float nearest to 9.81 is slightly larger than
        // the double 9.81, so a plain 9.81 would reject a correctly sent bound.
        QVERIFY(qAbs(call.second.first()) <= F(9.81));
    }
}

void TestWidgetVirtualSensor::featureSwitchOnlyEnablesRows()
{
    NewPanel();
    panel_->show();
    auto* switchButton = panel_->findChild<QPushButton*>(QStringLiteral("activateWidgetButton"));
    QVERIFY(switchButton->isChecked());
    // A sample of each kind of editor. isEnabled() also gives false when a parent is disabled, so
    // the checks hold whether the rows are switched off singly or together.
    const QList<QWidget*> rowWidgets = {
        Box("mHumidityValueBox"), Box("mHeartRateValueBox"),
        panel_->findChild<QSlider*>(QStringLiteral("paceSlider")),
        panel_->findChildren<QToolButton*>(QStringLiteral("helpButton")).first(),
        SpinBoxes().last()};

    switchButton->click();
    QVERIFY(!panel_->isActive());
    // The switch has to stay usable while the rows are off, or the panel could not be turned on
    // again.
    QVERIFY(switchButton->isEnabled());
    for (QWidget* widget : rowWidgets) {
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    }
    switchButton->click();
    QVERIFY(panel_->isActive());
    for (QWidget* widget : rowWidgets) {
        QVERIFY2(widget->isEnabled(), qPrintable(widget->objectName()));
    }
    QVERIFY(Sent().isEmpty());
}

void TestWidgetVirtualSensor::helpAndTextsFollowTheLanguage()
{
    NewPanel();
    // A reference, so the addresses added by the clicks further down are seen through it.
    const QList<QUrl>& opened = opened_;
    // The panel was built before this translation was there, so its labels still hold the bare
    // keys, which tr() gives back when it finds no text. The object has to live until the end of
    // the test for the later tr() calls.
    TestSupport::Translation english(QStringLiteral("en"));
    QVERIFY(english.IsLoaded());
    auto* humidity = panel_->findChild<QLabel*>(QStringLiteral("humuiditylabel"));
    QCOMPARE(humidity->text(), QStringLiteral("virtualsensor.widget.humuiditylable"));

    panel_->RetranslateUi();
    const QString translated = humidity->text();
    // Without this check a missing translation would go unnoticed, since the next line would then
    // compare the key with itself.
    QVERIFY(translated != QStringLiteral("virtualsensor.widget.humuiditylable"));
    QCOMPARE(translated, WidgetVirtualSensor::tr("virtualsensor.widget.humuiditylable"));
    QCOMPARE(panel_->findChild<QLabel*>(QStringLiteral("heartratelabel"))->text(),
             WidgetVirtualSensor::tr("virtualsensor.widget.heartratelable"));
    QCOMPARE(panel_->findChild<QLabel*>(QStringLiteral("ActivationLabel"))->text(),
             WidgetVirtualSensor::tr("virtualsensor.widget.activation.title"));
    // The slider end labels keep the language they were built in.
    bool endLabelKept = false;
    for (QLabel* label : panel_->findChildren<QLabel*>()) {
        endLabelKept = endLabelKept ||
                       label->text() == QStringLiteral("virtualsensor.widget.lightslider.right");
    }
    QVERIFY(endLabelKept);

    const QList<QToolButton*> help =
        panel_->findChildren<QToolButton*>(QStringLiteral("helpButton"));
    QVERIFY(!help.first()->icon().isNull());
    // The first and the last button stand for the whole column: both must open the same address,
    // the translated help page.
    help.first()->click();
    help.last()->click();
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.first().isValid());
    QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
    QCOMPARE(opened.first(), QUrl(WidgetVirtualSensor::tr("help.document.website")));
    QCOMPARE(opened.last(), opened.first());
    QVERIFY(Sent().isEmpty());
}

QTEST_MAIN(TestWidgetVirtualSensor)
#include "tst_widgetvirtualsensor.moc"
