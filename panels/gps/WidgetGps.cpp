/*
 * Shows, sends and stores one GPS position, and plays a recorded track into the same editors. A
 * finished edit or a turn of the dial ends in ApplyPosition, which reads the four editors, passes
 * them on as one GpsPosition and stores the values that lie in range. A track takes another path:
 * LoadTrack parses the file and lends the points to the player, whose signals then move the
 * slider, the time label and the editors without sending anything. The editors are the shared
 * state between both paths, so the next finished edit sends whatever playback left in them. Init
 * has to run before the tabs are used, because the constructor leaves their widgets null.
 */
#include "panels/gps/WidgetGps.h"

#include <QComboBox>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "app/FormatUtils.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/EmulatorClientRecords.h"
#include "engine/GpsModule.h"
#include "panels/controls/Compass.h"
#include "panels/gps/DoubleValidator.h"
#include "panels/gps/GpsTrackParserFactory.h"
#include "panels/gps/GpsTrackPlayer.h"
#include "panels/gps/NumberToText.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/TipsWidget.h"
#include "uikit/WidgetUtils.h"

namespace {
// Offset between a bearing and the dial's own value: bearing 0 is dial value 180.
// SyncCompassToBearing and OnCompassValueChanged must use the same offset, or the dial and the
// editor drift apart.
constexpr int kHalfTurn = 180;
// The dial's last step. With wrapping on, 0..359 gives 360 steps of one degree, and 359 is
// followed by 0.
constexpr int kCompassMax = 359;
constexpr int kCompassMaxAngle = 360;
constexpr int kSatellites = 1;
constexpr int kMsPerSecond = 1000;

constexpr int kRowSpacing = 7;
constexpr int kBlockSpacing = 14;
constexpr int kPathRowSpacing = 8;
constexpr int kHintSpacing = 18;
constexpr int kMarginLeft = 24;
constexpr int kMarginTop = 14;
constexpr int kMarginRight = 24;
constexpr int kMarginBottom = 20;

// Icon names without a folder; ThemedIcon puts the current theme's folder in front.
constexpr char kPlayDefault[] = "play_default";
constexpr char kPauseDefault[] = "pause_default";
constexpr char kPlayDisabled[] = "play_disabled";
constexpr char kPauseDisabled[] = "pause_disabled";
constexpr char kZeroTime[] = "00:00:00";
constexpr char kGpxFilterSuffix[] = " (*.gpx)";

// Begins with a space, so that it can follow a number directly, as in the bearing tip: "45"
// becomes "45 °".
QString DegreeUnit()
{
    return QStringLiteral(" ") + QChar(0x00B0);
}

QLabel* UnitLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("category", QStringLiteral("gps-unit"));
    return label;
}

// The row and its widgets have no parent yet; Qt gives them one when the row becomes part of a
// layout installed on a widget. The closing stretch takes the spare width, so that the unit stays
// next to its editor.
QHBoxLayout* UnitRow(QWidget* editor, QLabel* unit)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kRowSpacing);
    row->addWidget(editor, 0, Qt::AlignLeft);
    row->addWidget(unit, 0, Qt::AlignLeft);
    row->addStretch(1);
    return row;
}

