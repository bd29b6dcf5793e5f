// The GPS panel against the stand-in engine and a device folder of its own:
// the state after Init, the stored position restored and sent when the guest
// starts, every text the panel writes read back in the host's language, each
// finished edit sent and stored (out-of-range values sent but not stored),
// the feature switch, what the editors and the dial let through,
// the dial turning the bearing, loading tracks (good, refused, cancelled)
// through the file-chooser seam and where its dialog starts, playback that
// only refills the editors, what a focus change sends or reloads (nothing) and
// what an edit after a playback sends (the whole position), the seek bar, and
// the retranslation.
#include <QTest>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>

#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/GpsModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "panels/controls/Compass.h"
#include "panels/gps/GpsTrackParserFactory.h"
#include "panels/gps/GpsTrackPlayer.h"
#include "panels/gps/WidgetGps.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/GpxDocument.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Translation.h"
#include "tests/support/UnreadableFile.h"
#include "uikit/TipsWidget.h"

using TestSupport::LogCapture;

namespace {
// The notice that is counted in the captured log when a position is applied before the guest can
// take it.
const QString kWait = QStringLiteral("please wait for connect");

using TestSupport::Gpx;
using TestSupport::Point;

// Three points 200 ms apart: north, then east.
const QByteArray kShortTrack = Gpx(Point("10", "20", "5", "2021-03-01T10:00:00Z") +
                                   Point("10.5", "20", "6.25", "2021-03-01T10:00:00.200Z") +
                                   Point("10.5", "20.5", "7", "2021-03-01T10:00:00.400Z"));

// Track contents that stand for no file written (the file is absent or made
// beforehand) and for a folder of the name.
const QByteArray kNoFile("none");
// Both markers are compared by value, so no row may use either word as real track content.
const QByteArray kFolder("folder");

// The host's language for one test; the fixture's comes back after it.
class HostLanguage {
public:
    // The member below is initialised before this body runs, so it holds the old default by the
    // time the new one is set. Setting the default in an initialiser ahead of it would lose the
    // language to go back to.
    explicit HostLanguage(const QLocale& locale) { QLocale::setDefault(locale); }
    ~HostLanguage() { QLocale::setDefault(previous); }
    // A copy would put the old language back when it dies, while the original is still in use.
    HostLanguage(const HostLanguage&) = delete;
    HostLanguage& operator=(const HostLanguage&) = delete;

private:
    // A default-constructed QLocale is the default locale of that moment, which is how the
    // language before the change gets in here.
    const QLocale previous;
};
}  // namespace

// Each panel test makes a GpsModule on the shared engine, then a panel on that module, acts on the
// panel's child widgets and compares three places: the texts shown, the requests the engine
// recorded and the values in the device's UiConfig. The module is declared before the panel, so
// the panel goes first. Requests are counted straight after Stop without waiting, so the tests
// rely on every write having reached the engine by the time it returns.
class TestWidgetGps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row as well as before each plain test, so rows do not see each other's
    // stored values or requests.
    void init();

    // QtTest pairs a slot with the one of the same name plus _data: the table is filled first,
    // then the test runs once for each row. Renaming one of the two means renaming the other.
    void startsWithTheStoredBearing_data();
    void startsWithTheStoredBearing();
    void guestStartRestoresAndSends_data();
    void guestStartRestoresAndSends();
    void writtenTextsReadBackInTheHostLanguage_data();
    void writtenTextsReadBackInTheHostLanguage();
    void finishedEditSendsAndStores_data();
    void finishedEditSendsAndStores();
    void outOfRangeIsSentButNotStored();
    void switchOnBeforeTheGuestStoresWhatTheEditorsHold();
    void switchOffDisablesTheContentAndPauses();
    void editorsRefuseWhatCannotBecomeValid_data();
    void editorsRefuseWhatCannotBecomeValid();
    void dialTurnSetsTheBearing_data();
    void dialTurnSetsTheBearing();
    void dialMovedByTheEditorPublishesOnce();
    void refusedTrackShowsItsError_data();
    void refusedTrackShowsItsError();
    void errorTexts_data();
    void errorTexts();
    void openProblemTextsInBothLanguages_data();
    void openProblemTextsInBothLanguages();
    void loadedTrackShowsItsDurationAndCancelUnloads();
    void monthLongTrackKeepsAUsableSeekBar();
    void playbackOnlyRefillsTheEditors();
    void seekBarMovesThePlayedTime();
    void emptyTrackPlaysAndStops();
    void retranslateUsesTheNewLanguage();
    void deletedWithUnfinishedInputStoresNothing_data();
    void deletedWithUnfinishedInputStoresNothing();
    void trackDialogStartsAtTheTrackFolder_data();
    void trackDialogStartsAtTheTrackFolder();
    void leavingAnUneditedEditorSendsAndReloadsNothing_data();
    void leavingAnUneditedEditorSendsAndReloadsNothing();
    void editAfterPlaybackSendsTheWholePosition_data();
    void editAfterPlaybackSendsTheWholePosition();

private:
    // The caller owns the panel and keeps the module alive longer than it.
    std::unique_ptr<WidgetGps> MakePanel(GpsModule* module);
    QString WriteTrack(const QString& name, const QByteArray& content);
    void Load(WidgetGps& panel, const QString& path);
    // Loads a track of an hour and plays it until it has refilled the editors.
    bool PlayLongTrack(WidgetGps& panel);
    // Searches the whole tree below the panel by object name. It gives null when nothing matches
    // and the callers use the result at once, so a renamed widget crashes the test instead of
    // failing a check.
    template <typename T>
    static T* Child(const WidgetGps& panel, const char* name)
    {
        return panel.findChild<T*>(QLatin1String(name));
    }

    // Device and engine live from initTestCase to the end of the run, which is why init has to put
    // their state back.
    std::unique_ptr<TestSupport::DeviceFolder> device;
    std::unique_ptr<TestSupport::ModuleEngine> engine;
    // The module gets a pointer to this, so a test sets the flag before it builds its module, and
    // init turns it on again.
    VirtualDeviceCapabilities capabilities;
    // The folder is shared by all tests and goes with the test object. A file written by one row
    // is still there for later ones, so a row that needs a missing file must use a name no other
    // test writes.
    QTemporaryDir tracks;
    // What the panel's file chooser answers, and what it was asked.
    QString chosenTrack;
    // Filled each time the panel asks for a track, and emptied by init, so a test sees only its
    // own last question.
    struct {
        QWidget* parent = nullptr;
        QString caption;
        QString start;
        QString filter;
    } asked;
};

