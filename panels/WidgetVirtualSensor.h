// The virtual-sensor panel: one editor per guest sensor (a value box with a
// slider, or three spin boxes for a three-axis sensor). Every change is stored
// at once in the UI settings ("/Sensor/...") and sent through the sensor
// module; when the guest has started, the stored values fill the editors and
// are all sent. GUI thread.
#pragma once

#include <QList>
#include <QString>

#include <array>
#include <memory>

#include "panels/PanelWidget.h"
#include "panels/controls/DesktopUrl.h"

class DoubleSliderCommon;
class DoubleSpinBox;
class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QSlider;
class QToolButton;
class QValidator;
class QVBoxLayout;
class VirtualSensorModule;

class WidgetVirtualSensor : public PanelWidget {
    Q_OBJECT

public:
    // The slider rows and the axis rows, each in the order of the grid.
    enum SliderRowId { HeartRate, Pace, Humidity, Proximity, Light, Temperature, Pressure };
    enum AxisRowId { MagneticField, Acceleration, Gyroscope };
    static constexpr int kSliderRowCount = 7;
    static constexpr int kAxisRowCount = 3;
    static constexpr int kValueBoxWidth = 78;
    static constexpr int kValueBoxHeight = 32;
    static constexpr int kSliderWidth = 200;
    static constexpr int kSpinBoxWidth = 92;
    static constexpr int kSpinBoxHeight = 32;
    static constexpr char kHelpIcon[] = ":/icon/help-content";
    static constexpr int kDisabledHelpIconAlpha = 127;

    // The help buttons open the documentation through openUrl.
    WidgetVirtualSensor(VirtualSensorModule* module, DesktopUrl::Opener openUrl, QWidget* parent);
    ~WidgetVirtualSensor() override;

    void RetranslateUi();

public slots:
    void ActivateButtonClicked();
    void OnHelpButtonClicked();
    // Reads the sixteen stored values; the editors are not touched.
    void GetValueFromSettings();
    // The guest has started: the stored values go into the editors and out.
    void StartWithSettingss();

private:
    struct SliderRow {
        QToolButton* helpButton = nullptr;
        QSlider* slider = nullptr;                   // null where the row is not shown
        DoubleSliderCommon* doubleSlider = nullptr;  // the same slider; null for pace
        QLineEdit* valueBox = nullptr;
        double cached = 0;
    };
    struct AxisRow {
        QToolButton* helpButton = nullptr;
        std::array<DoubleSpinBox*, 3> spinBoxes{};
        // The spin boxes consult them; they are not the boxes' children.
        std::array<std::unique_ptr<QValidator>, 3> validators;
        std::array<double, 3> cached{};
    };

    QToolButton* CreateHelpButton();
    QLineEdit* CreateValueBox(const QString& objectName, const QString& text,
                              const QString& pattern, int width, int height);
    QHBoxLayout* CreateTitleRow(QToolButton* helpButton, const QString& text,
                                const QString& objectName);
    DoubleSliderCommon* CreateDoubleSlider(const QString& objectName, int decimals, double minimum,
                                           double maximum, int width);
    QSlider* CreateStepSlider(const QString& objectName, int minimum, int maximum, int width);
    QVBoxLayout* CreateSliderBlock(QSlider* slider, const QString& leftText,
                                   const QString& rightText);
    DoubleSpinBox* CreateAxisSpinBox(AxisRow& row, int axis, double minimum, double maximum,
                                     const QString& pattern, int width, int height);
    void PadPressureText();

    void BuildRows(QGridLayout* grid);
    void BuildHeartRateRow(QVBoxLayout* layout);
    void BuildPaceRow(QVBoxLayout* layout);
    void BuildHumidityRow(QVBoxLayout* layout);
    void BuildMagneticFieldRow(QVBoxLayout* layout);
    void BuildProximityRow(QVBoxLayout* layout);
    void BuildLightRow(QVBoxLayout* layout);
    void BuildTemperatureRow(QVBoxLayout* layout);
    void BuildPressureRow(QVBoxLayout* layout);
    void BuildAccelerationRow(QVBoxLayout* layout);
    void BuildGyroscopeRow(QVBoxLayout* layout);
    void BuildSliderRow(SliderRowId id, QVBoxLayout* layout);
    void BuildAxisRow(AxisRowId id, QVBoxLayout* layout);
    void ApplyHelpIcons();

    // The value flow of a slider row.
    void OnSliderMoved(SliderRowId id, double value);
    void OnSliderValueChanged(SliderRowId id, double value);
    void OnValueBoxEditingFinished(SliderRowId id);
    // The value flow of an axis row.
    void OnAxisValueChanged(AxisRowId id, int axis, double value);

    QString Format(SliderRowId id, double value) const;
    void Store(SliderRowId id, double value) const;
    void Publish(SliderRowId id, float value) const;
    void PublishAxes(AxisRowId id, float x, float y, float z) const;
    void SetSliderValue(SliderRowId id, double value);
    void RestoreSliderRow(SliderRowId id);
    void RestoreAxisRow(AxisRowId id);

    VirtualSensorModule* module = nullptr;  // not owned
    const DesktopUrl::Opener openUrl;
    std::array<SliderRow, kSliderRowCount> sliderRows;
    std::array<AxisRow, kAxisRowCount> axisRows;
};
