// The GPX reader: which files get a parser at all, the error code of every
// kind of refused file (one small document each), what a good track holds
// (times, sorting, locale-free numbers), a file that breaks off, hostile
// entity tricks, and the warnings that go to the log.
#include <QTest>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include "panels/gps/GpsTrackParserFactory.h"
#include "panels/gps/GpxParser.h"
#include "tests/support/GpxDocument.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UnreadableFile.h"
#include "tests/support/ModuleEngine.h"

using TestSupport::LogCapture;

namespace {
// Stands for "no track at all" in the column of expected points. It is negative because 0 is a
// real result: a valid file with an empty segment gives a track without points.
constexpr int kRefused = -1;

using TestSupport::Gpx;
using TestSupport::Point;

// A is one second earlier than B, and the latitudes 40.5 and 40.6 tell them apart in a result.
// Several documents put B first, so that the order of the file differs from the order in time.
const QByteArray kPointA = Point("40.5", "116.25", "43.5", "2021-03-01T10:00:00Z");
const QByteArray kPointB = Point("40.6", "116.35", "44", "2021-03-01T10:00:01Z");

// Holds what is left of a parse once the parser is gone. The track is owned here and is null when
// the file was refused; with hasParser false the other fields keep their defaults and say nothing
// about the content.
struct Outcome {
    std::unique_ptr<QVector<Waypoint>> track;
    int error = 0;
    QString errorString;
    bool hasParser = false;
};
}  // namespace

// Tests the path from a file on disk to a list of waypoints. Each document is written into one
// temporary folder under a fresh name, the factory opens it and either returns a parser or none,
// and the parser's track, error code and error text are gathered into an Outcome. Most tests
// differ only in the document they hand to Parse. Refusals write warnings to the log, so tests
// that expect them hold a LogCapture during the parse, either to read the lines or to keep them
// out of the output.
class TestGpxParser : public QObject {
    Q_OBJECT

private slots:
    // All documents go into this folder. When initTestCase fails, QtTest runs none of the tests.
    void initTestCase() { QVERIFY(dir.isValid()); }
    // Runs after every test and every data row, also after a failed one, so the German default
    // locale set by one test cannot reach the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void onlyOpenableGpxFilesGetAParser_data();
    void onlyOpenableGpxFilesGetAParser();
    void errorCodes_data();
    void errorCodes();
    void goodTrackIsSortedAndTimed();
    void numbersIgnoreTheHostLocale();
    void fileCutOffKeepsThePointsBeforeTheCut_data();
    void fileCutOffKeepsThePointsBeforeTheCut();
    void laterSegmentsAndTracksAreNotRead();
    void hostileEntitiesEndQuickly();
    void refusalsAreLogged_data();
    void refusalsAreLogged();
    void utf16FileReadsAsItsUtf8Copy_data();
    void utf16FileReadsAsItsUtf8Copy();
    void equalTimesKeepTheFileOrder();

private:
    QString WriteFile(const QString& name, const QByteArray& content);
    Outcome Parse(const QByteArray& content);

    QTemporaryDir dir;
    // Numbers the documents so that no parse finds a file left by an earlier one.
    int fileCount = 0;
};

// Returns the path even when writing fails and only logs the cause, so the test then fails at its
// own checks. The file object closes at the end of the scope, which flushes its buffer before the
// caller opens the path.
QString TestGpxParser::WriteFile(const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qWarning() << "cannot write" << path << file.errorString();
    }
    return path;
}

// Goes through the factory, not the parser class, so the tests see what a caller sees. The error
// code and text are read after parse() and before the parser is destroyed on return.
Outcome TestGpxParser::Parse(const QByteArray& content)
{
    Outcome outcome;
    std::unique_ptr<AbstractGpsTrackParser> parser =
        CreateGpsTrackParser(WriteFile(QStringLiteral("t%1.gpx").arg(++fileCount), content));
    // Without a parser the error stays 0, the same as for a good file, so a test has to look at
    // hasParser or the track as well.
    if (parser) {
        outcome.hasParser = true;
        outcome.track = parser->parse();
        outcome.error = parser->GetError();
        outcome.errorString = parser->GetErrorString();
    }
    return outcome;
}