// The seek bar counts in int; a track of more than some 24 days stops there
// instead of wrapping to a negative range.
int ToSliderValue(qint64 ms)
{
    return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

// Drops the part of a second instead of rounding: 61999 ms is shown as 61 seconds. A negative time
// counts as 0, and a number of seconds too large for int stops at the largest int.
QString ClockTime(qint64 ms)
{
    const qint64 seconds = ms / kMsPerSecond;
    return FormatUtils::FormatClockTime(
        static_cast<int>(std::clamp<qint64>(seconds, 0, std::numeric_limits<int>::max())));
}

// Both ends belong to the range. NaN fails both comparisons and so counts as outside.
bool InRange(double value, double min, double max)
{
    return value >= min && value <= max;
}

// The editor's text in the default locale; nothing when it is no number.
std::optional<double> EditorNumber(const QLineEdit* edit)
{
    bool ok = false;
    // QLocale() is the program's default locale, so the same text can mean different numbers:
    // "1,5" is one and a half where the comma is the decimal point. An empty text sets ok to
    // false, which lets callers tell "nothing entered" from 0.
    const double value = QLocale().toDouble(edit->text(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// One of the four values of a fixed position: where it goes in a send, where
// it is stored and the range in which it is worth storing.
struct PositionField {
    // Used in the log line only, so it is not translated.
    const char* name;
    double min;
    double max;
    // A pointer to the member of GpsPosition that this field fills. It lets ApplyPosition handle
    // the four fields in one loop.
    std::optional<double> GpsPosition::*sent;
    // The setter in UiConfig; Store ignores its bool result.
    bool (UiConfig::*store)(double);
};

// For latitude, longitude and altitude the limits serve twice: CoordinateEdit gives them to the
// validator and Store checks them again. The second check matters because setText, which playback
// uses, may put in a text that the validator would refuse.
constexpr PositionField kLatitude = {"Latitude", GpsModule::kMinLatitude, GpsModule::kMaxLatitude,
                                     &GpsPosition::latitude, &UiConfig::SetGpsLatitude};
constexpr PositionField kLongitude = {"Longitude", GpsModule::kMinLongitude,
                                      GpsModule::kMaxLongitude, &GpsPosition::longitude,
                                      &UiConfig::SetGpsLongitude};
constexpr PositionField kAltitude = {"Altitude", GpsModule::kMinAltitude, GpsModule::kMaxAltitude,
                                     &GpsPosition::altitude, &UiConfig::SetGpsAltitude};
// The bearing's limits are used by Store alone; its editor is checked against kBearingPattern
// instead.
constexpr PositionField kBearing = {"Bearing", GpsModule::kMinBearing, GpsModule::kMaxBearing,
                                    &GpsPosition::bearing, &UiConfig::SetGpsBearing};

// The editor of one position field: fixed size, accepting the field's range
// at the panel's number of decimals; the validator belongs to owner.
QLineEdit* CoordinateEdit(const char* objectName, const PositionField& field, QObject* owner)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(objectName));
    edit->setFixedSize(WidgetGps::kEditorWidth, WidgetGps::kEditorHeight);
    edit->setValidator(
        new DoubleValidator(field.min, field.max, WidgetGps::kCoordinateDecimals, owner));
    return edit;
}

// Stores the value only inside its range, and logs one outside.
void Store(const PositionField& field, double value)
{
    if (InRange(value, field.min, field.max)) {
        // Without a configuration the value is dropped silently; it has still been sent, since
        // ApplyPosition publishes before it stores.
        if (UiConfig* ui = PanelUiConfig()) {
            (ui->*field.store)(value);
        }
    } else {
        qWarning() << "invalid" << field.name << "value" << value;
    }
}
}  // namespace

// Has the signature of TrackFileChooser, so it can be handed to the constructor as it is. Qt
// returns an empty string when the dialog is cancelled, which is what OnChooseTrackFile expects of
// a chooser.
QString WidgetGps::ChooseTrackFileWithDialog(QWidget* parent, const QString& caption,
                                             const QString& start, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

// Makes only the tip and the title. The tabs, the editors and the player stay null until Init,
// which is why RetranslateUi, OnSkinChanged, SetGpsSettings and UpdatePlaybackControls test for
// null before they touch them.
WidgetGps::WidgetGps(GpsModule* module, TrackFileChooser chooser, QWidget* parent)
    : PanelWidget(true, parent), gpsModule(module), chooseTrackFile(std::move(chooser))
{
    bearingTip = new TipsWidget(this);
    SetActivationText(tr("gps.widget.activation.title"));
    setObjectName(QStringLiteral("GpsWidget"));
}

WidgetGps::~WidgetGps()
{
    // The dialog's own destructor hides it, and an editor losing its focus
    // then would finish an edit on a panel that is already gone: nothing may
    // be sent or stored on the way out.
    const QObject* const editors[] = {latitudeEdit, longitudeEdit,  altitudeEdit,
                                      bearingEdit,  bearingCompass, trackPathEdit};
    // The pointers are still null if Init never ran, hence the test in the loop.
    for (const QObject* editor : editors) {
        if (editor) {
            // Cuts every connection from this editor to the panel, whatever the signal. The
            // lambdas are included, because Connect and ConnectFinishedEdit pass the panel as
            // their context object.
            disconnect(editor, nullptr, this, nullptr);
        }
    }
    track.reset();
}

// The order matters: the player and both tabs must exist before Connect, which uses their pointers
// unchecked. Whatever the build steps set on the widgets happens before the wiring, so it neither
// sends nor stores anything.
void WidgetGps::Init()
{
    trackPlayer = new GpsTrackPlayer(this);
    trackPlayer->Init();

    BuildPositionTab();
    BuildRouteTab();

    tabWidget = new QTabWidget;
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->tabBar()->setDocumentMode(true);
    tabWidget->tabBar()->setExpanding(true);
    // The order of these two calls fixes the tab indexes: position 0, route 1. RetranslateUi and
    // UpdatePlaybackControls rely on that through kRouteTabIndex, so a tab put in front would
    // break both.
    tabWidget->addTab(positionTab, tr("single.position"));
    tabWidget->addTab(routeTab, tr("simulate.route"));

    headerWidget->setFixedWidth(kTabWidth);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(headerWidget);
    content->addWidget(tabWidget, 1, Qt::AlignCenter);
    SetContentLayout(content);

    // Lets eventFilter see the dial's events, which is how the bearing tip gets hidden.
    bearingCompass->installEventFilter(this);
    Connect();

    // setChecked does not emit clicked, so OnFeatureSwitched does not run and no position goes out
    // while the panel is built. That is why the feature is switched on by a call of its own.
    activateButton->setChecked(true);
    SetFeatureActive(true);
}

// Only the bearing is filled in here, from the stored setting. Latitude, longitude and altitude
// stay empty until SetGpsSettings runs, and ApplyPosition normally skips an empty editor.
void WidgetGps::BuildPositionTab()
{
    latitudeEdit = CoordinateEdit("latitudeLineEdit", kLatitude, this);
    latitudeRow = UnitRow(latitudeEdit, UnitLabel(DegreeUnit()));
    longitudeEdit = CoordinateEdit("longitudeLineEdit", kLongitude, this);
    longitudeRow = UnitRow(longitudeEdit, UnitLabel(DegreeUnit()));
    altitudeEdit = CoordinateEdit("altitudeLineEdit", kAltitude, this);
    altitudeRow = UnitRow(altitudeEdit, UnitLabel(QStringLiteral("m")));

    positionColumn = new QVBoxLayout;
    positionColumn->setContentsMargins(0, 0, 0, 0);
    positionColumn->setSpacing(0);
    // RetranslateUi finds the labels again by these object names, so a name changed here must be
    // changed there too.
    const struct {
        const char* name;
        QString text;
        QHBoxLayout* row;
    } rows[] = {
        {"latitudeLabel", tr("Latitude"), latitudeRow},
        {"longitudeLabel", tr("Longitude"), longitudeRow},
        {"altitudeLabel", tr("Altitude"), altitudeRow},
    };
    for (const auto& row : rows) {
        auto* label = new QLabel(row.text);
        label->setObjectName(QLatin1String(row.name));
        positionColumn->addWidget(label, 0, Qt::AlignLeft);
        positionColumn->addSpacing(kRowSpacing);
        positionColumn->addLayout(row.row);
        positionColumn->addSpacing(kBlockSpacing);
    }

    // Bearing: label and editor on the left, the dial on the right.
    bearingEdit = new QLineEdit;
    bearingEdit->setObjectName(QStringLiteral("bearingLineEdit"));
    bearingEdit->setFixedWidth(kBearingEditorWidth);
    bearingEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The host's decimal point, as the panel writes the bearing and reads it
    // back: a text the validator refused could never be confirmed.
    const QString bearingPattern = QString::fromLatin1(kBearingPattern)
                                       .arg(QRegExp::escape(QString(QLocale().decimalPoint())));
    // Takes "0", "45" and "359.25" (with the host's decimal point), but neither "045" nor "360".
    // The decimal point is escaped because a bare "." in a pattern would match any character.
    bearingEdit->setValidator(
        new QRegExpValidator(QRegExp(bearingPattern, Qt::CaseSensitive, QRegExp::RegExp), this));

    bearingCompass = new Compass;
    bearingCompass->setObjectName(QStringLiteral("bearingCompass"));
    bearingCompass->setRange(0, kCompassMax);
    bearingCompass->setWrapping(true);
    bearingCompass->setFixedSize(kCompassSize, kCompassSize);
    bearingCompass->setProperty("maxAngle", kCompassMaxAngle);

    auto* bearingLabel = new QLabel(tr("Bearing"));
    bearingLabel->setObjectName(QStringLiteral("labelBearing"));
    auto* bearingLeft = new QVBoxLayout;
    bearingLeft->setContentsMargins(0, 0, 0, 0);
    bearingLeft->setSpacing(kRowSpacing);
    bearingLeft->addWidget(bearingLabel);
    bearingLeft->addLayout(UnitRow(bearingEdit, UnitLabel(DegreeUnit())));
    bearingLeft->addStretch(1);
    auto* bearingRight = new QHBoxLayout;
    bearingRight->setSpacing(0);
    bearingRight->setContentsMargins(0, kBlockSpacing, 0, 0);
    bearingRight->addWidget(bearingCompass);
    auto* bearingBlock = new QHBoxLayout;
    bearingBlock->setContentsMargins(0, 0, 0, 0);
    bearingBlock->setSpacing(0);
    bearingBlock->addLayout(bearingLeft);
    bearingBlock->addLayout(bearingRight);
    positionColumn->addLayout(bearingBlock);

    const UiConfig* ui = PanelUiConfig();
    // With no configuration the bearing is 0, which puts the dial at 180.
    const double bearing = ui ? ui->GetGpsBearing() : 0;
    // In the host's language, as BearingValue reads it: where "." groups
    // digits, "45.00" would be no number and the dial would start at 180.
    bearingEdit->setText(QLocale().toString(bearing, 'f', kBearingDecimals));
    // Reads the text just set, so it has to come after it. The dial is not connected yet, so this
    // first move goes unnoticed.
    SyncCompassToBearing();

    positionTab = new QWidget;
    positionTab->setObjectName(QStringLiteral("mTabSingle"));
    positionTab->setFixedSize(kTabWidth, kTabHeight);
    positionTabLayout = new QVBoxLayout(positionTab);
    positionTabLayout->setObjectName(QStringLiteral("mVLayoutSingle"));
    positionTabLayout->setSpacing(0);
    positionTabLayout->setContentsMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);
    positionTabLayout->addLayout(positionColumn);
}

// Builds the page in its state without a track: disabled play icon, slider range 0, both times
// zero. LoadTrack returns to the same state each time before it reads a new file.
void WidgetGps::BuildRouteTab()
{
    routeTab = new QWidget;
    routeTab->setObjectName(QStringLiteral("tabTrack"));
    routeTab->setFixedSize(kTabWidth, kTabHeight);
    routeTabLayout = new QVBoxLayout(routeTab);
    routeTabLayout->setObjectName(QStringLiteral("mTabTrackLayout"));
    routeTabLayout->setSpacing(0);
    routeTabLayout->setContentsMargins(kMarginLeft, kMarginTop, kMarginRight, kMarginBottom);

    auto* trackLabel = new QLabel(tr("track.path.label"));
    trackLabel->setObjectName(QStringLiteral("labelTrack"));
    routeTabLayout->addWidget(trackLabel);
    routeTabLayout->addSpacing(kRowSpacing);

    trackPathEdit = new QLineEdit;
    trackPathEdit->setObjectName(QStringLiteral("trackPathLineEdit"));
    loadTrackButton = new QPushButton(tr("load.gpx.kml"));
    loadTrackButton->setObjectName(QStringLiteral("loadTrackButton"));
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(kPathRowSpacing);
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->addWidget(trackPathEdit, 0, Qt::AlignTop);
    pathRow->addWidget(loadTrackButton, 0, Qt::AlignCenter);
    routeTabLayout->addLayout(pathRow);
    routeTabLayout->addSpacing(kRowSpacing);

    // The parser's text may quote the file: never read it as markup.
    trackErrorLabel = new QLabel;
    trackErrorLabel->setTextFormat(Qt::PlainText);
    trackErrorLabel->setWordWrap(true);
    trackErrorLabel->hide();
    routeTabLayout->addWidget(trackErrorLabel);
    trackHintLabel = new QLabel(tr("label.before.parsing"));
    trackHintLabel->setWordWrap(true);
    routeTabLayout->addWidget(trackHintLabel);
    routeTabLayout->addSpacing(kHintSpacing);

    auto* startLabel = new QLabel(tr("track.start.label"));
    startLabel->setObjectName(QStringLiteral("labelStart"));
    trackStartLabel = new QLabel;
    trackStartLabel->setObjectName(QStringLiteral("trackStartLabel"));
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(startLabel);
    startRow->addWidget(trackStartLabel, 1);
    auto* speedLabel = new QLabel(tr("track.replay.speed"));
    speedLabel->setObjectName(QStringLiteral("labelSpeed"));
    speedComboBox = new QComboBox;
    speedComboBox->setProperty("category", QStringLiteral("gpsComboBox"));
    speedComboBox->setView(new QListView);
    // The item at index i stands for speed i + 1: index 0 is ×1 and index 4 is ×5. Connect turns
    // the index back in the same way, so the items must stay in this order without gaps.
    for (int speed = 1; speed <= kMaxSpeed; ++speed) {
        speedComboBox->addItem(QChar(0x00D7) + QString::number(speed));
    }
    RemoveComboBoxPopupShadow(speedComboBox);
    auto* settings = new QVBoxLayout;
    settings->setSpacing(kRowSpacing);
    settings->addLayout(startRow);
    settings->addWidget(speedLabel);
    settings->addWidget(speedComboBox);
    routeTabLayout->addLayout(settings);
    routeTabLayout->addSpacing(kBlockSpacing);

    playPauseButton = new QPushButton;
    playPauseButton->setObjectName(QStringLiteral("playPauseButton"));
    playPauseButton->setProperty("category", QStringLiteral("playPause"));
    playPauseButton->setProperty("playing", false);
    playPauseButton->setIcon(QIcon(ThemedIcon(kPlayDisabled)));
    trackSlider = new QSlider(Qt::Horizontal);
    trackSlider->setObjectName(QStringLiteral("trackSlider"));
    // With the range 0..0 the handle has nowhere to go until LoadTrack sets the track's duration
    // as the maximum, in milliseconds.
    trackSlider->setMaximum(0);
    auto* playRow = new QHBoxLayout;
    playRow->setSpacing(kBlockSpacing);
    playRow->setContentsMargins(0, 0, 0, 0);
    playRow->addWidget(playPauseButton);
    playRow->addWidget(trackSlider, 1);
    routeTabLayout->addLayout(playRow);

    trackTimestampLabel = new QLabel(QLatin1String(kZeroTime));
    trackTimestampLabel->setObjectName(QStringLiteral("trackTimestampLabel"));
    trackTimestampLabel->setProperty("category", QStringLiteral("smallLabel"));
    auto* separator = new QLabel(QStringLiteral("/"));
    separator->setProperty("category", QStringLiteral("smallLabel"));
    trackDurationLabel = new QLabel(QLatin1String(kZeroTime));
    trackDurationLabel->setObjectName(QStringLiteral("trackDurationLabel"));
    trackDurationLabel->setProperty("category", QStringLiteral("smallLabel"));
    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(0);
    timeRow->addStretch();
    timeRow->addWidget(trackTimestampLabel);
    timeRow->addWidget(separator);
    timeRow->addWidget(trackDurationLabel);
    routeTabLayout->addLayout(timeRow);
    routeTabLayout->addStretch();
}

// Must run once only: a second call would double the connections, and each edit would then be sent
// twice.
void WidgetGps::Connect()
{
    // clicked comes from the user, not from setChecked, so a change of the button made in code
    // does not reach OnFeatureSwitched.
    connect(activateButton, &QPushButton::clicked, this, &WidgetGps::OnFeatureSwitched);
    for (QLineEdit* edit : {latitudeEdit, longitudeEdit, altitudeEdit}) {
        ConnectFinishedEdit(edit, [this] { ApplyPosition(); });
    }
    connect(loadTrackButton, &QPushButton::clicked, this, &WidgetGps::OnChooseTrackFile);
    ConnectFinishedEdit(trackPathEdit, [this] { LoadTrack(trackPathEdit->text()); });
    connect(playPauseButton, &QPushButton::clicked, this, &WidgetGps::OnPlayPause);
    connect(trackPlayer, &GpsTrackPlayer::PlayingChanged, this, &WidgetGps::UpdatePlaybackControls);
    connect(trackPlayer, &GpsTrackPlayer::timeStampChanged, this,
            [this](qint64 timestamp) { trackTimestampLabel->setText(ClockTime(timestamp)); });
    // The slider's valueChanged is left unconnected on purpose of this line: as long as the user
    // is not holding the handle, setValue here does not come back as a Seek.
    connect(trackPlayer, &GpsTrackPlayer::timeStampTicked, this,
            [this](qint64 timestamp) { trackSlider->setValue(ToSliderValue(timestamp)); });
    connect(tabWidget, &QTabWidget::currentChanged, this, &WidgetGps::OnTabChanged);
    // activated is emitted for a choice by the user, not for an index set in code. Index 2 is the
    // item ×3, so it sets speed 3.
    connect(speedComboBox, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { trackPlayer->SetSpeed(index + 1); });
    connect(trackSlider, &QSlider::sliderPressed, this,
            [this] { trackPlayer->Seek(trackSlider->value()); });
    // The slider announces a move before it takes the new value: seek to the
    // position it reports, or every drag ends one step behind.
    connect(trackSlider, &QSlider::sliderMoved, this,
            [this](int position) { trackPlayer->Seek(position); });
    // The dial emits this for setValue as well as for the user's turning; OnCompassValueChanged
    // tells the two apart.
    connect(bearingCompass, &QDial::valueChanged, this, &WidgetGps::OnCompassValueChanged);
    connect(bearingCompass, &QDial::sliderReleased, this, [this] { ApplyPosition(); });
    // Return or a changed text that loses the focus first turns the dial to the typed bearing,
    // then sends it together with the other three values.
    ConnectFinishedEdit(bearingEdit, [this] {
        SyncCompassToBearing();
        ApplyPosition();
    });
    connect(trackPlayer, &GpsTrackPlayer::waypointChanged, this, &WidgetGps::OnWaypointChanged);
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &WidgetGps::SetGpsSettings);
}

