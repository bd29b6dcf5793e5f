/*
 * Shows the guest's sensors as rows of sliders, value boxes and spin boxes, and passes changes on
 * to the settings and the sensor module. Two tables describe the rows, with their texts, limits,
 * input patterns and the functions that load, store and publish; the build methods and handlers
 * index them by row id. In a slider row, dragging and typing both set the slider, whose change
 * handler stores, shows and publishes the value. An axis row stores one axis and publishes all
 * three. On OsStartIsOk the stored values are read again, put into the rows and published.
 */
#include "panels/WidgetVirtualSensor.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ConfigManager.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/VirtualSensorModule.h"
#include "panels/controls/DesktopUrl.h"
#include "panels/controls/DoubleSliderCommon.h"
#include "panels/controls/DoubleSpinBox.h"
#include "uikit/Skin.h"
#include "uikit/WidgetUtils.h"

namespace {

// Describes one slider row as data, so that one build method and one set of handlers serve all
// seven sensors. The functions are lambdas without captures, which is why they fit plain pointers
// and get the settings passed in. A new row needs its entry at the position of its id.
struct SliderRowInfo {
    const char* titleName;
    const char* titleKey;
    const char* boxName;
    // Shown until the row first gets a value; the constructor does not put the stored values into
    // the boxes.
    const char* initialText;
    const char* sliderName;
    const char* leftKey;
    const char* rightKey;
    // What may be typed into the value box, with a point as the decimal mark. It sets limits of
    // its own: the heart rate accepts 254.9 and 255 but not 255.5. Keep it in step with decimals,
    // minimum and maximum, which govern the slider and the range test after typing.
    const char* pattern;
    // Digits after the point, for the slider and for Format: with 1, 36.64 becomes 36.6; with 2,
    // 1013.2 becomes 1013.20. Pace is formatted as a whole number without consulting this.
    int decimals;
    double minimum;
    double maximum;
    int boxStretch;
    double (*load)(const UiConfig&);
    bool (*store)(UiConfig&, double);
    // Takes a float even for the step count. A float holds whole numbers exactly up to 16777216,
    // so the largest count, 100000, arrives unchanged.
    void (VirtualSensorModule::*publish)(float);
};

// Indexed by WidgetVirtualSensor::SliderRowId.
const SliderRowInfo kSliderRows[] = {
    {"heartratelabel", "virtualsensor.widget.heartratelable", "mHeartRateValueBox", "0",
     "heartRateSlider", "virtualsensor.widget.heartrateslider.left",
     "virtualsensor.widget.heartrateslider.right",
     R"(^((((\d)|([1-9]\d)|(1\d{2})|(2[0-4][0-9]))(\.\d)?)|((25[0-4])(\.\d)?)|255)$)", 1, 0, 255,
     32, [](const UiConfig& c) { return c.GetHeartRateLevel(); },
     [](UiConfig& c, double v) { return c.SetHeartRateLevel(v); },
     &VirtualSensorModule::PublishHeartRate},
    {"pacelabel", "virtualsensor.widget.pace", "mPaceValueBox", "0", "paceSlider",
     "virtualsensor.widget.paceslider.left", "virtualsensor.widget.paceslider.right",
     R"(^(0|[1-9]\d{0,4}|100000)$)", 0, 0, 100000, 32,
     [](const UiConfig& c) { return double(c.GetPaceLevel()); },
     [](UiConfig& c, double v) { return c.SetPaceLevel(qRound(v)); },
     &VirtualSensorModule::PublishStepCounter},
    {"humuiditylabel", "virtualsensor.widget.humuiditylable", "mHumidityValueBox", "0.0",
     "humiditySlider", "virtualsensor.widget.humuidityslider.left",
     "virtualsensor.widget.humuidityslider.right",
     R"(^[0-9](\.[0-9])?|100(\.[0])?|[1-9]\d(\.[0-9])?$)", 1, 0, 100, 0,
     [](const UiConfig& c) { return c.GetHumidityLevel(); },
     [](UiConfig& c, double v) { return c.SetHumidityLevel(v); },
     &VirtualSensorModule::PublishHumidity},
    {"proximitylabel", "virtualsensor.widget.proximitylable", "mProximityValueBox", "0.0",
     "proximitySlider", "virtualsensor.widget.proximityslider.left",
     "virtualsensor.widget.proximityslider.right", R"(^[0-9](\.[0-9])?|10(\.[0])?$)", 1, 0, 10, 0,
     [](const UiConfig& c) { return c.GetProximityLevel(); },
     [](UiConfig& c, double v) { return c.SetProximityLevel(v); },
     &VirtualSensorModule::PublishProximity},
    {"lightlabel", "virtualsensor.widget.lightlable", "mLightValueBox", "0.0", "lightSlider",
     "virtualsensor.widget.lightslider.left", "virtualsensor.widget.lightslider.right",
     R"(^[0-9](\.[0-9])?|40000(\.[0])?|[1-9]\d{1,3}(\.[0-9])?|[1-3]\d{1,4}(\.[0-9])?$)", 1, 0,
     40000, 0, [](const UiConfig& c) { return c.GetLightLevel(); },
     [](UiConfig& c, double v) { return c.SetLightLevel(v); }, &VirtualSensorModule::PublishLight},
    {"temperaturelabel", "virtualsensor.widget.temperaturelable", "mTemperatureValueBox", "0.0",
     "temperatureSlider", "virtualsensor.widget.temperatureslider.left",
     "virtualsensor.widget.temperatureslider.right",
     R"(^\-[0-9](\.[0-9])?|\-[1-9]\d(\.[0-9])?|\-[1]\d{1,2}(\.[0-9])?|\-[2][0-6]\d(\.[0-9])?|\-27[0-2](\.[0-9])?|-273(\.[0])?|-273(\.[1])?|100(\.[0])?|[0-9](\.[0-9])?|[1-9]\d(\.[0-9])?$)",
     1, -273.1, 100, 0, [](const UiConfig& c) { return c.GetTemperatureLevel(); },
     [](UiConfig& c, double v) { return c.SetTemperatureLevel(v); },
     &VirtualSensorModule::PublishTemperature},
    {"pressurelabel", "virtualsensor.widget.pressurelable", "mPressureValueBox", "0.00",
     "pressureSlider", "virtualsensor.widget.pressureslider.left",
     "virtualsensor.widget.pressureslider.right",
     R"(^[0-9](\.[0-9]{1,2})?|1100(\.[0]{1,2})?|10\d{1,2}(\.[0-9]{1,2})?|[1-9]\d{1,2}(\.[0-9]{1,2})?$)",
     2, 0, 1100, 0, [](const UiConfig& c) { return c.GetPressureLevel(); },
     [](UiConfig& c, double v) { return c.SetPressureLevel(v); },
     &VirtualSensorModule::PublishPressure},
};

// Describes one sensor with three axes. load and store are in the order x, y, z and are indexed by
// the same axis number as the spin boxes. publish takes all three values at once, so a change of
// one axis has to gather the other two first.
struct AxisRowInfo {
    const char* titleName;
    const char* titleKey;
    // Shared by the three boxes of the row, though each box gets a validator object of its own.
    const char* pattern;
    double minimum;
    double maximum;
    double (*load[3])(const UiConfig&);
    bool (*store[3])(UiConfig&, double);
    void (VirtualSensorModule::*publish)(float, float, float);
};

// Indexed by WidgetVirtualSensor::AxisRowId.
const AxisRowInfo kAxisRows[] = {
    {"magneticlabel",
     "virtualsensor.widget.magneticlable",
     R"(^\-1000(\.[0]{1,2})?|\-[1-9]\d{2}(\.[0-9]{1,2})?|\-[1-9]\d(\.[0-9]{1,2})?|\-[0-9](\.[0-9]{1,2})?|[0-9](\.[0-9]{1,2})?|[1-9]\d(\.[0-9]{1,2})?|[1-9]\d{2}(\.[0-9]{1,2})?|1000(\.[0]{1,2})?$)",
     -1000,
     1000,
     {[](const UiConfig& c) { return c.GetMagneticX(); },
      [](const UiConfig& c) { return c.GetMagneticY(); },
      [](const UiConfig& c) { return c.GetMagneticZ(); }},
     {[](UiConfig& c, double v) { return c.SetMagneticX(v); },
      [](UiConfig& c, double v) { return c.SetMagneticY(v); },
      [](UiConfig& c, double v) { return c.SetMagneticZ(v); }},
     &VirtualSensorModule::PublishMagneticField},
    {"acceleratorlabel",
     "virtualsensor.widget.acceleratorlable",
     R"(^\-[0-8](\.[0-9]{1,2})?|\-9(\.[0-7][0-9])?|\-9(\.8[0-1])?|[0-8](\.[0-9]{1,2})?|9(\.[0-7][0-9])?|9(\.8[0-1])?$)",
     -9.81,
     9.81,
     {[](const UiConfig& c) { return c.GetAccelX(); },
      [](const UiConfig& c) { return c.GetAccelY(); },
      [](const UiConfig& c) { return c.GetAccelZ(); }},
     {[](UiConfig& c, double v) { return c.SetAccelX(v); },
      [](UiConfig& c, double v) { return c.SetAccelY(v); },
      [](UiConfig& c, double v) { return c.SetAccelZ(v); }},
     &VirtualSensorModule::PublishAcceleration},
    {"gyroscopelabel",
     "virtualsensor.widget.gyroscopelable",
     R"(^\-[0-9](\.[0-9]{1,2})?|\-[1-5]\d(\.[0-9]{1,2})?|\-60(\.[0]{1,2})?|[0-9](\.[0-9]{1,2})?|[1-5]\d(\.[0-9]{1,2})?|60(\.[0]{1,2})?$)",
     -60,
     60,
     {[](const UiConfig& c) { return c.GetGyroscopeX(); },
      [](const UiConfig& c) { return c.GetGyroscopeY(); },
      [](const UiConfig& c) { return c.GetGyroscopeZ(); }},
     {[](UiConfig& c, double v) { return c.SetGyroscopeX(v); },
      [](UiConfig& c, double v) { return c.SetGyroscopeY(v); },
      [](UiConfig& c, double v) { return c.SetGyroscopeZ(v); }},
     &VirtualSensorModule::PublishGyroscope},
};

// Digits kept after the point when a changed axis is published, as many as the axis patterns let
// the user type.
constexpr int kAxisDecimals = 2;
// -273.1 as a float lies just below the double -273.1.
constexpr double kTemperatureSlack = 0.0001;

// The result can be null, and the callers test for it: Store then does nothing, OnAxisValueChanged
// publishes without storing, and GetValueFromSettings leaves the cached values as they are.
UiConfig* Settings()
{
    return ConfigManager::GetInstance()->GetUiConfig();
}

}  // namespace