void TestWidgetGps::initTestCase()
{
    // A failed check in initTestCase makes QtTest skip all the tests, so these can use the device
    // and the engine without looking for null.
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    QVERIFY(TestSupport::UseProgramLook());
    engine = std::make_unique<TestSupport::ModuleEngine>();
    QVERIFY(engine->IsReady());
    QVERIFY(tracks.isValid());
    // Texts such as "10,000" depend on the default locale. Fixing it here keeps the expected texts
    // the same on every machine; a test that needs another language swaps it with HostLanguage.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestWidgetGps::init()
{
    // The defaults of a fresh device; the guest has started.
    UiConfig* ui = device->Ui();
    // Tests that expect nothing to be stored compare with exactly these four numbers, so a change
    // here has to be carried into their expectations.
    ui->SetGpsLatitude(40);
    ui->SetGpsLongitude(116);
    ui->SetGpsAltitude(43.5);
    ui->SetGpsBearing(45);
    capabilities.SetGpsCapable(true);
    // Drops the requests of the test before, so each test counts from zero.
    engine->Clear();
    chosenTrack.clear();
    asked = {};
}

std::unique_ptr<WidgetGps> TestWidgetGps::MakePanel(GpsModule* module)
{
    // The second argument takes the place of the file dialog: it notes the question and answers at
    // once with the path a test has put in chosenTrack. An empty path is the answer of a user who
    // cancels. The function reads the members at the time of the call, so a test can change the
    // answer while the panel lives.
    auto panel = std::make_unique<WidgetGps>(
        module,
        [this](QWidget* parent, const QString& caption, const QString& start,
               const QString& filter) {
            asked = {parent, caption, start, filter};
            return chosenTrack;
        },
        nullptr);
    // Init fills in the stored bearing. Whatever a test wants Init to read must be stored before
    // MakePanel is called; what is stored afterwards is seen only when the guest starts.
    panel->Init();
    return panel;
}

QString TestWidgetGps::WriteTrack(const QString& name, const QByteArray& content)
{
    // The name may contain a folder, as in "trips/loaded.gpx"; the caller makes that folder first.
    const QString path = tracks.filePath(name);
    TestSupport::WriteFile(path, content);
    return path;
}

void TestWidgetGps::Load(WidgetGps& panel, const QString& path)
{
    // The answer must be in place before the click, because the click asks for it and handles the
    // track before it returns. The tests check the outcome right after this call.
    chosenTrack = path;
    Child<QPushButton>(panel, "loadTrackButton")->click();
}

bool TestWidgetGps::PlayLongTrack(WidgetGps& panel)
{
    // An hour is far longer than any test, so playback cannot run out by itself. Both points have
    // latitude 1.25, so the check at the end holds whichever point is current.
    Load(panel, WriteTrack(QStringLiteral("hour.gpx"),
                           Gpx(Point("1.25", "2.5", "3.75", "2021-03-01T10:00:00Z") +
                               Point("1.25", "3.5", "4", "2021-03-01T11:00:00Z"))));
    auto* player = panel.findChild<GpsTrackPlayer*>();
    // The spy must exist before the click, or a point announced during the click would be missed.
    QSignalSpy moved(player, &GpsTrackPlayer::waypointChanged);
    Child<QPushButton>(panel, "playPauseButton")->click();
    // QSignalSpy::wait waits for a further signal, not for one already counted. With the next
    // point an hour away it would time out if the first had come during the click, hence the look
    // at isEmpty before it.
    return player->IsPlaying() && (!moved.isEmpty() || moved.wait(TestSupport::kComesWithinMs)) &&
           Child<QLineEdit>(panel, "latitudeLineEdit")->text() == QLatin1String("1.25");
}

void TestWidgetGps::startsWithTheStoredBearing_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("dial");
    // The dial has its zero in the south, half a turn from the bearing: 45 + 180 = 225.
    QTest::newRow("default 45") << 45.0 << "45.00" << 225;
    QTest::newRow("200") << 200.0 << "200.00" << 20;
    // From 180 upwards the half turn is taken off, and the dial's whole number drops the fraction:
    // 200.5 - 180 = 20.5 gives 20.
    QTest::newRow("200.5") << 200.5 << "200.50" << 20;
    QTest::newRow("0") << 0.0 << "0.00" << 180;
    // The fraction is cut, not rounded: 179.99 + 180 = 359.99 gives 359. Rounding would give 360,
    // a full turn.
    QTest::newRow("179.99") << 179.99 << "179.99" << 359;
    QTest::newRow("359.99") << 359.99 << "359.99" << 179;
}

void TestWidgetGps::startsWithTheStoredBearing()
{
    QFETCH(double, stored);
    QFETCH(QString, text);
    QFETCH(int, dial);
    // Stored before the panel is built, since the bearing is read in Init.
    device->Ui()->SetGpsBearing(stored);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();

    QCOMPARE(panel->objectName(), QStringLiteral("GpsWidget"));
    QCOMPARE(Child<QLineEdit>(*panel, "bearingLineEdit")->text(), text);
    QCOMPARE(Child<Compass>(*panel, "bearingCompass")->value(), dial);
    // Only the bearing is shown at this stage; the other three stay empty until the guest starts.
    for (const char* name : {"latitudeLineEdit", "longitudeLineEdit", "altitudeLineEdit"}) {
        QVERIFY2(Child<QLineEdit>(*panel, name)->text().isEmpty(), name);
    }
    QVERIFY(panel->isActive());
    QVERIFY(Child<QPushButton>(*panel, "activateWidgetButton")->isChecked());
    QVERIFY(Child<QLineEdit>(*panel, "latitudeLineEdit")->isEnabled());
    // The editors are enabled from the start, but the play button and the seek bar wait for a
    // loaded track.
    QVERIFY(!Child<QPushButton>(*panel, "playPauseButton")->isEnabled());
    QVERIFY(!Child<QSlider>(*panel, "trackSlider")->isEnabled());
    QCOMPARE(Child<QLabel>(*panel, "trackTimestampLabel")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("00:00:00"));
    auto* speed = panel->findChild<QComboBox*>();
    QCOMPARE(speed->count(), 5);
    QCOMPARE(speed->currentText(), QString(QChar(0x00D7)) + QLatin1Char('1'));
    QCOMPARE(panel->findChild<QTabWidget*>()->tabText(1), QStringLiteral("simulate.route"));
    module.Stop();
    QCOMPARE(engine->CallCount(), 0);  // building sends nothing
}

void TestWidgetGps::guestStartRestoresAndSends_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("bearing");
    // Latitude, longitude and altitude as restored, then the bearing as
    // shown since Init.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QLocale>("locale");
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("defaults") << 40.0 << 116.0 << 43.5 << 45.0
                              << QStringList{"40", "116", "43.5", "45.00"} << english;
    // The bearing is stored as 200 but shown as 45.00, because the test stores these values after
    // Init has already filled the bearing editor.
    QTest::newRow("stored") << -12.25 << 116.00000001 << 10000.0 << 200.0
                            << QStringList{"-12.25", "116.00000001", "10,000", "45.00"} << english;
    // Shown and read back in the host's language, where "." groups digits,
    // or a blank (U+202F) does.
    QTest::newRow("stored, German host")
        << -12.25 << 116.00000001 << 10000.0 << 200.0
        << QStringList{"-12,25", "116,00000001", "10.000", "45,00"} << QLocale(QLocale::German);
    QTest::newRow("stored, French host")
        << -12.25 << 116.00000001 << 10000.0 << 200.0
        << QStringList{"-12,25", "116,00000001", QStringLiteral("10\u202F000"), "45,00"}
        << QLocale(QLocale::French, QLocale::France);
}