void WidgetGps::RetranslateUi()
{
    SetActivationText(tr("gps.widget.activation.title"));
    // Before Init there is only the title to translate.
    if (!tabWidget) {
        return;
    }
    tabWidget->setTabText(0, tr("single.position"));
    tabWidget->setTabText(kRouteTabIndex, tr("simulate.route"));

    const struct {
        QWidget* page;
        const char* name;
        QString text;
    } labels[] = {
        {positionTab, "latitudeLabel", tr("Latitude")},
        {positionTab, "longitudeLabel", tr("Longitude")},
        {positionTab, "altitudeLabel", tr("Altitude")},
        {positionTab, "labelBearing", tr("Bearing")},
        {routeTab, "labelTrack", tr("track.path.label")},
        {routeTab, "labelStart", tr("track.start.label")},
        {routeTab, "labelSpeed", tr("track.replay.speed")},
    };
    // An object name that matches no label is skipped without a message, so a label renamed in one
    // of the build methods would keep its old language.
    for (const auto& entry : labels) {
        if (auto* label = entry.page->findChild<QLabel*>(QLatin1String(entry.name))) {
            label->setText(entry.text);
        }
    }
    if (auto* button = routeTab->findChild<QPushButton*>(QStringLiteral("loadTrackButton"))) {
        button->setText(tr("load.gpx.kml"));
    }
    trackHintLabel->setText(tr("label.before.parsing"));
}