WidgetVirtualSensor::WidgetVirtualSensor(VirtualSensorModule* sensorModule,
                                         DesktopUrl::Opener opener, QWidget* parent)
    : PanelWidget(true, parent), module(sensorModule), openUrl(std::move(opener))
{
    SetActivationText(tr("virtualsensor.widget.activation.title"));
    setObjectName(QStringLiteral("virtualsensorWidget"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    auto* grid = new QGridLayout;
    // The rows' own minimum, fixed boxes and all (well over 400 px): a smaller
    // minimum set on the widget would squeeze the boxes over their neighbours
    // wherever the panel is not laid out at its fixed size.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(24);
    grid->setContentsMargins(24, 12, 24, 12);
    // The grid belongs to no widget yet; setLayout below makes content the parent of the widgets
    // the rows have put into it.
    BuildRows(grid);
    content->setLayout(grid);

    auto* contentLayout = new QVBoxLayout;
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(headerWidget);
    contentLayout->addWidget(content);
    AdjustSizeConstraint();
    SetContentLayout(contentLayout);

    // Has to follow BuildRows, because it walks the help buttons that the rows have created.
    ApplyHelpIcons();
    connect(activateButton, &QPushButton::clicked, this,
            &WidgetVirtualSensor::ActivateButtonClicked);
    // setChecked does not emit clicked, so the handler connected above does not run and the
    // feature is switched on by the next call.
    activateButton->setChecked(true);
    SetFeatureActive(true);
    // Fills only the cached values. The widgets keep their initial texts until StartWithSettingss
    // runs.
    GetValueFromSettings();
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &WidgetVirtualSensor::StartWithSettingss);
}

// Defaulted here, where QRegExpValidator is a complete type: destroying the validators that the
// axis rows own through unique_ptr requires that.
WidgetVirtualSensor::~WidgetVirtualSensor() = default;

// --- Construction ---------------------------------------------------------------------

QToolButton* WidgetVirtualSensor::CreateHelpButton()
{
    auto* button = new QToolButton;
    // All help buttons share this name, so a lookup by name cannot tell them apart; each row keeps
    // a pointer to its own.
    button->setObjectName(QStringLiteral("helpButton"));
    button->setFixedSize(16, 16);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(button, &QToolButton::clicked, this, &WidgetVirtualSensor::OnHelpButtonClicked);
    return button;
}

QLineEdit* WidgetVirtualSensor::CreateValueBox(const QString& objectName, const QString& text,
                                               const QString& pattern, int width, int height)
{
    auto* box = new QLineEdit;
    box->setObjectName(objectName);
    box->setText(text);
    // The box is the validator's parent and deletes it. A validator restrains typing but not
    // setText, so the handlers can write their formatted text directly. It also holds back
    // editingFinished until the text is acceptable.
    box->setValidator(new QRegExpValidator(QRegExp(pattern), box));
    // The fixed size applies only when both measures are positive; otherwise the layout decides.
    if (width > 0 && height > 0) {
        box->setFixedSize(width, height);
    }
    return box;
}

QHBoxLayout* WidgetVirtualSensor::CreateTitleRow(QToolButton* helpButton, const QString& text,
                                                 const QString& objectName)
{
    auto* label = new QLabel(text);
    // RetranslateUi finds the title again by this name.
    label->setObjectName(objectName);
    label->setProperty("category", QStringLiteral("title"));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(label);
    row->addWidget(helpButton);
    // Takes the spare width, so that title and help button stay together at the left.
    row->addStretch(1);
    return row;
}

DoubleSliderCommon* WidgetVirtualSensor::CreateDoubleSlider(const QString& objectName, int decimals,
                                                            double minimum, double maximum,
                                                            int width)
{
    auto* slider = new DoubleSliderCommon(decimals);
    slider->setObjectName(objectName);
    slider->setOrientation(Qt::Horizontal);
    slider->setTracking(false);
    // The range is set before the caller connects any signal, so a value shifted by it cannot
    // reach the handlers.
    slider->SetRange(minimum, maximum);
    if (width > 0) {
        slider->setFixedWidth(width);
    }
    return slider;
}

QSlider* WidgetVirtualSensor::CreateStepSlider(const QString& objectName, int minimum, int maximum,
                                               int width)
{
    auto* slider = new QSlider;
    slider->setObjectName(objectName);
    // A QSlider made without arguments is vertical.
    slider->setOrientation(Qt::Horizontal);
    slider->setTracking(false);
    slider->setRange(minimum, maximum);
    if (width > 0) {
        slider->setFixedWidth(width);
    }
    return slider;
}

// Works for both kinds of slider, since a DoubleSliderCommon is passed here as the QSlider it
// derives from.
QVBoxLayout* WidgetVirtualSensor::CreateSliderBlock(QSlider* slider, const QString& leftText,
                                                    const QString& rightText)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(6);
    block->setContentsMargins(0, 0, 0, 0);
    block->addWidget(slider);
    auto* ends = new QHBoxLayout;
    ends->setSpacing(6);
    ends->setContentsMargins(0, 0, 0, 0);
    ends->addWidget(new QLabel(leftText));
    ends->addStretch(1);
    ends->addWidget(new QLabel(rightText));
    block->addLayout(ends);
    return block;
}