void TestWidgetGps::guestStartRestoresAndSends()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(double, altitude);
    QFETCH(double, bearing);
    QFETCH(QStringList, texts);
    QFETCH(QLocale, locale);
    // Declared before the module and the panel, so it is destroyed after them: the panel lives its
    // whole life in one language.
    const HostLanguage host(locale);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    UiConfig* ui = device->Ui();
    // Stored only after Init, so the texts below prove that latitude, longitude and altitude are
    // read when the guest starts.
    ui->SetGpsLatitude(latitude);
    ui->SetGpsLongitude(longitude);
    ui->SetGpsAltitude(altitude);
    ui->SetGpsBearing(bearing);

    // The signal comes from one object shared by the whole process and would reach any panel still
    // connected. Each test's panel is gone by its end, so only this one answers.
    emit SignalStation::GetInstance()->OsStartIsOk();
    QCOMPARE(Child<QLineEdit>(*panel, "latitudeLineEdit")->text(), texts.at(0));
    QCOMPARE(Child<QLineEdit>(*panel, "longitudeLineEdit")->text(), texts.at(1));
    QCOMPARE(Child<QLineEdit>(*panel, "altitudeLineEdit")->text(), texts.at(2));
    // The bearing editor keeps what it showed since Init.
    QCOMPARE(Child<QLineEdit>(*panel, "bearingLineEdit")->text(), texts.at(3));

    // The shown texts read back as the stored values, group separator and
    // all: the edit sends the whole position.
    QTest::keyClick(Child<QLineEdit>(*panel, "altitudeLineEdit"), Qt::Key_Return);

    module.Stop();
    const QList<QJsonObject> writes = engine->Requests("setGps");
    // One write for the guest's start and one for the Return key.
    QCOMPARE(writes.size(), 2);
    const QJsonObject expected{{"passiveUpdate", true},  {"latitude", latitude},
                               {"longitude", longitude}, {"speed", 0.0},
                               {"bearing", bearing},     {"altitude", altitude},
                               {"satellites", 1},        {"accuracy", 0.0}};
    // Compares the whole object, so a field added to the request or left out of it fails here, not
    // only a wrong number.
    QCOMPARE(writes.first(), expected);
    QCOMPARE(writes.last().value("latitude").toDouble(), latitude);
    QCOMPARE(writes.last().value("longitude").toDouble(), longitude);
    // In the German row the editor holds "10.000". Read with "." as the decimal sign that would be
    // 10; it has to come back as 10000.
    QCOMPARE(writes.last().value("altitude").toDouble(), altitude);
    // The bearing shown, not the one sent before: a bearing left out of the
    // edit's send would keep the engine's.
    QCOMPARE(writes.last().value("bearing").toDouble(), 45.0);
    QCOMPARE(device->Ui()->GetGpsAltitude(), altitude);
}

void TestWidgetGps::writtenTextsReadBackInTheHostLanguage_data()
{
    // Shown after the guest starts (latitude, longitude, altitude, and the
    // bearing since Init), then after a played track's last point.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("restored");
    QTest::addColumn<QStringList>("played");
    // The played bearing is the heading from 10.5, 20 to 10.5, 20.5. A great circle between two
    // points on the same northern parallel starts slightly north of east, here at about 89.95
    // degrees, and without its fraction that is 89.
    QTest::newRow("C") << QLocale::c() << QStringList{"-12.25", "116.00000001", "10000", "45.00"}
                       << QStringList{"10.5", "20.5", "7", "89"};
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QStringList{"-12.25", "116.00000001", "10,000", "45.00"}
                             << QStringList{"10.5", "20.5", "7", "89"};
    // "." groups digits.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringList{"-12,25", "116,00000001", "10.000", "45,00"}
                            << QStringList{"10,5", "20,5", "7", "89"};
    // A blank (U+202F) groups digits.
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France)
                            << QStringList{"-12,25", "116,00000001", QStringLiteral("10\u202F000"),
                                           "45,00"}
                            << QStringList{"10,5", "20,5", "7", "89"};
}

// Every text the panel writes into an editor reads back, in the host's
// language, as the number it stands for: the dial, each send and each store
// take the number, never 0 or a field left out.
void TestWidgetGps::writtenTextsReadBackInTheHostLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, restored);
    QFETCH(QStringList, played);
    const HostLanguage host(locale);
    const char* const editors[] = {"latitudeLineEdit", "longitudeLineEdit", "altitudeLineEdit",
                                   "bearingLineEdit"};
    const char* const fields[] = {"latitude", "longitude", "altitude", "bearing"};
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    // The engine gets a bearing other than the one shown: one left out of a
    // send would show as 200.5.
    UiConfig* ui = device->Ui();
    // These come after Init, which leaves 45.00 in the bearing editor while the guest start sends
    // 200.5.
    ui->SetGpsLatitude(-12.25);
    ui->SetGpsLongitude(116.00000001);
    ui->SetGpsAltitude(10000);
    ui->SetGpsBearing(200.5);

    QCOMPARE(Child<Compass>(*panel, "bearingCompass")->value(), 225);
    emit SignalStation::GetInstance()->OsStartIsOk();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(Child<QLineEdit>(*panel, editors[i])->text(), restored.at(i));
    }
    auto* feature = Child<QPushButton>(*panel, "activateWidgetButton");
    // Switching off and on applies the editors without any typing, so what is tested is the
    // panel's own text being read back.
    feature->click();  // off
    feature->click();  // on: the four editors as one position
    // The 200.5 in the store gives way to the 45 on show, so the switch took the editor's text and
    // not the stored value.
    QCOMPARE(ui->GetGpsBearing(), 45.0);
    // The bearing editor takes its own text as a finished edit.
    QTest::keyClick(Child<QLineEdit>(*panel, "bearingLineEdit"), Qt::Key_Return);
    // 45 + 180 = 225. If "45,00" had been read as 0, the dial would stand at 180.
    QCOMPARE(Child<Compass>(*panel, "bearingCompass")->value(), 225);

    Load(*panel, WriteTrack(QStringLiteral("short.gpx"), kShortTrack));
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it. Index 4 is the fifth entry, five times the speed, which brings the 400 ms
    // track down to 80 ms.
    emit panel->findChild<QComboBox*>()->activated(4);
    auto* player = panel->findChild<GpsTrackPlayer*>();
    Child<QPushButton>(*panel, "playPauseButton")->click();
    // qWaitFor keeps the event loop running, which the playback needs in order to move on; a plain
    // loop around IsPlaying would not end.
    QVERIFY(QTest::qWaitFor([&] { return !player->IsPlaying(); }, TestSupport::kComesWithinMs));
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(Child<QLineEdit>(*panel, editors[i])->text(), played.at(i));
    }
    feature->click();
    feature->click();
    module.Stop();

    // The guest start's, the switch's, the bearing's Return and the switch's
    // after the playback.
    const QList<QJsonObject> writes = engine->Requests("setGps");
    QCOMPARE(writes.size(), 4);
    const double shown[] = {-12.25, 116.00000001, 10000, 45};
    const double point[] = {10.5, 20.5, 7, 89};
    // Index 1 is the switch before the playback and index 3 the one after it, the two writes that
    // carry all four editors.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(writes.at(1).value(fields[i]).toDouble(), shown[i]);
        QCOMPARE(writes.at(3).value(fields[i]).toDouble(), point[i]);
    }
    // Here a number is expected although the German and French editors show "45,00": an unreadable
    // text would leave the field out and give 0.
    QCOMPARE(writes.at(2).value("bearing").toDouble(), 45.0);
    // Stored as the numbers: the settings file reads the same on every host.
    const QStringList file =
        TestSupport::ReadLines(device->Folder() + QStringLiteral("/marlek-settings.cfg"));
    // The file must hold "10.5" even when the editor shows "10,5"; otherwise settings written
    // under one language could not be read under another.
    for (const char* line : {"latitude=10.5", "longitude=20.5", "altitude=7", "bearing=89"}) {
        QVERIFY2(file.contains(QLatin1String(line)), line);
    }
}

void TestWidgetGps::finishedEditSendsAndStores_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("latitude") << "latitudeLineEdit"
                              << "-33.8688"
                              << "latitude" << -33.8688;
    QTest::newRow("latitude limit") << "latitudeLineEdit"
                                    << "90"
                                    << "latitude" << 90.0;
    // With the US English default a comma can also group digits. "12,5" is no proper group and is
    // taken as 12.5, while "10,000" in the guest start rows is taken as 10000.
    QTest::newRow("latitude comma") << "latitudeLineEdit"
                                    << "12,5"
                                    << "latitude" << 12.5;
    QTest::newRow("longitude") << "longitudeLineEdit"
                               << "151.2093"
                               << "longitude" << 151.2093;
    QTest::newRow("altitude") << "altitudeLineEdit"
                              << "-10000"
                              << "altitude" << -10000.0;
    QTest::newRow("bearing") << "bearingLineEdit"
                             << "90.5"
                             << "bearing" << 90.5;
    // The highest bearing with two decimals below the full circle; 360 itself cannot be typed, as
    // the editor rows further down show.
    QTest::newRow("bearing top") << "bearingLineEdit"
                                 << "359.99"
                                 << "bearing" << 359.99;
}

