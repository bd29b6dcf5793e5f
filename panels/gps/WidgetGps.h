// The GPS panel: the device position (latitude, longitude, altitude and a
// bearing with its compass dial), sent whole through the GPS module and
// stored at each finished edit; and a GPX track played back into those
// editors, which sends nothing by itself. GUI thread.
#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

#include "panels/PanelWidget.h"
#include "panels/gps/Waypoint.h"

struct TrackFileProblem;

class Compass;
class GpsModule;
class GpsTrackPlayer;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QVBoxLayout;
class TipsWidget;

class WidgetGps : public PanelWidget {
    Q_OBJECT

public:
    // Asks the user for a track file: (parent, caption, start folder, filter)
    // to the chosen path, empty when cancelled.
    using TrackFileChooser = std::function<QString(QWidget* parent, const QString& caption,
                                                   const QString& start, const QString& filter)>;

    // The file dialog, the chooser the window's panel uses.
    static QString ChooseTrackFileWithDialog(QWidget* parent, const QString& caption,
                                             const QString& start, const QString& filter);

    static constexpr int kTabWidth = 347;
    static constexpr int kTabHeight = 320;
    static constexpr int kEditorWidth = 280;
    static constexpr int kEditorHeight = 32;
    static constexpr int kBearingEditorWidth = 210;
    static constexpr int kCompassSize = 56;
    static constexpr int kCoordinateDecimals = 8;
    static constexpr int kBearingDecimals = 2;
    static constexpr int kTipShift = 30;
    static constexpr int kMaxSpeed = 5;
    static constexpr int kRouteTabIndex = 1;
    // Bearing: "0" or 1..359 without leading zeros, with up to two decimals
    // after the decimal point %1; the validator matches the whole text.
    static constexpr char kBearingPattern[] = "(0|[1-9]\\d?|[12]\\d\\d|3[0-5]\\d)(%1\\d{1,2})?";

    WidgetGps(GpsModule* module, TrackFileChooser chooser, QWidget* parent);
    // Lets go of the editors first, so that nothing is stored while the panel
    // goes; the track goes before the player that refers to it.
    ~WidgetGps() override;

    // Builds the content and wires it; once, right after the constructor.
    void Init();
    // Re-reads every translated text but the error and the speed items.
    void RetranslateUi();

    // Unloads the current track, then loads the file at path (none when
    // empty) and shows its error when it is refused.
    void LoadTrack(const QString& path);
    // The text of a parser error code.
    static QString ParserErrorText(int code, const QString& errorString);
    // The text for a file that got no parser: it cannot be opened (and why),
    // or its type is not supported.
    static QString FileProblemText(const TrackFileProblem& problem);

    void Reset() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The theme changed: the dial follows it.
    void OnSkinChanged();
    // The guest has started: shows the stored position and sends it.
    void SetGpsSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Each editor's text in the default locale; 0 when it is no number.
    double LatitudeValue() const;
    double LongitudeValue() const;
    double AltitudeValue() const;
    double BearingValue() const;

    // What an editor whose text is no number stands for in a send.
    enum class NoNumber { Left, Zero };
    // Sends the four editors' values as one position, and stores each one
    // that lies in its range.
    void ApplyPosition(NoNumber noNumber = NoNumber::Left);
    // Runs finish on Return, and when the editor loses its focus after a
    // change; a mere focus change finishes nothing.
    void ConnectFinishedEdit(QLineEdit* edit, const std::function<void()>& finish);

    void UpdatePlaybackControls();
    void SyncCompassToBearing();
    void ShowBearingTip(const QString& value);

    void BuildPositionTab();
    void BuildRouteTab();
    void Connect();

    void OnFeatureSwitched(bool on);
    void OnChooseTrackFile();
    void OnPlayPause();
    void OnCompassValueChanged(int value);
    void OnWaypointChanged();
    void OnTabChanged();
    QString ThemedIcon(const char* name) const;

    QTabWidget* tabWidget = nullptr;
    QLineEdit* latitudeEdit = nullptr;
    QLineEdit* longitudeEdit = nullptr;
    QLineEdit* altitudeEdit = nullptr;
    Compass* bearingCompass = nullptr;
    QLineEdit* bearingEdit = nullptr;
    GpsTrackPlayer* trackPlayer = nullptr;
    std::unique_ptr<QVector<Waypoint>> track;
    QLabel* trackErrorLabel = nullptr;
    QLabel* trackHintLabel = nullptr;
    QLineEdit* trackPathEdit = nullptr;
    QLabel* trackStartLabel = nullptr;
    QLabel* trackDurationLabel = nullptr;
    QLabel* trackTimestampLabel = nullptr;
    QPushButton* playPauseButton = nullptr;
    QSlider* trackSlider = nullptr;
    QWidget* routeTab = nullptr;
    GpsModule* gpsModule = nullptr;
    QHBoxLayout* latitudeRow = nullptr;
    QHBoxLayout* longitudeRow = nullptr;
    QHBoxLayout* altitudeRow = nullptr;
    QVBoxLayout* positionColumn = nullptr;
    QWidget* positionTab = nullptr;
    QVBoxLayout* positionTabLayout = nullptr;
    QVBoxLayout* routeTabLayout = nullptr;
    QPushButton* loadTrackButton = nullptr;
    QComboBox* speedComboBox = nullptr;
    TipsWidget* bearingTip = nullptr;
    struct {
        qint32 left = 0;
        qint32 right = 0;
        qint32 top = 0;
        qint32 bottom = 0;
    } compassRect;
    const TrackFileChooser chooseTrackFile;
};