DoubleSpinBox* WidgetVirtualSensor::CreateAxisSpinBox(AxisRow& row, int axis, double minimum,
                                                      double maximum, const QString& pattern,
                                                      int width, int height)
{
    auto* box = new DoubleSpinBox;
    // The row owns the validator and the box gets only a bare pointer. Replacing the entry later
    // would delete the old validator while the box still refers to it, so the new one must be
    // handed to the box as well.
    row.validators[axis] = std::make_unique<QRegExpValidator>(QRegExp(pattern));
    box->SetValidator(row.validators[axis].get());
    // The patterns read a point as the decimal mark; so must the box.
    box->setLocale(QLocale::c());
    box->setRange(minimum, maximum);
    if (width > 0 && height > 0) {
        box->setFixedSize(width, height);
    }
    return box;
}

void WidgetVirtualSensor::BuildRows(QGridLayout* grid)
{
    const bool wearable = Skin::GetInstance()->IsWearable();
    QVBoxLayout* heartRate = nullptr;
    QVBoxLayout* pace = nullptr;
    // Rows that are not shown are not built; their stored values are still
    // sent when the guest starts.
    if (wearable) {
        // On other skins these two rows keep null pointers, which ApplyHelpIcons, SetSliderValue
        // and RestoreSliderRow test for.
        heartRate = new QVBoxLayout;
        BuildHeartRateRow(heartRate);
        pace = new QVBoxLayout;
        BuildPaceRow(pace);
    }
    auto* humidity = new QVBoxLayout;
    BuildHumidityRow(humidity);
    auto* magnetic = new QVBoxLayout;
    BuildMagneticFieldRow(magnetic);
    auto* proximity = new QVBoxLayout;
    BuildProximityRow(proximity);
    auto* light = new QVBoxLayout;
    BuildLightRow(light);
    auto* temperature = new QVBoxLayout;
    BuildTemperatureRow(temperature);
    auto* pressure = new QVBoxLayout;
    BuildPressureRow(pressure);
    auto* acceleration = new QVBoxLayout;
    BuildAccelerationRow(acceleration);
    auto* gyroscope = new QVBoxLayout;
    BuildGyroscopeRow(gyroscope);

    // On a wearable, heart rate and pace take grid row 0, so humidity starts at row 1 and
    // acceleration ends up in row 4. Otherwise the same pairs fill rows 0 to 3.
    int row = 0;
    if (wearable) {
        grid->addLayout(heartRate, row, 0, Qt::AlignLeft);
        grid->addLayout(pace, row, 1);
        ++row;
    }
    grid->addLayout(humidity, row, 0, 1, 1, Qt::AlignLeft);
    grid->addLayout(magnetic, row, 1, 1, 1);
    grid->addLayout(proximity, row + 1, 0, 1, 1, Qt::AlignLeft);
    grid->addLayout(light, row + 1, 1, 1, 1);
    grid->addLayout(temperature, row + 2, 0, 1, 1, Qt::AlignLeft);
    grid->addLayout(pressure, row + 2, 1, 1, 1);
    grid->addLayout(acceleration, row + 3, 0, 1, 1);
    grid->addLayout(gyroscope, row + 3, 1, 1, 1);
}