void TestWidgetGps::finishedEditSendsAndStores()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(double, value);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    auto* edit = panel->findChild<QLineEdit*>(editor);
    // The bearing editor already holds "45.00" from Init, and the keys would be added to that
    // text.
    edit->clear();
    // Sent key by key, so the text goes through the editor's validator and counts as edited by the
    // user; setText does neither.
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    module.Stop();

    const QList<QJsonObject> writes = engine->Requests("setGps");
    // Exactly one: finishing a bearing also moves the dial, and that movement must not send the
    // position again.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().value(field).toDouble(), value);
    const UiConfig* ui = device->Ui();
    // All four values are compared together, so a send that also overwrote a neighbour's stored
    // value would be noticed.
    const QMap<QString, double> stored{{"latitude", ui->GetGpsLatitude()},
                                       {"longitude", ui->GetGpsLongitude()},
                                       {"altitude", ui->GetGpsAltitude()},
                                       {"bearing", ui->GetGpsBearing()}};
    // The other editors are empty until the guest starts: that wipes nothing
    // stored for them.
    QMap<QString, double> expected{
        {"latitude", 40.0}, {"longitude", 116.0}, {"altitude", 43.5}, {"bearing", 45.0}};
    expected[field] = value;
    QCOMPARE(stored, expected);
    if (field == QLatin1String("bearing")) {
        // The same half turn as at the start: 90.5 + 180 = 270.5 gives 270, and 359.99 - 180 =
        // 179.99 gives 179.
        const int dial = value < 180 ? int(value + 180) : int(value - 180);
        QCOMPARE(Child<Compass>(*panel, "bearingCompass")->value(), dial);
    }
}

void TestWidgetGps::outOfRangeIsSentButNotStored()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    // Text that no user could type, as a played track or a script may leave it.
    Child<QLineEdit>(*panel, "latitudeLineEdit")->setText(QStringLiteral("95"));
    // setText bypasses the validator, which is how the 95 gets into the latitude editor at all.
    // These two are in range and show that one bad value does not hold back the others.
    Child<QLineEdit>(*panel, "longitudeLineEdit")->setText(QStringLiteral("10"));
    Child<QLineEdit>(*panel, "altitudeLineEdit")->setText(QStringLiteral("20"));
    // Started after the panel is built, so the log holds only what the two clicks below cause.
    LogCapture log;
    auto* button = Child<QPushButton>(*panel, "activateWidgetButton");
    button->click();  // off
    button->click();  // on: all four are applied, as one position
    module.Stop();
    // The panel's warning and the module's refusal read the same.
    QCOMPARE(log.Count(QtWarningMsg, QStringLiteral("invalid Latitude value 95")), 2);
    // The stored latitude stays at the 40 that init put there, while the values beside it are
    // replaced. Each field is judged on its own.
    QCOMPARE(device->Ui()->GetGpsLatitude(), 40.0);
    QCOMPARE(device->Ui()->GetGpsLongitude(), 10.0);
    QCOMPARE(device->Ui()->GetGpsAltitude(), 20.0);
    // One write, of the three values in range.
    const QList<QJsonObject> writes = engine->Requests("setGps");
    QCOMPARE(writes.size(), 1);
    // A key that is not in the object reads as 0, so this check passes for a latitude left out of
    // the request as well as for any other number than 95.
    QVERIFY(writes.first().value("latitude").toDouble() != 95.0);
    QCOMPARE(writes.first().value("longitude").toDouble(), 10.0);
    QCOMPARE(writes.first().value("altitude").toDouble(), 20.0);
    // No one touched this editor: the value is the 45.00 that Init put there.
    QCOMPARE(writes.first().value("bearing").toDouble(), 45.0);
}

void TestWidgetGps::switchOnBeforeTheGuestStoresWhatTheEditorsHold()
{
    // Set before the module is built; it stands for a guest that cannot take a position yet.
    capabilities.SetGpsCapable(false);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    LogCapture log;
    auto* button = Child<QPushButton>(*panel, "activateWidgetButton");
    button->click();
    button->click();
    module.Stop();
    // The four editors are applied as one position, so the notice comes once and not once for each
    // field.
    QCOMPARE(log.Count(QtInfoMsg, kWait), 1);
    QCOMPARE(engine->CallCount(), 0);
    // Empty editors count as 0 and are stored although nothing was sent.
    QCOMPARE(device->Ui()->GetGpsLatitude(), 0.0);
    QCOMPARE(device->Ui()->GetGpsLongitude(), 0.0);
    QCOMPARE(device->Ui()->GetGpsAltitude(), 0.0);
    // Not 0 like the others, because this editor has held 45.00 since Init. This differs from a
    // single finished edit, which leaves the stored values of empty editors alone.
    QCOMPARE(device->Ui()->GetGpsBearing(), 45.0);
}

void TestWidgetGps::switchOffDisablesTheContentAndPauses()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    // An hour of track, so that it is certainly still playing when the switch is clicked and the
    // pause can only come from the switch.
    Load(*panel,
         WriteTrack(QStringLiteral("long.gpx"), Gpx(Point("1", "2", "3", "2021-03-01T10:00:00Z") +
                                                    Point("1", "3", "3", "2021-03-01T11:00:00Z"))));
    auto* play = Child<QPushButton>(*panel, "playPauseButton");
    play->click();
    auto* player = panel->findChild<GpsTrackPlayer*>();
    QVERIFY(player->IsPlaying());
    // The button carries the state as a property, which has to follow the player both when
    // playback starts and when the switch stops it.
    QVERIFY(play->property("playing").toBool());
    // Created after the panel is ready, so only the switch's click is counted.
    QSignalSpy active(panel.get(), &Panel::FeatureActiveChanged);

    Child<QPushButton>(*panel, "activateWidgetButton")->click();
    QVERIFY(!player->IsPlaying());
    QVERIFY(!play->property("playing").toBool());
    QCOMPARE(active.size(), 1);
    QVERIFY(!panel->isActive());
    QVERIFY(!Child<QLineEdit>(*panel, "latitudeLineEdit")->isEnabled());
    QVERIFY(!Child<Compass>(*panel, "bearingCompass")->isEnabled());
    QVERIFY(!play->isEnabled());
    QVERIFY(!panel->findChild<QTabWidget*>()->isEnabled());
    // The switch and its label are spared: if the switch were disabled with the rest, the user
    // could not turn the feature on again.
    QVERIFY(Child<QPushButton>(*panel, "activateWidgetButton")->isEnabled());
    QVERIFY(Child<QLabel>(*panel, "ActivationLabel")->isEnabled());

    Child<QPushButton>(*panel, "activateWidgetButton")->click();
    QVERIFY(Child<QLineEdit>(*panel, "latitudeLineEdit")->isEnabled());
    // Switching back on gives each control the state its track calls for, not plain "enabled".
    // Playback itself is not started again by this.
    QVERIFY(play->isEnabled());  // the track is still loaded
}