// QtTest calls this once before the rows run, so the files made here serve all of them.
void TestGpxParser::onlyOpenableGpxFilesGetAParser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasParser");
    QTest::addColumn<int>("cause");
    const QByteArray good = Gpx(kPointA);
    // The four files share one good document, so that only the name can decide between them.
    WriteFile(QStringLiteral("good.gpx"), good);
    WriteFile(QStringLiteral("upper.GPX"), good);
    WriteFile(QStringLiteral("route.kml"), good);
    WriteFile(QStringLiteral("nosuffix"), good);
    // The suffix is right, so this gets past the check of the name and must be caught by the kind
    // of file.
    QDir(dir.path()).mkdir(QStringLiteral("folder.gpx"));
    // A device behind a track name would be read forever.
    QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.gpx")));
    // The helper reports whether it could make such a file; if not, the row is left out.
    const bool unreadable = TestSupport::MakeUnreadableFile(dir.filePath("locked.gpx"));

    QTest::newRow("gpx") << "good.gpx" << true << int(TrackFileProblem::None);
    // The suffix is compared with its case: ".GPX" is not taken for ".gpx".
    QTest::newRow("GPX in capitals")
        << "upper.GPX" << false << int(TrackFileProblem::UnsupportedType);
    QTest::newRow("kml") << "route.kml" << false << int(TrackFileProblem::UnsupportedType);
    QTest::newRow("no suffix") << "nosuffix" << false << int(TrackFileProblem::UnsupportedType);
    QTest::newRow("missing file") << "missing.gpx" << false << int(TrackFileProblem::NotFound);
    QTest::newRow("folder") << "folder.gpx" << false << int(TrackFileProblem::Folder);
    QTest::newRow("device") << "zero.gpx" << false << int(TrackFileProblem::NotRegularFile);
    if (unreadable) {
        QTest::newRow("unreadable") << "locked.gpx" << false << int(TrackFileProblem::CannotOpen);
    }
    // The name is judged before the disk is asked, so an empty path is an unsupported type and not
    // a missing file.
    QTest::newRow("empty path") << "" << false << int(TrackFileProblem::UnsupportedType);
}

void TestGpxParser::onlyOpenableGpxFilesGetAParser()
{
    QFETCH(QString, name);
    QFETCH(bool, hasParser);
    QFETCH(int, cause);
    // With an empty name dir.filePath would return the folder itself, which is another case.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    LogCapture log;  // an open that fails is logged
    TrackFileProblem problem;
    // A value that only the folder row expects: a call that left the cause alone would fail in the
    // others.
    problem.cause = TrackFileProblem::Folder;  // overwritten by every call
    QCOMPARE(CreateGpsTrackParser(path, &problem) != nullptr, hasParser);
    QCOMPARE(int(problem.cause), cause);
    // Only a failed open has words of the system's to add.
    QCOMPARE(!problem.reason.isEmpty(), cause == TrackFileProblem::CannotOpen);
    // The problem argument is optional, and leaving it out must not change the answer.
    QCOMPARE(CreateGpsTrackParser(path) != nullptr, hasParser);
}