void WidgetVirtualSensor::BuildHeartRateRow(QVBoxLayout* layout)
{
    // This builder and the ones below tie a sensor to its id; the id selects both the table entry
    // and the row state that the shared build method fills.
    BuildSliderRow(HeartRate, layout);
}
void WidgetVirtualSensor::BuildPaceRow(QVBoxLayout* layout)
{
    BuildSliderRow(Pace, layout);
}
void WidgetVirtualSensor::BuildHumidityRow(QVBoxLayout* layout)
{
    BuildSliderRow(Humidity, layout);
}
void WidgetVirtualSensor::BuildMagneticFieldRow(QVBoxLayout* layout)
{
    BuildAxisRow(MagneticField, layout);
}
void WidgetVirtualSensor::BuildProximityRow(QVBoxLayout* layout)
{
    BuildSliderRow(Proximity, layout);
}
void WidgetVirtualSensor::BuildLightRow(QVBoxLayout* layout)
{
    BuildSliderRow(Light, layout);
}
void WidgetVirtualSensor::BuildTemperatureRow(QVBoxLayout* layout)
{
    BuildSliderRow(Temperature, layout);
}
void WidgetVirtualSensor::BuildPressureRow(QVBoxLayout* layout)
{
    BuildSliderRow(Pressure, layout);
}
void WidgetVirtualSensor::BuildAccelerationRow(QVBoxLayout* layout)
{
    BuildAxisRow(Acceleration, layout);
}
void WidgetVirtualSensor::BuildGyroscopeRow(QVBoxLayout* layout)
{
    BuildAxisRow(Gyroscope, layout);
}