void WidgetGps::OnSkinChanged()
{
    if (bearingCompass) {
        bearingCompass->OnSkinChanged();
    }
}

// Takes the position from the configuration, not from the editors, so numbers shown but not stored
// are replaced. It sends a full GpsStateClient through SetGps, while ApplyPosition sends a
// GpsPosition that may lack fields.
void WidgetGps::SetGpsSettings()
{
    const UiConfig* ui = PanelUiConfig();
    if (!ui || !latitudeEdit) {
        return;
    }
    const double latitude = ui->GetGpsLatitude();
    const double longitude = ui->GetGpsLongitude();
    const double altitude = ui->GetGpsAltitude();
    const double bearing = ui->GetGpsBearing();

    // setText also clears the editor's modified flag, so these texts do not count as an edit, and
    // a later loss of focus does not send them again.
    const QLocale locale;
    latitudeEdit->setText(NumberToText(latitude, kCoordinateDecimals, locale));
    longitudeEdit->setText(NumberToText(longitude, kCoordinateDecimals, locale));
    altitudeEdit->setText(NumberToText(altitude, kCoordinateDecimals, locale));

    GpsStateClient state;
    state.passiveUpdate = true;
    state.latitude = latitude;
    state.longitude = longitude;
    state.speed = 0;
    state.bearing = bearing;
    state.altitude = altitude;
    state.satellites = kSatellites;
    state.accuracy = 0;
    if (gpsModule) {
        gpsModule->SetGps(state);
    }
}