// Each row name starts with its expected code. In these rows 2 means the root is not gpx, 3 a
// version other than 1.0 or 1.1, 4 no track, 5 XML that breaks off or is malformed, and 6 a track
// without a segment or with an unusable point. Only code 5 comes with an error string, and only 0
// and 5 can come with a track.
void TestGpxParser::errorCodes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("points");  // kRefused: no track
    QTest::addColumn<bool>("hasErrorString");

    QTest::newRow("0 good, version 1.1") << Gpx(kPointA + kPointB) << 0 << 2 << false;
    QTest::newRow("0 version 1.0") << Gpx(kPointA, "1.0") << 0 << 1 << false;
    // A segment without points is a valid file: the track exists and is empty.
    QTest::newRow("0 empty segment") << Gpx("") << 0 << 0 << false;
    // The trkpt inside the extensions has no altitude or time. Had it been read as a point, the
    // whole file would be refused with 6.
    QTest::newRow("0 unknown elements skipped")
        << Gpx("<extensions><x><trkpt/></x></extensions>" + kPointA +
               "<trkpt lat=\"1\" lon=\"2\"><ele>3</ele><name>n</name><time>"
               "2021-03-01T10:00:05Z</time><extensions><speed>2</speed></extensions></trkpt>")
        << 0 << 2 << false;
    // Coordinates have to be finite numbers, but they are not held to the ranges of the globe.
    QTest::newRow("0 latitude out of range accepted")
        << Gpx(Point("95", "200", "1", "2021-03-01T10:00:00Z")) << 0 << 1 << false;

    QTest::newRow("2 empty file") << QByteArray() << 2 << kRefused << false;
    QTest::newRow("2 blank file") << QByteArray("  \n\n") << 2 << kRefused << false;
    QTest::newRow("2 kml root") << QByteArray("<?xml version=\"1.0\"?><kml><Document/></kml>") << 2
                                << kRefused << false;
    QTest::newRow("2 no xml") << QByteArray("lat,lon\n1,2\n") << 2 << kRefused << false;
    QTest::newRow("2 root in capitals")
        << QByteArray("<GPX version=\"1.1\"><trk><trkseg/></trk></GPX>") << 2 << kRefused << false;

    QTest::newRow("3 version 2.0") << Gpx(kPointA, "2.0") << 3 << kRefused << false;
    QTest::newRow("3 version 0.9") << Gpx(kPointA, "0.9") << 3 << kRefused << false;
    // The text behind the number counts: cutting it off would leave 1.0, which is accepted.
    QTest::newRow("3 pre-release of 1.0") << Gpx(kPointA, "1.0-beta1") << 3 << kRefused << false;
    QTest::newRow("3 no version") << QByteArray("<gpx><trk><trkseg>" + kPointA +
                                                "</trkseg></trk></gpx>")
                                  << 3 << kRefused << false;

    // Waypoints and route points are not track points, so this file has nothing to play.
    QTest::newRow("4 waypoints and routes only")
        << QByteArray(
               "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"/><rte><rtept lat=\"1\" "
               "lon=\"2\"/></rte></gpx>")
        << 4 << kRefused << false;
    QTest::newRow("4 empty root") << QByteArray("<gpx version=\"1.1\"/>") << 4 << kRefused << false;

    // The break comes after two whole points. They are kept, and the code still reports that the
    // file is incomplete.
    QTest::newRow("5 cut between points")
        << QByteArray("<gpx version=\"1.1\"><trk><trkseg>" + kPointB + kPointA) << 5 << 2 << true;
    QTest::newRow("5 broken tag between points")
        << QByteArray("<gpx version=\"1.1\"><trk><trkseg>" + kPointA + "<trkpt lat=\"1\"</trkseg>")
        << 5 << 1 << true;
    // With no point read before the break there is nothing to play.
    QTest::newRow("5 cut before the first point")
        << QByteArray("<gpx version=\"1.1\"><trk><trkseg>") << 5 << kRefused << true;
    QTest::newRow("5 first point's tag broken")
        << QByteArray("<gpx version=\"1.1\"><trk><trkseg><trkpt lat=\"1\"</trkseg>") << 5
        << kRefused << true;
    QTest::newRow("5 cut inside an element before the first point")
        << QByteArray("<gpx version=\"1.1\"><trk><trkseg><extensions><x>") << 5 << kRefused << true;

    // Code 6 and not 4: there is a track, but it has no segment.
    QTest::newRow("6 track without segment")
        << QByteArray("<gpx version=\"1.1\"><trk><name>x</name></trk></gpx>") << 6 << kRefused
        << false;
    QTest::newRow("6 no altitude")
        << Gpx("<trkpt lat=\"1\" lon=\"2\"><time>2021-03-01T10:00:00Z</time></trkpt>") << 6
        << kRefused << false;
    QTest::newRow("6 no time") << Gpx("<trkpt lat=\"1\" lon=\"2\"><ele>3</ele></trkpt>") << 6
                               << kRefused << false;
    // The good point before it does not help: one unusable point refuses the whole file.
    QTest::newRow("6 latitude no number")
        << Gpx(kPointA + Point("north", "2", "3", "2021-03-01T10:00:01Z")) << 6 << kRefused
        << false;
    QTest::newRow("6 latitude with a comma")
        << Gpx(Point("40,5", "2", "3", "2021-03-01T10:00:01Z")) << 6 << kRefused << false;
    QTest::newRow("6 latitude NaN")
        << Gpx(Point("nan", "2", "3", "2021-03-01T10:00:01Z")) << 6 << kRefused << false;
    QTest::newRow("6 longitude infinite")
        << Gpx(Point("1", "inf", "3", "2021-03-01T10:00:01Z")) << 6 << kRefused << false;
    QTest::newRow("6 longitude missing")
        << Gpx("<trkpt lat=\"1\"><ele>3</ele><time>2021-03-01T10:00:00Z</time></trkpt>") << 6
        << kRefused << false;
    QTest::newRow("6 altitude no number")
        << Gpx(Point("1", "2", "high", "2021-03-01T10:00:01Z")) << 6 << kRefused << false;
    // The largest double is about 1.8e308, so 1e400 has no finite value.
    QTest::newRow("6 altitude overflows")
        << Gpx(Point("1", "2", "1e400", "2021-03-01T10:00:01Z")) << 6 << kRefused << false;
    QTest::newRow("6 time no date")
        << Gpx(Point("1", "2", "3", "yesterday")) << 6 << kRefused << false;
    // The form is right but February has no 30th, so the calendar has to be checked as well.
    QTest::newRow("6 time no such day")
        << Gpx(Point("1", "2", "3", "2021-02-30T10:00:00Z")) << 6 << kRefused << false;
    // The text before the nested element is no whole value either.
    QTest::newRow("6 time holds an element")
        << Gpx(Point("1", "2", "3", "2021-03-01<b/>T10:00:00Z")) << 6 << kRefused << false;
    // Here the time is already complete when the altitude fails. Neither "4" nor a joined "42" may
    // pass as the value.
    QTest::newRow("6 altitude after the time holds an element")
        << Gpx("<trkpt lat=\"1\" lon=\"2\"><time>2021-03-01T10:00:00Z</time><ele>4<b/>2</ele>"
               "</trkpt>")
        << 6 << kRefused << false;
    // The empty point stands in the middle, so it must be neither skipped nor allowed to end the
    // track early with the first point.
    QTest::newRow("6 one bad point among good ones")
        << Gpx(kPointA + "<trkpt lat=\"1\" lon=\"2\"/>" + kPointB) << 6 << kRefused << false;
}