void WidgetVirtualSensor::BuildSliderRow(SliderRowId id, QVBoxLayout* layout)
{
    const SliderRowInfo& info = kSliderRows[id];
    SliderRow& row = sliderRows[id];
    row.helpButton = CreateHelpButton();
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(
        CreateTitleRow(row.helpButton, tr(info.titleKey), QLatin1String(info.titleName)));

    // Steps are whole numbers, so Pace gets a plain QSlider with int signals. Its doubleSlider
    // stays null, and by that SetSliderValue tells the two kinds apart.
    if (id == Pace) {
        row.slider = CreateStepSlider(QLatin1String(info.sliderName), int(info.minimum),
                                      int(info.maximum), kSliderWidth);
        connect(row.slider, &QSlider::sliderMoved, this,
                [this](int value) { OnSliderMoved(Pace, value); });
        connect(row.slider, &QSlider::valueChanged, this,
                [this](int value) { OnSliderValueChanged(Pace, value); });
    } else {
        row.doubleSlider = CreateDoubleSlider(QLatin1String(info.sliderName), info.decimals,
                                              info.minimum, info.maximum, kSliderWidth);
        // slider is set in each row that is built, whichever kind it has, so a null slider means
        // that the row does not exist.
        row.slider = row.doubleSlider;
        // id is captured by value because the lambda outlives this call.
        connect(row.doubleSlider, &DoubleSliderCommon::SliderMoved, this,
                [this, id](double value) { OnSliderMoved(id, value); });
        connect(row.doubleSlider, &DoubleSliderCommon::ValueChanged, this,
                [this, id](double value) { OnSliderValueChanged(id, value); });
    }
    // The handlers connected above write into this box. Nothing between those connections and this
    // line moves the slider, so they do not run before the box exists; keep it that way when
    // adding steps.
    row.valueBox = CreateValueBox(QLatin1String(info.boxName), QLatin1String(info.initialText),
                                  QLatin1String(info.pattern), kValueBoxWidth, kValueBoxHeight);
    connect(row.valueBox, &QLineEdit::editingFinished, this,
            [this, id] { OnValueBoxEditingFinished(id); });

    auto* editors = new QHBoxLayout;
    editors->setSpacing(16);
    editors->addLayout(CreateSliderBlock(row.slider, tr(info.leftKey), tr(info.rightKey)));
    editors->addWidget(row.valueBox, info.boxStretch);
    layout->addLayout(editors);
}