double WidgetGps::LatitudeValue() const
{
    return EditorNumber(latitudeEdit).value_or(0);
}

double WidgetGps::LongitudeValue() const
{
    return EditorNumber(longitudeEdit).value_or(0);
}

double WidgetGps::AltitudeValue() const
{
    return EditorNumber(altitudeEdit).value_or(0);
}

// Gives 0 for a text that is no number, so the dial then points to bearing 0. Code that must tell
// an empty editor from a real 0 asks EditorNumber, as ApplyPosition does.
double WidgetGps::BearingValue() const
{
    return EditorNumber(bearingEdit).value_or(0);
}

// Works in three steps: collect the values, publish them as one position, then store them one by
// one. Callers must have put their new value into its editor before the call, since the editors
// are the only source.
void WidgetGps::ApplyPosition(NoNumber noNumber)
{
    // All four at once: after a playback the editors hold a point the engine
    // has not seen, and one field of it beside the engine's others would be
    // a position nobody set.
    struct Field {
        const PositionField& field;
        const QLineEdit* edit;
        double (WidgetGps::*value)() const;
    };
    const Field fields[] = {{kLatitude, latitudeEdit, &WidgetGps::LatitudeValue},
                            {kLongitude, longitudeEdit, &WidgetGps::LongitudeValue},
                            {kAltitude, altitudeEdit, &WidgetGps::AltitudeValue},
                            {kBearing, bearingEdit, &WidgetGps::BearingValue}};
    // Starts with the four fields unset; a field left that way is neither given a value for the
    // send nor stored below.
    GpsPosition position;
    for (const Field& field : fields) {
        // An editor without a number (empty until the guest first starts)
        // holds nothing to send or store, unless the caller counts it as 0, as
        // its value reads it.
        if (EditorNumber(field.edit).has_value() || noNumber == NoNumber::Zero) {
            position.*field.field.sent = (this->*field.value)();
        }
    }
    if (gpsModule) {
        gpsModule->PublishPosition(position);
    }
    // Goes by what was put into the position, not by the editors, so the stored values are the
    // ones handed to PublishPosition. The range limits storing only, and one field outside it does
    // not keep the others from being stored.
    for (const Field& field : fields) {
        if (const std::optional<double>& value = position.*field.field.sent) {
            Store(field.field, *value);
        }
    }
}