void TestGpxParser::errorCodes()
{
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    QFETCH(int, points);
    QFETCH(bool, hasErrorString);

    LogCapture log;  // keeps the expected warnings out of the output
    const Outcome outcome = Parse(content);
    QVERIFY(outcome.hasParser);
    QCOMPARE(outcome.error, error);
    QCOMPARE(!outcome.errorString.isEmpty(), hasErrorString);
    // A null track and an empty one are different results; the size is looked at only when there
    // is a track.
    if (points == kRefused) {
        QVERIFY(!outcome.track);
    } else {
        QVERIFY(outcome.track);
        QCOMPARE(outcome.track->size(), points);
    }
}

// Covers three ways to write a time and the sort. The offset is taken off, so 12:00:01+02:00 is
// 10:00:01Z, one second after the start. Latitude, longitude and altitude belong together in each
// point, which shows whether the sort moves whole points.
void TestGpxParser::goodTrackIsSortedAndTimed()
{
    // Times run backwards in the file; one has no zone, one an offset, one
    // fractional seconds.
    const Outcome outcome = Parse(Gpx(Point("3", "30", "300", "2021-03-01T10:00:02.500Z") +
                                      Point("2", "20", "-200", "2021-03-01T12:00:01+02:00") +
                                      Point("1", "10", "100.25", "2021-03-01T10:00:00Z") +
                                      Point("4", "40", "400", "2021-03-01T10:00:03")));
    QVERIFY(outcome.track);
    QCOMPARE(outcome.error, 0);
    const QVector<Waypoint>& track = *outcome.track;
    QCOMPARE(track.size(), 4);

    const qint64 start = 1614592800000;  // 2021-03-01T10:00:00Z
    // A stamp without a zone is read as local time, so the expected value is worked out in the
    // zone of the host. On a host in UTC it is start + 3000.
    const qint64 local =
        QDateTime(QDate(2021, 3, 1), QTime(10, 0, 3), Qt::LocalTime).toMSecsSinceEpoch();
    const QList<qint64> times = {start, start + 1000, start + 2500, local};
    const QList<double> latitudes = {1, 2, 3, 4};
    QVector<qint64> sortedExpected = times.toVector();
    std::sort(sortedExpected.begin(), sortedExpected.end());
    for (int i = 0; i < track.size(); ++i) {
        QCOMPARE(track.at(i).timestamp, sortedExpected.at(i));
        if (i > 0) {
            QVERIFY(track.at(i - 1).timestamp <= track.at(i).timestamp);
        }
        // The reader sets no bearing; that is worked out from the legs when the track is played.
        QCOMPARE(track.at(i).bearing, 0.0f);
        // Each point keeps its own fields through the sort.
        const int original = times.indexOf(track.at(i).timestamp);
        QCOMPARE(track.at(i).latitude, latitudes.at(original));
        // Each longitude in the document is ten times its latitude.
        QCOMPARE(track.at(i).longitude, latitudes.at(original) * 10);
    }
    QCOMPARE(track.at(0).altitude, 100.25);
    QCOMPARE(track.at(1).altitude, -200.0);
}