void WidgetVirtualSensor::BuildAxisRow(AxisRowId id, QVBoxLayout* layout)
{
    const AxisRowInfo& info = kAxisRows[id];
    AxisRow& row = axisRows[id];
    row.helpButton = CreateHelpButton();
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(
        CreateTitleRow(row.helpButton, tr(info.titleKey), QLatin1String(info.titleName)));
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(9);
    // Axes 0, 1 and 2 are x, y and z throughout: in the table, in the spin boxes and in the cached
    // values.
    for (int axis = 0; axis < 3; ++axis) {
        DoubleSpinBox* box =
            CreateAxisSpinBox(row, axis, info.minimum, info.maximum, QLatin1String(info.pattern),
                              kSpinBoxWidth, kSpinBoxHeight);
        row.spinBoxes[axis] = box;
        // valueChanged has two overloads in Qt 5, one of them with the text, so the double one
        // must be named. It also fires when the program sets the value, so RestoreAxisRow passes
        // through the same handler.
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [this, id, axis](double value) { OnAxisValueChanged(id, axis, value); });
        boxes->addWidget(box);
    }
    layout->addLayout(boxes);
}

void WidgetVirtualSensor::ApplyHelpIcons()
{
    // Without the picture file the buttons are left with no icon and still work.
    if (!QFile::exists(QLatin1String(kHelpIcon))) {
        return;
    }
    const QPixmap pixmap(QString::fromLatin1(kHelpIcon));
    // Fading works on a copy, so the full-strength picture remains for the normal and active
    // states.
    QPixmap faded = pixmap;
    SetPixmapOpacity(faded, kDisabledHelpIconAlpha);
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap, QIcon::Active, QIcon::Off);
    icon.addPixmap(faded, QIcon::Disabled, QIcon::Off);
    for (SliderRow& row : sliderRows) {
        // Null for the heart rate and pace rows when the skin is not a wearable.
        if (row.helpButton) {
            row.helpButton->setIcon(icon);
        }
    }
    for (AxisRow& row : axisRows) {
        if (row.helpButton) {
            row.helpButton->setIcon(icon);
        }
    }
}

// --- Value flow -----------------------------------------------------------------------

QString WidgetVirtualSensor::Format(SliderRowId id, double value) const
{
    if (id == Pace) {
        // Rounded to a whole number without a point, as the pace pattern demands: 4999.6 gives
        // "5000".
        return QString::number(qRound(value));
    }
    // The 'f' format writes plain digits and never an exponent, so a light level of 40000 reads
    // "40000.0", which its pattern accepts.
    return QString::number(value, 'f', kSliderRows[id].decimals);
}

void WidgetVirtualSensor::Store(SliderRowId id, double value) const
{
    if (UiConfig* settings = Settings()) {
        kSliderRows[id].store(*settings, value);
    }
}

void WidgetVirtualSensor::Publish(SliderRowId id, float value) const
{
    // Without a module the value is still shown and stored; it is just not sent.
    if (module) {
        // Read into a local first: GCC's sanitizer build otherwise warns that
        // the index may be used uninitialised.
        const auto publish = kSliderRows[id].publish;
        (module->*publish)(value);
    }
}

void WidgetVirtualSensor::PublishAxes(AxisRowId id, float x, float y, float z) const
{
    if (module) {
        const auto publish = kAxisRows[id].publish;
        (module->*publish)(x, y, z);
    }
}

void WidgetVirtualSensor::SetSliderValue(SliderRowId id, double value)
{
    SliderRow& row = sliderRows[id];
    // The double slider must be tested first, because slider is set for those rows too. Through
    // the plain branch a humidity of 36.6 would be rounded to 37 and set as a raw slider step.
    if (row.doubleSlider) {
        row.doubleSlider->SetValue(value);
    } else if (row.slider) {
        row.slider->setValue(qRound(value));
    }
}