void TestWidgetGps::editorsRefuseWhatCannotBecomeValid_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The 9 is a possible latitude; the 5 would make 95, above the limit of 90, and no further
    // digit could mend that, so the key is dropped and 9 remains.
    QTest::newRow("latitude 95") << "latitudeLineEdit"
                                 << "95"
                                 << "9";
    QTest::newRow("longitude 181") << "longitudeLineEdit"
                                   << "181"
                                   << "18";
    // The first 0 stands. Each later key would make "00", "01" or "02", and all of these are
    // refused, so a single 0 is left.
    QTest::newRow("altitude leading zeros") << "altitudeLineEdit"
                                            << "0012"
                                            << "0";
    // 36 can stand, but the last 0 would complete the full circle. The range ends just below 360.
    QTest::newRow("bearing 360") << "bearingLineEdit"
                                 << "360"
                                 << "36";
    QTest::newRow("bearing 05") << "bearingLineEdit"
                                << "05"
                                << "0";
    QTest::newRow("bearing three decimals") << "bearingLineEdit"
                                            << "12.345"
                                            << "12.34";
    QTest::newRow("bearing 359.99") << "bearingLineEdit"
                                    << "359.99"
                                    << "359.99";
    // The minus is refused and the 5 after it is taken, so the text becomes 5 and not an empty
    // field.
    QTest::newRow("bearing minus") << "bearingLineEdit"
                                   << "-5"
                                   << "5";
    // The e is dropped and the digits close up to 12; the field does not take it as 1 times ten
    // squared.
    QTest::newRow("bearing exponent") << "bearingLineEdit"
                                      << "1e2"
                                      << "12";
}

void TestWidgetGps::editorsRefuseWhatCannotBecomeValid()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    auto* edit = panel->findChild<QLineEdit*>(editor);
    edit->clear();
    // A refused key leaves the text as it was, and the keys after it are tried on that text.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
}

void TestWidgetGps::dialTurnSetsTheBearing_data()
{
    QTest::addColumn<int>("dial");
    QTest::addColumn<QString>("bearing");
    // The start's mapping backwards: below 180 half a turn is added, so 0 gives 180; from 180
    // upwards it is taken off, so 270 gives 90. The text has no decimals here, unlike the 45.00
    // written by Init.
    QTest::newRow("0 is south") << 0 << "180";
    QTest::newRow("270 is east") << 270 << "90";
    QTest::newRow("180 is north") << 180 << "0";
    QTest::newRow("359") << 359 << "179";
}

void TestWidgetGps::dialTurnSetsTheBearing()
{
    QFETCH(int, dial);
    QFETCH(QString, bearing);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    // A widget gets the keyboard focus only in an active window, and the dial needs the focus for
    // its change to count as the user's turn.
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    auto* compass = Child<Compass>(*panel, "bearingCompass");
    compass->setFocus();
    QVERIFY(compass->hasFocus());
    auto* tip = panel->findChild<TipsWidget*>();

    // The first of the four writes. The dial stands at 225 from the stored 45, so each row's value
    // is a real change and setValue has an effect.
    compass->setValue(dial);
    QCOMPARE(Child<QLineEdit>(*panel, "bearingLineEdit")->text(), bearing);
    QVERIFY(tip->isVisible());
    // The second write, although the value is the same as before.
    emit compass->sliderReleased();  // the release applies it once more
    // Letting go of a key hides the tip, as does the pointer leaving the dial further down.
    QTest::keyRelease(compass, Qt::Key_Right);
    QVERIFY(!tip->isVisible());
    // Moves to a neighbouring value, since setting the same one again would change nothing. The
    // dial has no value below 0, so that row goes up to 1. This is the third write.
    compass->setValue(dial == 0 ? 1 : dial - 1);
    QVERIFY(tip->isVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(compass, &leave);
    QVERIFY(!tip->isVisible());
    // Back to the row's value for the fourth write, so that the last request and the stored
    // bearing can both be compared with it.
    compass->setValue(dial);

    module.Stop();
    QCOMPARE(device->Ui()->GetGpsBearing(), bearing.toDouble());
    const QList<QJsonObject> writes = engine->Requests("setGps");
    QCOMPARE(writes.size(), 4);
    QCOMPARE(writes.last().value("bearing").toDouble(), bearing.toDouble());
}

void TestWidgetGps::dialMovedByTheEditorPublishesOnce()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    auto* compass = Child<Compass>(*panel, "bearingCompass");
    // Without the focus a change of the dial is no user's turn.
    compass->setValue(10);
    // The dial now says 10, which would be a bearing of 190, but the editor keeps its text.
    QCOMPARE(Child<QLineEdit>(*panel, "bearingLineEdit")->text(), QStringLiteral("45.00"));

    auto* edit = Child<QLineEdit>(*panel, "bearingLineEdit");
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("300"));
    QTest::keyClick(edit, Qt::Key_Return);
    // 300 - 180 = 120.
    QCOMPARE(compass->value(), 120);
    // The dial that the editor has just moved must not write its own value back; that would
    // replace the user's text.
    QCOMPARE(edit->text(), QStringLiteral("300"));
    module.Stop();
    // The edit itself. A dial that answered its own movement would add a second write.
    QCOMPARE(engine->Requests("setGps").size(), 1);
    QCOMPARE(device->Ui()->GetGpsBearing(), 300.0);
}

void TestWidgetGps::refusedTrackShowsItsError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    // The content is a good GPX track, so it is the file name's ending that gets it refused. With
    // no translation loaded the labels show the message keys, and these are what the rows compare.
    QTest::newRow("kml") << "route.kml" << kShortTrack << "error.no.parser";
    QTest::newRow("missing file") << "missing.gpx" << kNoFile << "error.file.not.found";
    QTest::newRow("folder") << "folder.gpx" << kFolder << "error.file.is.folder";
    // This row exists only where the helper manages to make such a file; a user with full rights,
    // for instance, may be able to read it anyway.
    if (TestSupport::MakeUnreadableFile(tracks.filePath("locked.gpx"))) {
        QFile probe(tracks.filePath("locked.gpx"));
        // The reason after the key is the system's own text and differs between platforms, so it
        // is taken from a failed attempt made here.
        probe.open(QIODevice::ReadOnly);
        QTest::newRow("unreadable")
            << "locked.gpx" << kNoFile << "error.file.cannot.open." + probe.errorString();
    }
    QTest::newRow("not gpx") << "kml.gpx" << QByteArray("<kml/>") << "not.a.gpx.file.error";
    QTest::newRow("version") << "v2.gpx" << QByteArray("<gpx version=\"2.0\"/>")
                             << "unsupported.gpx.version.error";
    QTest::newRow("no track") << "notrack.gpx" << QByteArray("<gpx version=\"1.1\"><wpt/></gpx>")
                              << "no.track.found.error";
    QTest::newRow("bad point") << "bad.gpx" << Gpx("<trkpt lat=\"1\" lon=\"2\"/>")
                               << "invalid.waypoint.error";
    // The part after "parsing.error." is the XML reader's own message, passed on unchanged.
    QTest::newRow("cut before the first point")
        << "cut.gpx" << QByteArray("<gpx version=\"1.1\"><trk><trkseg>")
        << "parsing.error.Premature end of document.";
    QTest::newRow("first point broken")
        << "broken.gpx" << QByteArray("<gpx version=\"1.1\"><trk><trkseg><trkpt lat=\"1\"</trkseg>")
        << "parsing.error.Expected '>' or '/', but got '<'.";
}