void TestGpxParser::numbersIgnoreTheHostLocale()
{
    // German writes a comma for the decimals and a point between thousands, so reading "519.5" by
    // the default locale would fail or give another number. The cleanup after the test puts the C
    // locale back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const Outcome outcome =
        Parse(Gpx(Point("48.137154", "-11.5755", "519.5", "2021-03-01T10:00:00Z")));
    QVERIFY(outcome.track);
    QCOMPARE(outcome.track->size(), 1);
    QCOMPARE(outcome.track->at(0).latitude, 48.137154);
    QCOMPARE(outcome.track->at(0).longitude, -11.5755);
    QCOMPARE(outcome.track->at(0).altitude, 519.5);
}

// Each tail follows two whole points. What decides is the state of the third one at the break: if
// it already has altitude and time it counts and the code is 5, if its tag was never finished it
// does not exist and the code is also 5. A point that was begun but lacks a whole value refuses
// the file with 6.
void TestGpxParser::fileCutOffKeepsThePointsBeforeTheCut_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("points");
    // The document breaks off inside the third point.
    QTest::newRow("after its time") << QByteArray(
                                           "<trkpt lat=\"0\" lon=\"1\"><ele>2</ele><time>"
                                           "2021-03-01T09:00:00Z</time>")
                                    << 5 << 3;
    QTest::newRow("inside its time") << QByteArray(
                                            "<trkpt lat=\"0\" lon=\"1\"><ele>2</ele><time>"
                                            "2021-03-01T09:0")
                                     << 6 << kRefused;
    // The tag is complete, so the point has begun, but neither altitude nor time follows.
    QTest::newRow("before its altitude")
        << QByteArray("<trkpt lat=\"0\" lon=\"1\">") << 6 << kRefused;
    // Before a byte that XML does not allow, or at a plain end inside an end
    // tag, the reader has handed over the text so far: "2021-03-01" would be
    // midnight, "2" a whole altitude.
    const QByteArray inTime = "<trkpt lat=\"0\" lon=\"1\"><ele>2</ele><time>2021-03-01";
    const QByteArray inAltitude =
        "<trkpt lat=\"0\" lon=\"1\"><time>2021-03-01T09:00:00Z</time><ele>2";
    // Built from a length, because a string literal turned into a QByteArray ends at the first
    // NUL.
    const QByteArray nuls(16, '\0');
    QTest::newRow("inside its time, NULs after") << inTime + nuls << 6 << kRefused;
    QTest::newRow("inside its time, a control byte after") << inTime + "\x01" << 6 << kRefused;
    QTest::newRow("inside its time, a stray < after") << inTime + "<<" << 6 << kRefused;
    // Here the text is a full valid time, and still it is refused, since the element was not
    // closed before the end.
    QTest::newRow("inside its time's end tag") << inTime + "T09:00:00Z</ti" << 6 << kRefused;
    QTest::newRow("inside its altitude after its time") << inAltitude << 6 << kRefused;
    QTest::newRow("inside its altitude, NULs after") << inAltitude + nuls << 6 << kRefused;
    QTest::newRow("inside its altitude, a control byte after")
        << inAltitude + "\x01" << 6 << kRefused;
    QTest::newRow("inside its altitude, a stray < after") << inAltitude + "<<" << 6 << kRefused;
    // The start tag never ends, so no third point exists and the two before it are kept.
    QTest::newRow("inside its tag") << QByteArray("<trkpt lat=\"0\" lo") << 5 << 2;
}