// For an editor with a validator, Qt holds back both signals while the text is not acceptable, so
// finish does not run on a half-typed number.
void WidgetGps::ConnectFinishedEdit(QLineEdit* edit, const std::function<void()>& finish)
{
    // Captures finish by value: the parameter refers to the caller's temporary, which is gone long
    // before the first signal. The flag is cleared before finish runs, so that the editingFinished
    // that follows Return sees an unmodified editor.
    const auto run = [edit, finish] {
        edit->setModified(false);
        finish();
    };
    // Return comes first, then editingFinished, which then finds nothing changed.
    connect(edit, &QLineEdit::returnPressed, this, run);
    connect(edit, &QLineEdit::editingFinished, this, [edit, run] {
        if (edit->isModified()) {
            run();
        }
    });
}

// Switching on sends the shown position, with 0 for each editor that holds no number. Switching
// off only pauses the playback and sends nothing from here; switching on again does not resume it.
void WidgetGps::OnFeatureSwitched(bool on)
{
    SetFeatureActive(on);
    if (on) {
        ApplyPosition(NoNumber::Zero);
    } else {
        trackPlayer->Pause();
    }
    UpdatePlaybackControls();
}

void WidgetGps::OnChooseTrackFile()
{
    const QString caption = tr("gpx.dialog.title");
    const QString filter = tr("gpx.filter") + QLatin1String(kGpxFilterSuffix);
    // Where the shown track lies, else the user's home; never the folder the
    // program was started from.
    const QString shown = trackPathEdit->text();
    // For "/tracks/a.gpx" the dialog starts in "/tracks" if that folder still exists, otherwise in
    // the user's home.
    const QString folder = shown.isEmpty() ? QString() : QFileInfo(shown).absolutePath();
    const QString start =
        !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
    const QString path =
        chooseTrackFile ? chooseTrackFile(this, caption, start, filter) : QString();
    // A cancelled dialog unloads the current track too.
    LoadTrack(path);
}