void TestWidgetGps::refusedTrackShowsItsError()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QString path = tracks.filePath(name);
    // A folder row gets a folder under the track's name. A row without a file writes nothing: its
    // path is missing, or was made unreadable while the table was filled.
    if (content == kFolder) {
        QVERIFY(QDir().mkpath(path));
    } else if (content != kNoFile) {
        path = WriteTrack(name, content);
    }
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    // A good track comes first, so the checks after the refusal show that it was unloaded and not
    // merely that nothing was there to begin with.
    Load(*panel, WriteTrack(QStringLiteral("first.gpx"), kShortTrack));
    QVERIFY(Child<QPushButton>(*panel, "playPauseButton")->isEnabled());

    LogCapture log;
    Load(*panel, path);
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    const auto errorLabel = std::find_if(labels.cbegin(), labels.cend(),
                                         [&](QLabel* label) { return label->text() == error; });
    QVERIFY2(errorLabel != labels.cend(), qPrintable(error));
    // isHidden asks about the label itself, whereas isVisible would also be false when one of its
    // parents is not on show.
    QVERIFY(!(*errorLabel)->isHidden());
    const auto hint = std::find_if(labels.cbegin(), labels.cend(), [](QLabel* label) {
        return label->text() == QLatin1String("label.before.parsing");
    });
    QVERIFY(hint != labels.cend() && !(*hint)->isHidden());
    // The refused path stays in the field, so the user can see which file the error is about.
    QCOMPARE(Child<QLineEdit>(*panel, "trackPathLineEdit")->text(), path);
    QVERIFY(!Child<QPushButton>(*panel, "playPauseButton")->isEnabled());
    QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("00:00:00"));

    // The next good load clears the error.
    Load(*panel, WriteTrack(QStringLiteral("again.gpx"), kShortTrack));
    // The iterator still points into the list taken after the refusal. The good load reuses the
    // same label, so its text and state can be checked through it.
    QVERIFY((*errorLabel)->isHidden());
    QVERIFY((*errorLabel)->text().isEmpty());
    QVERIFY((*hint)->isHidden());
    module.Stop();
    QCOMPARE(engine->CallCount(), 0);
}

void TestWidgetGps::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "no.error";
    QTest::newRow("1") << 1 << "error.no.parser";
    QTest::newRow("2") << 2 << "not.a.gpx.file.error";
    QTest::newRow("3") << 3 << "unsupported.gpx.version.error";
    QTest::newRow("4") << 4 << "no.track.found.error";
    // Code 5 is the only one whose text takes in the reader's message. The test hands that message
    // over with every code, so the others have to ignore it.
    QTest::newRow("5 fills in the reader's text")
        << 5 << "parsing.error.Premature end of document.";
    QTest::newRow("6") << 6 << "invalid.waypoint.error";
    // Numbers outside 0 to 6, below as well as above, fall back to the text of 0.
    QTest::newRow("unknown") << 42 << "no.error";
    QTest::newRow("negative") << -1 << "no.error";
}

void TestWidgetGps::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(WidgetGps::ParserErrorText(code, QStringLiteral("Premature end of document.")), text);
}

void TestWidgetGps::openProblemTextsInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("kml");
    QTest::addColumn<QString>("denied");
    QTest::newRow("en") << "en"
                        << "The file cannot be opened: it does not exist."
                        << "This file type is not supported. Choose a .gpx file."
                        << "The file cannot be opened: Permission denied";
    QTest::newRow("cn") << "cn" << QString::fromUtf8("无法打开文件：文件不存在。")
                        << QString::fromUtf8("不支持此文件类型，请选择 .gpx 文件。")
                        << QString::fromUtf8("无法打开文件：Permission denied");
}

// A path that cannot be opened says so in the user's language, apart from a
// file of a type that has no reader.
void TestWidgetGps::openProblemTextsInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QString, missing);
    QFETCH(QString, kml);
    QFETCH(QString, denied);
    // Loaded before the panel is built, so the panel's texts come out in this language from the
    // start.
    TestSupport::Translation translation(language);
    QVERIFY(translation.IsLoaded());
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    const auto shows = [&](const QString& text) {
        const QList<QLabel*> labels = panel->findChildren<QLabel*>();
        // Matches the whole text of any label, shown or not; the name of the error label does not
        // matter.
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&](QLabel* label) { return label->text() == text; });
    };
    LogCapture log;
    Load(*panel, tracks.filePath(QStringLiteral("nowhere.gpx")));
    QVERIFY2(shows(missing), qPrintable(missing));
    // This file exists and can be read, so the text has to speak of the type and not of opening.
    Load(*panel, WriteTrack(QStringLiteral("route.kml"), kShortTrack));
    QVERIFY2(shows(kml), qPrintable(kml));
    // Filled in by hand, so the sentence can be checked on a system where no unreadable file can
    // be made. The reason stays in the system's words in both languages; only the sentence around
    // it is translated.
    TrackFileProblem problem;
    problem.cause = TrackFileProblem::CannotOpen;
    problem.reason = QStringLiteral("Permission denied");
    QCOMPARE(WidgetGps::FileProblemText(problem), denied);
}

void TestWidgetGps::loadedTrackShowsItsDurationAndCancelUnloads()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    // From 10:00:00 to 11:02:05.900 is 3600 + 120 + 5.9 seconds, or 3725900 ms. The seek bar
    // counts these milliseconds, while the label cuts the fraction and shows 01:02:05.
    const QString path = WriteTrack(QStringLiteral("hour.gpx"),
                                    Gpx(Point("1", "2", "3", "2021-03-01T10:00:00Z") +
                                        Point("1.5", "2", "3", "2021-03-01T11:02:05.900Z")));
    Load(*panel, path);
    QCOMPARE(asked.parent, panel.get());
    QCOMPARE(asked.caption, QStringLiteral("gpx.dialog.title"));
    QCOMPARE(asked.filter, QStringLiteral("gpx.filter (*.gpx)"));

    auto* slider = Child<QSlider>(*panel, "trackSlider");
    auto* play = Child<QPushButton>(*panel, "playPauseButton");
    QCOMPARE(Child<QLineEdit>(*panel, "trackPathLineEdit")->text(), path);
    QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("01:02:05"));
    QCOMPARE(slider->maximum(), 3725900);
    QVERIFY(play->isEnabled());
    QVERIFY(slider->isEnabled());

    // The route tab comes and goes: the controls stay as the track says.
    auto* tabs = panel->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    QVERIFY(play->isEnabled());

    // A cancelled dialog does not keep the old track: the path, both times, the seek bar and the
    // buttons go back to what they were before the first load.
    Load(*panel, QString());
    QVERIFY(Child<QLineEdit>(*panel, "trackPathLineEdit")->text().isEmpty());
    QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(Child<QLabel>(*panel, "trackTimestampLabel")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(slider->maximum(), 0);
    QVERIFY(!play->isEnabled());
    QVERIFY(!slider->isEnabled());
    QVERIFY(!panel->findChild<GpsTrackPlayer*>()->IsPlaying());
}

void TestWidgetGps::monthLongTrackKeepsAUsableSeekBar()
{
    // 30 days are more milliseconds than the seek bar's int holds.
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    Load(*panel, WriteTrack(QStringLiteral("month.gpx"),
                            Gpx(Point("1", "1", "1", "2021-03-01T00:00:00Z") +
                                Point("2", "2", "2", "2021-03-31T00:00:00Z"))));
    // 30 days of 24 hours: the hours run on past 99 and do not turn into days.
    QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("720:00:00"));
    auto* slider = Child<QSlider>(*panel, "trackSlider");
    // The track lasts 2,592,000,000 ms and an int ends at 2,147,483,647, so the bar stops at the
    // int's limit. A plain conversion would wrap to a negative maximum.
    QCOMPARE(slider->maximum(), std::numeric_limits<int>::max());
    // While the slider is held down, setSliderPosition sends sliderMoved as a user's drag does;
    // without this the move would look like one made by the program.
    slider->setSliderDown(true);
    slider->setSliderPosition(slider->maximum());
    // 2,147,483 whole seconds are 596 hours, 31 minutes and 23 seconds, the furthest the bar can
    // reach in this track.
    QCOMPARE(Child<QLabel>(*panel, "trackTimestampLabel")->text(), QStringLiteral("596:31:23"));
}