void TestGpxParser::fileCutOffKeepsThePointsBeforeTheCut()
{
    QFETCH(QByteArray, tail);
    QFETCH(int, error);
    QFETCH(int, points);
    LogCapture log;
    // B comes before A, so a track that is cut off must be sorted just like a whole one.
    const Outcome outcome = Parse("<gpx version=\"1.1\"><trk><trkseg>" + kPointB + kPointA + tail);
    QCOMPARE(outcome.error, error);
    if (points == kRefused) {
        QVERIFY(!outcome.track);
        // A refused file has no points to check, so the row ends here.
        return;
    }
    QVERIFY(outcome.track);
    QCOMPARE(outcome.track->size(), points);
    QVERIFY(!outcome.errorString.isEmpty());
    for (int i = 1; i < outcome.track->size(); ++i) {
        QVERIFY(outcome.track->at(i - 1).timestamp <= outcome.track->at(i).timestamp);
    }
    // B has the latest time: A is a second earlier, and the third point, where it is kept, an hour
    // earlier at 09:00. B is therefore last in both cases, although it comes first in the file.
    QCOMPARE(outcome.track->constLast().latitude, 40.6);
}

// Reading ends with the first segment, and the rest of the document is built to show it. The bad
// point in the second segment would give 6, the unclosed element before the root's end tag would
// give 5, and the second track would add a point. Error 0 with one point means that none of them
// was reached.
void TestGpxParser::laterSegmentsAndTracksAreNotRead()
{
    const Outcome outcome = Parse(
        "<gpx version=\"1.1\"><metadata><name>m</name></metadata><wpt lat=\"1\" lon=\"1\"/>"
        "<trk><name>first</name><trkseg>" +
        kPointA +
        "</trkseg><trkseg><trkpt lat=\"bad\"/></trkseg></trk>"
        "<trk><trkseg>" +
        kPointB + "</trkseg></trk><unclosed></gpx>");
    QVERIFY(outcome.track);
    QCOMPARE(outcome.error, 0);
    QCOMPARE(outcome.track->size(), 1);
    QCOMPARE(outcome.track->at(0).latitude, 40.5);
}

void TestGpxParser::hostileEntitiesEndQuickly()
{
    // Nested entities that would expand to gigabytes, used between two points,
    // and an external entity naming a local file.
    QByteArray laughs = "<!DOCTYPE gpx [<!ENTITY l0 \"lollollollollollollollollollol\">";
    // Each level names the one below it ten times, so the ninth stands for a billion copies of the
    // text in l0.
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" +
                  QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    }
    laughs += "]>";
    LogCapture log;
    // One clock covers both documents. The limit checked at the end is wide enough for a slow
    // machine and far too short for expanding everything.
    QElapsedTimer clock;
    clock.start();
    const Outcome bomb =
        Parse("<?xml version=\"1.0\"?>" + laughs + "<gpx version=\"1.1\"><trk><trkseg>" + kPointA +
              "&l9;" + kPointB + "</trkseg></trk></gpx>");
    // The entity is treated like a break in the file: the point before it is kept, and the code is
    // 5.
    QVERIFY(bomb.track);
    QCOMPARE(bomb.error, 5);
    QCOMPARE(bomb.track->size(), 1);

    // The content is a number on purpose. If the entity were replaced by the file's text, 12345
    // would be a valid altitude and the track would be accepted; error 6 shows that it was not
    // taken in.
    const QString secret = WriteFile(QStringLiteral("secret.txt"), "12345");
    const Outcome external =
        Parse("<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY x SYSTEM \"file://" +
              secret.toUtf8() + "\">]><gpx version=\"1.1\"><trk><trkseg>" +
              Point("1", "2", "&x;", "2021-03-01T10:00:00Z") + "</trkseg></trk></gpx>");
    QVERIFY(!external.track);
    QCOMPARE(external.error, 6);
    QVERIFY(clock.elapsed() < 30000);
}