// First brings the page back to its state without a track, then tries the new file. Each early
// return therefore leaves the page consistent: no track, zero times, and play button and slider
// disabled.
void WidgetGps::LoadTrack(const QString& path)
{
    // Pausing comes first, so that the player is not running while its track is taken away.
    trackPlayer->Pause();
    // The player lets go before the track is freed.
    trackPlayer->SetTrack(nullptr);
    track.reset();

    trackHintLabel->show();
    trackErrorLabel->clear();
    trackErrorLabel->hide();
    trackPathEdit->clear();
    trackStartLabel->clear();
    trackTimestampLabel->setText(QLatin1String(kZeroTime));
    trackDurationLabel->setText(QLatin1String(kZeroTime));
    // Has to follow the reset of track, because it enables the controls only while there is one.
    UpdatePlaybackControls();

    // Also shown for a file that is then refused, so the user can correct the path. When the path
    // was typed here, LoadTrack got a copy of the text, which clearing the editor does not touch.
    trackPathEdit->setText(path);
    // Lowering the maximum to 0 also pulls the handle back to 0, so that the next track starts at
    // the left end.
    trackSlider->setMaximum(0);
    if (path.isEmpty()) {
        return;
    }

    TrackFileProblem problem;
    // There are two stages of failure: no parser, explained by problem, and a parser that returns
    // no track, explained by its own error code and text.
    const std::unique_ptr<AbstractGpsTrackParser> parser = CreateGpsTrackParser(path, &problem);
    if (!parser) {
        trackErrorLabel->setText(FileProblemText(problem));
        trackErrorLabel->show();
        return;
    }
    track = parser->parse();
    if (!track) {
        trackErrorLabel->setText(ParserErrorText(parser->GetError(), parser->GetErrorString()));
        trackErrorLabel->show();
        return;
    }

    // A track that broke off after some points plays what was read.
    trackPlayer->SetTrack(track.get());
    // Asked only after SetTrack, since the duration is that of the track the player holds.
    const qint64 duration = trackPlayer->Duration();
    trackDurationLabel->setText(ClockTime(duration));
    trackTimestampLabel->setText(QLatin1String(kZeroTime));
    trackSlider->setMaximum(ToSliderValue(duration));
    UpdatePlaybackControls();
    trackHintLabel->hide();
}

// Only the XML error uses errorString; the other codes ignore it. A code without a case of its own
// falls to the "no error" text, so a new parser error needs a case here.
QString WidgetGps::ParserErrorText(int code, const QString& errorString)
{
    switch (code) {
    case AbstractGpsTrackParser::NoParser:
        return tr("error.no.parser");
    case AbstractGpsTrackParser::NotAGpxFile:
        return tr("not.a.gpx.file.error");
    case AbstractGpsTrackParser::UnsupportedGpxVersion:
        return tr("unsupported.gpx.version.error");
    case AbstractGpsTrackParser::NoTrackFound:
        return tr("no.track.found.error");
    case AbstractGpsTrackParser::XmlParsingError:
        return tr("parsing.error.%1").arg(errorString);
    case AbstractGpsTrackParser::InvalidWaypoint:
        return tr("invalid.waypoint.error");
    default:
        return tr("no.error");
    }
}

QString WidgetGps::FileProblemText(const TrackFileProblem& problem)
{
    switch (problem.cause) {
    case TrackFileProblem::NotFound:
        return tr("error.file.not.found");
    case TrackFileProblem::Folder:
        return tr("error.file.is.folder");
    case TrackFileProblem::NotRegularFile:
        return tr("error.file.not.regular");
    case TrackFileProblem::CannotOpen:
        return tr("error.file.cannot.open.%1").arg(problem.reason);
    // A cause not listed above is reported as an unsupported file type, with the same text as the
    // parser code NoParser.
    default:
        return ParserErrorText(AbstractGpsTrackParser::NoParser, QString());
    }
}