// The sliders do not track: setting the value here makes every position of a
// drag count, not only the release.
void WidgetVirtualSensor::OnSliderMoved(SliderRowId id, double value)
{
    // A drag position is shown and stored here but not published. Setting the slider raises its
    // change signal, and OnSliderValueChanged does the sending. At humidity 36.64 the box shows
    // "36.6" and the slider is set to 36.6.
    const QString text = Format(id, value);
    sliderRows[id].valueBox->setText(text);
    Store(id, value);
    SetSliderValue(id, text.toFloat());
}

void WidgetVirtualSensor::OnSliderValueChanged(SliderRowId id, double value)
{
    // Dragging, typing and restoring meet here once the slider's value has changed. The settings
    // get the value as the slider reports it, while the guest gets the number read back from the
    // formatted text, so it receives what the box shows.
    const QString text = Format(id, value);
    Store(id, value);
    sliderRows[id].valueBox->setText(text);
    Publish(id, text.toFloat());
}

// Brings a typed pressure to two decimals: "1013" becomes "1013.00" and "1013.2" becomes
// "1013.20". "1013.25" matches neither expression and stays. setText does not emit
// editingFinished, so this cannot call itself again through the handler.
void WidgetVirtualSensor::PadPressureText()
{
    QLineEdit* box = sliderRows[Pressure].valueBox;
    // Static, so both expressions are compiled once. They are anchored to the whole text;
    // otherwise "1013.25" would match by its first digits.
    static const QRegularExpression wholeNumber(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    static const QRegularExpression oneDecimal(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+\\.[0-9]{1}")));
    const QString text = box->text();
    if (wholeNumber.match(text).hasMatch()) {
        box->setText(text + QStringLiteral(".00"));
    } else if (oneDecimal.match(text).hasMatch()) {
        box->setText(text + QStringLiteral("0"));
    }
}

void WidgetVirtualSensor::OnValueBoxEditingFinished(SliderRowId id)
{
    const SliderRowInfo& info = kSliderRows[id];
    // Padded before the text is read. The box then shows two decimals even if the slider already
    // stands at this value and no change handler rewrites it.
    if (id == Pressure) {
        PadPressureText();
    }
    const QString text = sliderRows[id].valueBox->text();
    bool ok = false;
    double value = 0;
    // The three conversions read a point as the decimal mark whatever the system's language, as
    // the patterns do. toInt takes whole numbers only, which suits the pace.
    if (id == HeartRate) {
        value = double(text.toFloat(&ok));
    } else if (id == Pace) {
        value = double(text.toInt(&ok, 10));
    } else {
        value = text.toDouble(&ok);
    }
    // The typed value is brought to the row's decimals first, so that storing and the range test
    // below work on the same digits.
    const QString formatted = Format(id, value);
    // Stored before the range test: the settings apply their own.
    Store(id, formatted.toDouble());
    if (!ok) {
        return;
    }
    const double reading = double(formatted.toFloat());
    // The range test works on a float, and -273.1 as a float is about -273.100006, below the
    // double limit. With the slack it counts as -273.099906 and passes, while -273.2 gives
    // -273.1999 and is still refused. The other rows have limits that a float holds exactly.
    const double slack = id == Temperature ? kTemperatureSlack : 0.0;
    if (reading + slack < info.minimum || reading > info.maximum) {
        return;
    }
    // Sending is left to the slider's change handler. For the pace, a plain QSlider, typing the
    // count it already has raises no signal and so sends nothing again.
    SetSliderValue(id, reading);
}

// Runs for typed values and for those set by RestoreAxisRow. It stores the one changed axis, then
// sends a full x, y, z triple, since the module takes the three together.
void WidgetVirtualSensor::OnAxisValueChanged(AxisRowId id, int axis, double value)
{
    const AxisRowInfo& info = kAxisRows[id];
    const QString text = QString::number(value, 'f', kAxisDecimals);
    UiConfig* settings = Settings();
    // Starts at zero, so without settings the two other axes are sent as 0.
    std::array<float, 3> axes{};
    if (settings) {
        // Only the changed axis is written; the settings already hold the other two.
        info.store[axis](*settings, value);
        // The other two axes as stored, not as their boxes show them.
        for (int other = 0; other < 3; ++other) {
            axes[other] = float(info.load[other](*settings));
        }
    }
    // Written after the loop on purpose: the changed axis is sent as its two-decimal text reads,
    // not as the settings returned it, and it is right even when there are no settings.
    axes[axis] = text.toFloat();
    PublishAxes(id, axes[0], axes[1], axes[2]);
}

// --- Slots ----------------------------------------------------------------------------

void WidgetVirtualSensor::ActivateButtonClicked()
{
    SetFeatureActive(activateButton->isChecked());
}

void WidgetVirtualSensor::OnHelpButtonClicked()
{
    // The address is a translated text looked up at each click, so it follows the language in use
    // at that moment. The opener given to the constructor does the opening.
    openUrl(DesktopUrl::FromText(tr("help.document.website")));
}

void WidgetVirtualSensor::GetValueFromSettings()
{
    const UiConfig* settings = Settings();
    if (!settings) {
        return;
    }
    // Covers rows that are not built as well, because their values are published too. The copies
    // in cached stay fixed while restoring a row writes to the settings through its handlers.
    for (int id = 0; id < kSliderRowCount; ++id) {
        sliderRows[id].cached = kSliderRows[id].load(*settings);
    }
    for (int id = 0; id < kAxisRowCount; ++id) {
        for (int axis = 0; axis < 3; ++axis) {
            axisRows[id].cached[axis] = kAxisRows[id].load[axis](*settings);
        }
    }
}

void WidgetVirtualSensor::RestoreSliderRow(SliderRowId id)
{
    SliderRow& row = sliderRows[id];
    // A row that was not built has no widgets to fill; only its value is sent.
    if (row.slider) {
        SetSliderValue(id, row.cached);
        // Written explicitly, because a slider that already stands at the value may raise no
        // change signal and the box would keep its initial text.
        row.valueBox->setText(Format(id, row.cached));
    }
    // Sent in any case. If the slider did move, its change handler has already published the value
    // once, and this call repeats it.
    Publish(id, float(row.cached));
}

void WidgetVirtualSensor::RestoreAxisRow(AxisRowId id)
{
    AxisRow& row = axisRows[id];
    for (int axis = 0; axis < 3; ++axis) {
        // Each box whose value changes runs OnAxisValueChanged, which stores that axis and sends a
        // triple. There is no null test, because BuildRows creates the axis rows for every skin.
        row.spinBoxes[axis]->setValue(row.cached[axis]);
    }
    // Makes sure that the guest gets the triple even if the boxes already held these values and
    // raised no signal.
    PublishAxes(id, float(row.cached[0]), float(row.cached[1]), float(row.cached[2]));
}

void WidgetVirtualSensor::StartWithSettingss()
{
    // What is stored now, not what was stored when the panel was built: a
    // value the user set while the guest was booting is kept.
    GetValueFromSettings();
    // Called on every skin: without their widgets, heart rate and pace are only published.
    RestoreSliderRow(HeartRate);
    RestoreSliderRow(Pace);
    RestoreSliderRow(Humidity);
    RestoreAxisRow(MagneticField);
    RestoreSliderRow(Proximity);
    RestoreSliderRow(Light);
    RestoreSliderRow(Temperature);
    RestoreSliderRow(Pressure);
    RestoreAxisRow(Acceleration);
    RestoreAxisRow(Gyroscope);
}

void WidgetVirtualSensor::RetranslateUi()
{
    SetActivationText(tr("virtualsensor.widget.activation.title"));
    auto retitle = [this](const char* objectName, const char* key) {
        // Found by the object name that CreateTitleRow gave the label. The test for null leaves
        // out a title whose row does not exist.
        if (QLabel* label = findChild<QLabel*>(QLatin1String(objectName))) {
            label->setText(tr(key));
        }
    };
    auto retitleSlider = [&retitle](SliderRowId id) {
        // Name and key come from the same table entry that built the row, so titles and rows
        // cannot drift apart.
        retitle(kSliderRows[id].titleName, kSliderRows[id].titleKey);
    };
    auto retitleAxis = [&retitle](AxisRowId id) {
        retitle(kAxisRows[id].titleName, kAxisRows[id].titleKey);
    };
    retitleSlider(Humidity);
    retitleAxis(MagneticField);
    retitleSlider(Proximity);
    retitleSlider(Light);
    retitleSlider(Temperature);
    retitleSlider(Pressure);
    retitleAxis(Acceleration);
    retitleAxis(Gyroscope);
    // The same condition under which BuildRows creates these two rows.
    if (Skin::GetInstance()->IsWearable()) {
        retitleSlider(HeartRate);
        retitleSlider(Pace);
    }
}