// Lists the exact warnings of each refusal in the order they are logged.
void TestGpxParser::refusalsAreLogged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("warnings");
    // The version is logged with three parts, so "2.0" appears as 2.0.0 and a missing one, in the
    // next row, as 0.0.0.
    QTest::newRow("version") << Gpx(kPointA, "2.0")
                             << QStringList{QStringLiteral("Unsupported GPX version 2.0.0")};
    QTest::newRow("missing version")
        << QByteArray("<gpx><trk/></gpx>")
        << QStringList{QStringLiteral("Unsupported GPX version 0.0.0")};
    // Both gaps of the same point are reported, the altitude first.
    QTest::newRow("no altitude and no time")
        << Gpx("<trkpt lat=\"1\" lon=\"2\"></trkpt>")
        << QStringList{QStringLiteral("No altitude found"), QStringLiteral("No time found")};
    // The longitude is absent, so the message ends after its blank. A bad latitude does not stop
    // the check of the longitude.
    QTest::newRow("bad latitude and longitude")
        << Gpx("<trkpt lat=\"x1\"><ele>1</ele><time>2021-03-01T10:00:00Z</time></trkpt>")
        << QStringList{QStringLiteral("Invalid latitude x1"), QStringLiteral("Invalid longitude ")};
    QTest::newRow("bad altitude") << Gpx(Point("1", "2", "1.2.3", "2021-03-01T10:00:00Z"))
                                  << QStringList{QStringLiteral("Invalid altitude 1.2.3")};
    // A bad time ends the point: its missing altitude is not reported.
    QTest::newRow("bad time") << Gpx("<trkpt lat=\"1\" lon=\"2\"><time>soon</time></trkpt>")
                              << QStringList{QStringLiteral("Invalid time soon")};
}

void TestGpxParser::refusalsAreLogged()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, warnings);
    LogCapture log;
    const Outcome outcome = Parse(content);
    QVERIFY(!outcome.track);
    QStringList logged;
    // A captured line is a pair of message type and text. The whole list is compared below, so a
    // further warning fails the test just as a missing one does.
    for (const auto& line : log.Lines()) {
        QCOMPARE(line.first, QtWarningMsg);
        logged << line.second;
    }
    QCOMPARE(logged, warnings);
}

// Saved as UTF-16 with CRLF line ends, as many tools write GPX files, in
// either byte order: the same points as the UTF-8 file. The name holds a
// character with a 0x0D byte in UTF-16.
void TestGpxParser::utf16FileReadsAsItsUtf8Copy_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::newRow("little endian") << QByteArray("UTF-16LE");
    QTest::newRow("big endian") << QByteArray("UTF-16BE");
}