QString WidgetGps::ThemedIcon(const char* name) const
{
    // The folder is asked for at each call, so an icon set after a theme change comes from the new
    // theme.
    const QString folder = ThemeController::GetInstance()->GetAssetsDir();
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// Derives the button and the slider from the player's state, the route tab and the track, and
// keeps no state of its own. It can therefore be called at any time, and must be called after a
// change to one of these.
void WidgetGps::UpdatePlaybackControls()
{
    if (!playPauseButton || !trackPlayer) {
        return;
    }
    const bool playing = trackPlayer->IsPlaying();
    playPauseButton->setProperty("playing", playing);
    // All three must hold: the tabs are built, the route tab is enabled and a track is loaded.
    // Otherwise button and slider are disabled, though the icon still tells playing from paused.
    if (tabWidget && tabWidget->isTabEnabled(kRouteTabIndex) && track) {
        playPauseButton->setEnabled(true);
        playPauseButton->setIcon(QIcon(ThemedIcon(playing ? kPauseDefault : kPlayDefault)));
        trackSlider->setEnabled(true);
    } else {
        playPauseButton->setEnabled(false);
        playPauseButton->setIcon(QIcon(ThemedIcon(playing ? kPauseDisabled : kPlayDisabled)));
        trackSlider->setEnabled(false);
    }
}

void WidgetGps::OnPlayPause()
{
    UpdatePlaybackControls();
    if (trackPlayer->IsPlaying()) {
        trackPlayer->Pause();
    } else {
        trackPlayer->Play();
    }
    // Asks the player again instead of assuming that the toggle worked, so the icon shows the
    // state it is really in.
    UpdatePlaybackControls();
}

void WidgetGps::SyncCompassToBearing()
{
    const double bearing = BearingValue();
    // Shifts by half a turn and stays within the dial's range: 0 gives 180, 90 gives 270, 180
    // gives 0 and 359 gives 179. The cast drops the decimals, so 45.5 puts the dial at 225 while
    // the editor keeps its text.
    const double dial = bearing < kHalfTurn ? bearing + kHalfTurn : bearing - kHalfTurn;
    bearingCompass->setValue(static_cast<int>(dial));
}

void WidgetGps::OnCompassValueChanged(int value)
{
    // Only the user's turning counts, not the sync from the editor.
    if (!bearingCompass->hasFocus()) {
        return;
    }
    // The reverse of the shift in SyncCompassToBearing: 180 gives 0, 359 gives 179, 0 gives 180
    // and 179 gives 359.
    const int bearing = value >= kHalfTurn ? value - kHalfTurn : value + kHalfTurn;
    const QString text = QString::number(bearing);
    // Must come before ApplyPosition, which reads the bearing from the editor. Each step of a turn
    // is thus sent and stored, not just the last one.
    bearingEdit->setText(text);
    ShowBearingTip(text);
    ApplyPosition();
}

void WidgetGps::ShowBearingTip(const QString& value)
{
    const QPoint origin = bearingCompass->mapToGlobal(QPoint(0, 0));
    // In screen coordinates, as QCursor::pos() gives them, and taken anew each time because the
    // window may have moved.
    compassRect.left = origin.x();
    compassRect.top = origin.y();
    compassRect.right = origin.x() + bearingCompass->width();
    compassRect.bottom = origin.y() + bearingCompass->height();

    QPoint point = QCursor::pos();
    // Keeps the tip at the dial even when the pointer is elsewhere, for example when the keys turn
    // it. With the dial at x 500..556 and the pointer at x 900, the tip is placed from 556, and
    // after the shift by 30 at 526.
    point.setX(std::clamp(point.x(), compassRect.left, compassRect.right));
    point.setY(std::clamp(point.y(), compassRect.top, compassRect.bottom));
    point.ry() -= bearingTip->height();
    point.rx() -= kTipShift;

    bearingTip->SetText(tr("tooltip.gps.bearing") + value + DegreeUnit());
    bearingTip->show();
    bearingTip->repaint();
    bearingTip->move(point);
}

// Only shows the point. setText leaves the editors unmodified, so playback does not trigger a send
// when one of them loses the focus.
void WidgetGps::OnWaypointChanged()
{
    const Waypoint waypoint = trackPlayer->CurrentWaypoint();
    const QLocale locale;
    latitudeEdit->setText(NumberToText(waypoint.latitude, kCoordinateDecimals, locale));
    longitudeEdit->setText(NumberToText(waypoint.longitude, kCoordinateDecimals, locale));
    altitudeEdit->setText(NumberToText(waypoint.altitude, kCoordinateDecimals, locale));
    bearingEdit->setText(NumberToText(waypoint.bearing, kCoordinateDecimals, locale));
}

void WidgetGps::OnTabChanged()
{
    // Enables everything on the page first; the call after the loop then disables the play button
    // and the slider again if there is no track. In the opposite order both would end up enabled
    // without one.
    for (QWidget* widget : routeTab->findChildren<QWidget*>(QString())) {
        widget->setEnabled(true);
    }
    UpdatePlaybackControls();
}

void WidgetGps::showEvent(QShowEvent* event)
{
    // Brings the button, its icon and the slider up to date each time the panel appears.
    UpdatePlaybackControls();
    PanelWidget::showEvent(event);
}

// Hides the bearing tip once the user lets go of the mouse or a key, or the pointer leaves the
// dial. It does not swallow the event: the base class decides the result, so the dial still gets
// its release.
bool WidgetGps::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::Leave:
        if (bearingTip && bearingTip->isVisible()) {
            bearingTip->hide();
        }
        break;
    default:
        break;
    }
    return Panel::eventFilter(watched, event);
}