void TestWidgetGps::playbackOnlyRefillsTheEditors()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    emit SignalStation::GetInstance()->OsStartIsOk();
    // The guest start's write may arrive late. Clearing before it is there would let it be counted
    // against the playback.
    QVERIFY(engine->WaitForCalls(QStringLiteral("setGps"), 1));
    engine->Clear();

    Load(*panel, WriteTrack(QStringLiteral("short.gpx"), kShortTrack));
    emit panel->findChild<QComboBox*>()->activated(4);
    auto* player = panel->findChild<GpsTrackPlayer*>();
    // The points lie 200 ms apart, and at five times the speed that makes 40 ms.
    QCOMPARE(player->TickInterval(), 40);
    QSignalSpy moved(player, &GpsTrackPlayer::waypointChanged);

    Child<QPushButton>(*panel, "playPauseButton")->click();
    QVERIFY(player->IsPlaying());
    QVERIFY(QTest::qWaitFor([&] { return !player->IsPlaying(); }, TestSupport::kComesWithinMs));
    // Each point is announced once, the first one included.
    QCOMPARE(moved.size(), 3);

    // The last point stays in the editors; the clock is back at the start.
    QCOMPARE(Child<QLineEdit>(*panel, "latitudeLineEdit")->text(), QStringLiteral("10.5"));
    QCOMPARE(Child<QLineEdit>(*panel, "longitudeLineEdit")->text(), QStringLiteral("20.5"));
    QCOMPARE(Child<QLineEdit>(*panel, "altitudeLineEdit")->text(), QStringLiteral("7"));
    QCOMPARE(Child<QLineEdit>(*panel, "bearingLineEdit")->text(), QStringLiteral("89"));
    // Playback leaves the dial alone: it still shows 225 for the bearing of 45, where 89 would put
    // it at 269.
    QCOMPARE(Child<Compass>(*panel, "bearingCompass")->value(), 225);
    QCOMPARE(Child<QLabel>(*panel, "trackTimestampLabel")->text(), QStringLiteral("00:00:00"));
    QCOMPARE(Child<QSlider>(*panel, "trackSlider")->value(), 0);
    QVERIFY(!Child<QPushButton>(*panel, "playPauseButton")->property("playing").toBool());

    module.Stop();
    QCOMPARE(engine->CallCount(), 0);
    // The track's numbers are on show only. They reach the store when the user finishes an edit or
    // works the switch.
    QCOMPARE(device->Ui()->GetGpsLatitude(), 40.0);
    QCOMPARE(device->Ui()->GetGpsBearing(), 45.0);
}

void TestWidgetGps::seekBarMovesThePlayedTime()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    Load(*panel, WriteTrack(QStringLiteral("minute.gpx"),
                            Gpx(Point("1", "1", "1", "2021-03-01T10:00:00Z") +
                                Point("2", "2", "2", "2021-03-01T10:00:30Z") +
                                Point("3", "3", "3", "2021-03-01T10:01:00Z"))));
    auto* slider = Child<QSlider>(*panel, "trackSlider");
    // Press, drag and release, in this order, are what the slider reports for a user's drag.
    slider->setSliderDown(true);
    slider->setSliderPosition(45000);
    slider->setSliderDown(false);
    QCOMPARE(Child<QLabel>(*panel, "trackTimestampLabel")->text(), QStringLiteral("00:00:45"));
    // The last point reached by 45 seconds is the one at 30 seconds, with latitude 2. The position
    // is not worked out between points, which would give 2.5.
    QCOMPARE(Child<QLineEdit>(*panel, "latitudeLineEdit")->text(), QStringLiteral("2"));
    QCOMPARE(slider->value(), 45000);
    QVERIFY(!panel->findChild<GpsTrackPlayer*>()->IsPlaying());
}

void TestWidgetGps::emptyTrackPlaysAndStops()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    // A track without a single point loads without an error, unlike a file with no track in it.
    Load(*panel, WriteTrack(QStringLiteral("empty.gpx"), Gpx(QByteArray())));
    auto* play = Child<QPushButton>(*panel, "playPauseButton");
    QVERIFY(play->isEnabled());
    QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("00:00:00"));
    play->click();
    auto* player = panel->findChild<GpsTrackPlayer*>();
    // Holds whether the player stops within the click or a moment later.
    QVERIFY(QTest::qWaitFor([&] { return !player->IsPlaying(); }, TestSupport::kComesWithinMs));
    QVERIFY(Child<QLineEdit>(*panel, "latitudeLineEdit")->text().isEmpty());
}

void TestWidgetGps::retranslateUsesTheNewLanguage()
{
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    // Loaded before the translation, so the error on show is the bare key, and a later check can
    // tell whether it was left as it was.
    Load(*panel, WriteTrack(QStringLiteral("bad.kml"), QByteArray()));
    TestSupport::Translation chinese(QStringLiteral("cn"));
    QVERIFY(chinese.IsLoaded());
    const QString latitude = QCoreApplication::translate("WidgetGps", "Latitude");
    // Makes sure that the language really has its own word; if it had not, the comparisons below
    // would pass with nothing translated.
    QVERIFY(latitude != QLatin1String("Latitude"));

    panel->RetranslateUi();
    QCOMPARE(Child<QLabel>(*panel, "latitudeLabel")->text(), latitude);
    QCOMPARE(Child<QLabel>(*panel, "labelSpeed")->text(),
             QCoreApplication::translate("WidgetGps", "track.replay.speed"));
    QCOMPARE(Child<QPushButton>(*panel, "loadTrackButton")->text(),
             QCoreApplication::translate("WidgetGps", "load.gpx.kml"));
    QCOMPARE(Child<QLabel>(*panel, "ActivationLabel")->text(),
             QCoreApplication::translate("WidgetGps", "gps.widget.activation.title"));
    QCOMPARE(panel->findChild<QTabWidget*>()->tabText(0),
             QCoreApplication::translate("WidgetGps", "single.position"));
    // The error shown and the speed items keep their texts.
    const QList<QLabel*> labels = panel->findChildren<QLabel*>();
    // An error already on show is not translated again; it changes with the next load.
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](QLabel* label) {
        return label->text() == QLatin1String("error.no.parser");
    }));
    QCOMPARE(panel->findChild<QComboBox*>()->itemText(4),
             QString(QChar(0x00D7)) + QLatin1Char('5'));
}

void TestWidgetGps::deletedWithUnfinishedInputStoresNothing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("latitude") << "latitudeLineEdit";
    QTest::newRow("longitude") << "longitudeLineEdit";
    QTest::newRow("altitude") << "altitudeLineEdit";
    QTest::newRow("bearing") << "bearingLineEdit";
}

// Typed without Return, then the panel goes: the focus leaves the editor
// while the panel is being destroyed, and that is no finished edit.
void TestWidgetGps::deletedWithUnfinishedInputStoresNothing()
{
    QFETCH(QString, editor);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    // Without an active window the editor would not get the focus, and the test would pass without
    // the focus loss it is about.
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    auto* edit = panel->findChild<QLineEdit*>(editor);
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    edit->clear();
    // 12 is in range for all four editors, so if the loss of focus counted as a finished edit, it
    // would be sent and stored and the checks below would see it.
    QTest::keyClicks(edit, QStringLiteral("12"));

    // The panel goes while the module still runs, so a write caused by its destruction would still
    // reach the engine.
    panel.reset();
    module.Stop();
    const UiConfig* ui = device->Ui();
    QCOMPARE(ui->GetGpsLatitude(), 40.0);
    QCOMPARE(ui->GetGpsLongitude(), 116.0);
    QCOMPARE(ui->GetGpsAltitude(), 43.5);
    QCOMPARE(ui->GetGpsBearing(), 45.0);
    QCOMPARE(engine->CallCount(), 0);
}