void TestGpxParser::utf16FileReadsAsItsUtf8Copy()
{
    QFETCH(QByteArray, codec);
    // The marker for the encoding stays open here and is filled in twice below, once for each copy
    // of the document.
    QString document = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"%1\"?>\n"
        "<gpx version=\"1.1\" creator=\"test\">\n<trk><name>Brno \u010Cern\u00E1 Pole</name>\n"
        "<trkseg>\n");
    for (int i = 0; i < 12; ++i) {
        // The arguments are filled into this fragment before it is appended. Calling arg on the
        // whole document would replace the encoding marker in the first line instead. For i = 3
        // the fragment holds latitude 49.1039, longitude 16.6021, altitude 203.5 and minute 03.
        document += QStringLiteral(
                        "<trkpt lat=\"49.%1\" lon=\"16.%2\">\n <ele>%3.5</ele>\n"
                        " <time>2021-03-01T10:%4:00Z</time>\n</trkpt>\n")
                        .arg(1000 + i * 13)
                        .arg(6000 + i * 7)
                        .arg(200 + i)
                        .arg(i, 2, 10, QLatin1Char('0'));
    }
    document += QStringLiteral("</trkseg></trk>\n</gpx>\n");
    // Done once at the end, so that the header and all points get the same line ends.
    document.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));

    // The UTF-8 copy is the reference, so it must itself be read in full before anything is
    // compared with it.
    const Outcome utf8 = Parse(document.arg(QStringLiteral("UTF-8")).toUtf8());
    QVERIFY(utf8.track);
    QCOMPARE(utf8.track->size(), 12);

    // The declaration says only UTF-16, without a byte order; the mark in front tells the reader
    // which one it is.
    const QString wide = QChar(QChar::ByteOrderMark) + document.arg(QStringLiteral("UTF-16"));
    const ushort* units = wide.utf16();
    QByteArray bytes;
    const bool little = codec == "UTF-16LE";
    // The bytes are put together by hand, which gives both orders on any host. A carriage return,
    // 0x000D, becomes 0D 00 in little endian and 00 0D in big endian.
    for (int i = 0; i < wide.size(); ++i) {
        const char high = static_cast<char>(units[i] >> 8);
        const char low = static_cast<char>(units[i] & 0xff);
        bytes.append(little ? low : high).append(little ? high : low);
    }
    // Confirms that the sample really holds such a pair. A file opened in text mode would lose the
    // single 0D bytes, and all later units would be shifted by one byte. The length of 2 is given
    // because one of the bytes is NUL.
    QVERIFY(bytes.contains(little ? QByteArray("\r\0", 2) : QByteArray("\0\r", 2)));
    const Outcome utf16 = Parse(bytes);
    QCOMPARE(utf16.error, 0);
    QVERIFY(utf16.track);
    // Compared before the loop, which uses the same index for both tracks.
    QCOMPARE(utf16.track->size(), utf8.track->size());
    for (int i = 0; i < utf8.track->size(); ++i) {
        const Waypoint& a = utf8.track->at(i);
        const Waypoint& b = utf16.track->at(i);
        QCOMPARE(b.timestamp, a.timestamp);
        QCOMPARE(b.latitude, a.latitude);
        QCOMPARE(b.longitude, a.longitude);
        QCOMPARE(b.altitude, a.altitude);
    }
}

// Points that share a time stamp stay in the order of the file, around and
// between points that the sort moves.
void TestGpxParser::equalTimesKeepTheFileOrder()
{
    QByteArray segment;
    // A short list would prove little: common versions of std::sort handle short ranges by
    // insertion, which happens to keep equal elements in order.
    constexpr int kPoints = 60;
    for (int i = 0; i < kPoints; ++i) {
        // Stamps run backwards in groups of five equal ones.
        const QByteArray time = QDateTime::fromMSecsSinceEpoch(
                                    1614592800000 + qint64((kPoints - 1 - i) / 5) * 1000, Qt::UTC)
                                    .toString(Qt::ISODate)
                                    .toLatin1();
        // The latitude is the position in the file. Points 0 to 4 get the latest stamp, 11 seconds
        // after the start, and points 55 to 59 the earliest, so the sorted track begins with 55,
        // 56, 57, 58, 59 and then 50.
        segment += Point(QByteArray::number(i), "10", "1", time);
    }
    const Outcome outcome = Parse(Gpx(segment));
    QVERIFY(outcome.track);
    QCOMPARE(outcome.track->size(), kPoints);
    for (int i = 1; i < kPoints; ++i) {
        const Waypoint& before = outcome.track->at(i - 1);
        const Waypoint& after = outcome.track->at(i);
        QVERIFY(before.timestamp <= after.timestamp);
        // Latitudes may fall from one group to the next, but inside a group of equal stamps they
        // have to rise.
        if (before.timestamp == after.timestamp) {
            QVERIFY2(
                before.latitude < after.latitude,
                qPrintable(
                    QString("point %1 before point %2").arg(before.latitude).arg(after.latitude)));
        }
    }
}

// Reading files needs no widgets, so this test also runs where there is no display.
QTEST_GUILESS_MAIN(TestGpxParser)
#include "tst_gpxparser.moc"