void TestWidgetGps::trackDialogStartsAtTheTrackFolder_data()
{
    // The path shown before the load button is pressed; the start folder
    // relative to the tracks' folder, or empty for the user's home.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("start");
    QTest::newRow("no track yet") << QString() << QString();
    QTest::newRow("a loaded track") << "trips/loaded.gpx"
                                    << "trips";
    // A refused file counts too: the dialog goes by the path on show, not by whether a track was
    // loaded.
    QTest::newRow("a refused track") << "refused/route.kml"
                                     << "refused";
    QTest::newRow("a track whose folder is gone") << "gone/lost.gpx" << QString();
}

void TestWidgetGps::trackDialogStartsAtTheTrackFolder()
{
    QFETCH(QString, shown);
    QFETCH(QString, start);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    if (!shown.isEmpty()) {
        // The part before the first slash, so "trips/loaded.gpx" gives "trips".
        const QString folder = tracks.filePath(shown.section(QLatin1Char('/'), 0, 0));
        QVERIFY(QDir().mkpath(folder));
        Load(*panel, WriteTrack(shown, kShortTrack));
        if (shown.startsWith(QLatin1String("gone"))) {
            // Removed only after the load, so the path on show points to a folder that no longer
            // exists. The dialog then starts at the user's home.
            QVERIFY(QDir(folder).removeRecursively());
        }
    }
    // Presses the button once more only to have the start folder noted; the empty answer cancels.
    Load(*panel, QString());
    QCOMPARE(asked.start, start.isEmpty() ? QDir::homePath() : tracks.filePath(start));
}

void TestWidgetGps::leavingAnUneditedEditorSendsAndReloadsNothing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("byClosing");
    // Each of the five editors is left in both ways, which makes ten rows.
    for (const char* editor : {"latitudeLineEdit", "longitudeLineEdit", "altitudeLineEdit",
                               "bearingLineEdit", "trackPathLineEdit"}) {
        QTest::addRow("%s, focus moves on", editor) << editor << false;
        QTest::addRow("%s, panel closes", editor) << editor << true;
    }
}

// A track plays and has refilled the editors; the focus comes into an editor
// and leaves it again, by moving on or by closing the panel, with nothing
// typed. Return there still finishes: the point is sent, the track loaded anew.
void TestWidgetGps::leavingAnUneditedEditorSendsAndReloadsNothing()
{
    QFETCH(QString, editor);
    QFETCH(bool, byClosing);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    QVERIFY(PlayLongTrack(*panel));
    auto* edit = panel->findChild<QLineEdit*>(editor);
    // An editor on a tab that is not in front cannot take the focus. The parent of each of these
    // editors is the tab page itself, so it can be given as the tab to show.
    panel->findChild<QTabWidget*>()->setCurrentWidget(edit->parentWidget());
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    auto* path = Child<QLineEdit>(*panel, "trackPathLineEdit");
    const QString loaded = path->text();

    if (byClosing) {
        // Closing hides the panel without deleting it, so its widgets can still be read below.
        panel->close();
    } else {
        edit->clearFocus();
    }
    // A hidden window gives up its focus when the platform says so.
    QVERIFY(TestSupport::WaitFor([&] { return !edit->hasFocus(); }, TestSupport::kComesWithinMs));
    auto* player = panel->findChild<GpsTrackPlayer*>();
    // Loading the track again would have stopped the player, so its running on shows that the path
    // editor reloaded nothing.
    QVERIFY(player->IsPlaying());
    QCOMPARE(path->text(), loaded);
    QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("01:00:00"));
    const UiConfig* ui = device->Ui();
    QCOMPARE(ui->GetGpsLatitude(), 40.0);
    QCOMPARE(ui->GetGpsLongitude(), 116.0);
    QCOMPARE(ui->GetGpsAltitude(), 43.5);
    QCOMPARE(ui->GetGpsBearing(), 45.0);

    const bool isPath = edit == path;
    if (!byClosing) {
        // keyClick goes straight to the widget and does not need the focus it has just lost.
        QTest::keyClick(edit, Qt::Key_Return);
        // Return in the path editor loads the track anew, which ends the playback; in the other
        // four it sends the position and the track plays on.
        QCOMPARE(player->IsPlaying(), !isPath);
        QCOMPARE(path->text(), loaded);
        QCOMPARE(Child<QLabel>(*panel, "trackDurationLabel")->text(), QStringLiteral("01:00:00"));
    }
    player->Pause();
    module.Stop();
    // Return's write, if any, is the only one.
    QCOMPARE(engine->Requests("setGps").size(), !byClosing && !isPath ? 1 : 0);
}

void TestWidgetGps::editAfterPlaybackSendsTheWholePosition_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byReturn");
    QTest::newRow("latitude, Return") << "latitudeLineEdit"
                                      << "1.5" << true;
    QTest::newRow("latitude, focus leaves") << "latitudeLineEdit"
                                            << "1.5" << false;
    QTest::newRow("bearing, Return") << "bearingLineEdit"
                                     << "300" << true;
    QTest::newRow("bearing, focus leaves") << "bearingLineEdit"
                                           << "300" << false;
}

// The guest has its stored position; a track played to its end leaves its
// last point in the editors; the user then changes one field.
void TestWidgetGps::editAfterPlaybackSendsTheWholePosition()
{
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(bool, byReturn);
    GpsModule module(engine->Client(), &capabilities);
    auto panel = MakePanel(&module);
    panel->show();
    QVERIFY(QTest::qWaitForWindowActive(panel.get()));
    emit SignalStation::GetInstance()->OsStartIsOk();
    Load(*panel, WriteTrack(QStringLiteral("short.gpx"), kShortTrack));
    emit panel->findChild<QComboBox*>()->activated(4);
    auto* player = panel->findChild<GpsTrackPlayer*>();
    Child<QPushButton>(*panel, "playPauseButton")->click();
    QVERIFY(QTest::qWaitFor([&] { return !player->IsPlaying(); }, TestSupport::kComesWithinMs));
    // The guest start's write has to be in before Clear, or it could arrive later and be counted
    // as the edit's.
    QVERIFY(engine->WaitForCalls(QStringLiteral("setGps"), 1));
    engine->Clear();

    // The track's last point, with 89 as the bearing of its last leg. The one field the user
    // changes is put in below.
    QMap<QString, double> expected{
        {"latitude", 10.5}, {"longitude", 20.5}, {"altitude", 7.0}, {"bearing", 89.0}};
    // The part of the editor's name before "Line" is the field's name: "latitudeLineEdit" gives
    // "latitude".
    expected[editor.section(QStringLiteral("Line"), 0, 0)] = typed.toDouble();
    auto* edit = panel->findChild<QLineEdit*>(editor);
    panel->findChild<QTabWidget*>()->setCurrentIndex(0);
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    // The typed keys replace the selected text. Without this, 1.5 would be added behind the 10.5
    // left by the track.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    if (byReturn) {
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        // Here the loss of focus does finish the edit, because the text was typed; an editor that
        // was only visited sends nothing.
        edit->clearFocus();
    }
    module.Stop();

    const QList<QJsonObject> writes = engine->Requests("setGps");
    QCOMPARE(writes.size(), 1);
    const UiConfig* ui = device->Ui();
    const QMap<QString, double> stored{{"latitude", ui->GetGpsLatitude()},
                                       {"longitude", ui->GetGpsLongitude()},
                                       {"altitude", ui->GetGpsAltitude()},
                                       {"bearing", ui->GetGpsBearing()}};
    // All four fields are sent and stored although one was typed. After a latitude of 1.5,
    // longitude 20.5, altitude 7 and bearing 89 go with it and take the place of the guest's
    // earlier position.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(writes.first().value(it.key()).toDouble(), it.value());
        QCOMPARE(stored.value(it.key()), it.value());
    }
}

QTEST_MAIN(TestWidgetGps)
#include "tst_widgetgps.moc"
