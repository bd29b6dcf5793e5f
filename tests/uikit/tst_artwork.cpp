// The embedded pictures: every icon name the windows and panels compose is in
// both theme folders (but for the dark folder's known gaps), loads, and has
// the size its widget expects; the skins, the logo, the animation and the
// spin-box arrows likewise.
#include <QTest>

#include <QBitmap>
#include <QImageReader>
#include <QMovie>

namespace {

// Checks the pictures built into the Qt resources by path, size and pixels. Two builder functions
// return lists of Named, which one data slot joins and pairs with the light and dark folders, so
// one short test body covers the whole set. Qt Test calls a slot ending in _data first and then
// runs its partner once per row, handing over the columns through QFETCH. The slots without such a
// partner hold their expectations inline. No state passes between the slots, so each can be run
// alone.
struct Named {
    QString name;
    QSize size;
    // May be left out of an initializer, which then means true. False drops the name from the dark
    // rows alone; the light folder is still required to have it.
    bool darkToo = true;
};

// The tool-bar icons of the action table, with the suffixes each action has.
QList<Named> ToolbarIcons()
{
    // Each row pairs every action on the left with every suffix on the right: the first gives 2 x
    // 3 = 6 names, about-hover among them, and the seven rows together give 98. A state that an
    // action lacks must stay out of its row, or the test would demand a picture for it.
    const QList<QPair<QStringList, QStringList>> table = {
        {{"about", "bug-report"}, {"default", "default-checked-default", "hover"}},
        {{"back", "help", "home", "overview"}, {"default", "hover"}},
        {{"power", "rotate-left", "rotate-right", "screenshot", "sound-down", "sound-up", "zoom"},
         {"default", "disabled", "hover"}},
        {{"battery", "gesture", "gps", "network", "pushbutton", "record"},
         {"default", "hover", "disabled", "default-checked-default", "active-default",
          "active-hover", "active-checked-default", "active-checked-hover"}},
        {{"remotecontrol"},
         {"default", "hover", "disabled", "default-checked-default", "active-default",
          "active-checked-default"}},
        {{"settings"}, {"default", "hover", "default-checked-default", "active-checked-default"}},
        {{"virtualsensor"},
         {"default", "hover", "disabled", "default-checked-hover", "active-checked-default"}},
    };
    QList<Named> icons;
    for (const auto& row : table) {
        for (const QString& action : row.first) {
            for (const QString& suffix : row.second) {
                const QString name = action + QLatin1Char('-') + suffix;
                // Takes gesture out of the dark set with all eight suffixes but remotecontrol with
                // one, so nine names of the table are asked for in the light folder only.
                const bool darkToo = action != QLatin1String("gesture") &&
                                     name != QLatin1String("remotecontrol-active-default");
                icons.append({name, QSize(24, 24), darkToo});
            }
        }
    }
    // The variants the window composes beyond the table.
    for (const char* name : {"overflow-default", "overflow-hover"}) {
        icons.append({QString::fromLatin1(name), QSize(24, 24), true});
    }
    return icons;
}

QList<Named> OtherPictures()
{
    // Names are the exact ends of the resource paths, capitals included and with no extension,
    // because lookups in Qt resources are case-sensitive. Sizes are in picture pixels. The rows
    // ending in false are the four maximize and restore pictures.
    QList<Named> pictures = {
        {"Raise-wrist", {200, 132}},
        {"Wrist-drop", {200, 132}},
        {"arrow_down_preview", {10, 10}},
        {"arrow_up_preview", {10, 10}},
        {"boussole_arrow", {56, 56}},
        {"boussole_arrow_disabled", {56, 56}},
        {"boussole_background", {56, 56}},
        {"boussole_background_disabled", {56, 56}},
        {"btn-remote-background", {200, 200}},
        {"btn-remote-up-default", {138, 78}},
        {"btn-remote-up-checked", {138, 78}},
        {"btn-remote-down-default", {138, 78}},
        {"btn-remote-down-checked", {138, 78}},
        {"btn-remote-left-default", {78, 138}},
        {"btn-remote-left-checked", {78, 138}},
        {"btn-remote-right-default", {78, 138}},
        {"btn-remote-right-checked", {78, 138}},
        {"btn-remote-ok-default", {76, 76}},
        {"btn-remote-ok-checked", {76, 76}},
        {"btn_switch_off", {32, 16}},
        {"btn_switch_off_disabled", {32, 16}},
        {"btn_switch_on", {32, 16}},
        {"btn_switch_on_disabled", {32, 16}},
        {"charging_off", {32, 32}},
        {"charging_on", {32, 32}},
        {"checkbox-half-selected", {16, 16}},
        {"checkbox-normal", {16, 16}},
        {"checkbox-normal-disabled", {16, 16}},
        {"checkbox-selected", {16, 16}},
        {"checkbox-selected-disabled", {16, 16}},
        {"close-window-default", {13, 13}},
        {"close-window-hover", {13, 13}},
        {"minimize-window-default", {13, 13}},
        {"minimize-window-hover", {13, 13}},
        {"maximize-window-default", {13, 13}, false},
        {"maximize-window-hover", {13, 13}, false},
        {"restore-window-default", {13, 13}, false},
        {"restore-window-hover", {13, 13}, false},
        {"file_browse", {16, 16}},
        {"gesture-btn-default", {16, 16}},
        {"gesture-btn-disable", {16, 16}},
        {"gesture-btn-selected", {16, 16}},
        {"gesture-btn-selected-disable", {16, 16}},
        {"ov_logo", {128, 128}},
        {"pause_default", {18, 18}},
        {"pause_disabled", {18, 18}},
        {"play_default", {18, 18}},
        {"play_disabled", {18, 18}},
        {"play_hover", {18, 18}},
        {"powerbutton-arrow", {140, 140}},
        {"powerbutton-arrow-disable", {140, 140}},
        {"powerbutton-arrow-pressed", {140, 140}},
        {"powerbutton-background", {140, 140}},
        {"single-choice-disabled", {16, 16}},
        {"single-choice-normal", {16, 16}},
        {"single-choice-selected", {16, 16}},
        {"single-choice-selected-disabled", {16, 16}},
        {"random_default", {20, 20}},
        {"random_hover", {20, 20}},
    };
    return pictures;
}

}  // namespace

class TestArtwork : public QObject {
    Q_OBJECT

private slots:
    void themeFolderHoldsEveryName_data();
    void themeFolderHoldsEveryName();
    void remotePadKeysTakeClicksOnlyOnTheirShape();
    void skinsHaveTheirSizes_data();
    void skinsHaveTheirSizes();
    void skinFramesAreOpaqueBehindTheScreen_data();
    void skinFramesAreOpaqueBehindTheScreen();
    void sharedPictures();
    void loadingAnimationPlays();
};

void TestArtwork::themeFolderHoldsEveryName_data()
{
    // The columns have to be declared before the first row, and each row must stream its values in
    // this order and with these types.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const char* folder : {"light", "dark"}) {
        const bool dark = QLatin1String(folder) == QLatin1String("dark");
        for (const Named& named : ToolbarIcons() + OtherPictures()) {
            if (dark && !named.darkToo) {
                continue;  // not required there; a widget uses only the icons that exist
            }
            // The path doubles as the row's name, so a failure report shows at once which folder
            // and picture it concerns.
            const QString path = QStringLiteral(":/%1/%2").arg(QLatin1String(folder), named.name);
            QTest::newRow(qPrintable(path)) << path << named.size;
        }
        // theme.ini is no picture. Its default QSize is -1 by -1, which isValid() rejects, so the
        // test body stops after checking that the file exists.
        QTest::newRow(folder + QByteArray(" theme.ini"))
            << QStringLiteral(":/%1/theme.ini").arg(QLatin1String(folder)) << QSize();
    }
}

void TestArtwork::themeFolderHoldsEveryName()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    // Asked separately because Qt's image loading tries the known extensions when a name has none
    // and is not found; a successful load alone would not prove that this exact path exists.
    QVERIFY(QFile::exists(path));
    if (size.isValid()) {
        const QPixmap pixmap(path);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), size);
        // Never an empty picture.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // Scanning ends at the first pixel with any alpha. A picture with no alpha channel reads
        // as 255 everywhere after the conversion and passes at its first pixel.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x) {
                drawn = qAlpha(image.pixel(x, y)) > 0;
            }
        }
        QVERIFY(drawn);
    }
}

// Turns each key's picture into a region of its opaque pixels, moves it to the key's place on the
// pad, and then asks which regions contain a given point.
void TestArtwork::remotePadKeysTakeClicksOnlyOnTheirShape()
{
    // The pad's keys overlap at their corners; their masks must leave the
    // corners to the neighbours, and together cover the pad around its centre.
    struct Key {
        const char* name;
        QPoint origin;
    };
    // Top-left corners in pad pixels. With the picture sizes, up spans x 111 to 248 and y 36 to
    // 113, while left spans x 83 to 160 and y 64 to 201, so their rectangles share a corner that
    // only the masks can divide.
    const Key keys[] = {{"up", {111, 36}},
                        {"down", {111, 151}},
                        {"left", {83, 64}},
                        {"right", {200, 64}},
                        {"ok", {142, 94}}};
    QList<QPair<QRegion, QString>> regions;
    for (const Key& key : keys) {
        const QPixmap pixmap(
            QStringLiteral(":/light/btn-remote-%1-default").arg(QLatin1String(key.name)));
        // The mask comes from the picture's alpha. A picture without alpha has a null mask and so
        // an empty region, and the probe meant for that key then fails.
        regions.append(
            {QRegion(pixmap.mask()).translated(key.origin), QString::fromLatin1(key.name)});
    }
    // The middle of the ok key: its corner (142, 94) plus half of its 76 pixels each way.
    const QPoint centre(180, 132);
    const QList<QPair<QPoint, QString>> probes = {{centre, "ok"},
                                                  {centre + QPoint(0, -70), "up"},
                                                  {centre + QPoint(0, 70), "down"},
                                                  {centre + QPoint(-70, 0), "left"},
                                                  {centre + QPoint(70, 0), "right"}};
    for (const auto& probe : probes) {
        // Collecting every key that is hit, not just the first, makes one comparison catch both a
        // gap, where the list is empty, and an overlap, where it holds two names.
        QStringList hit;
        for (const auto& region : regions) {
            if (region.first.contains(probe.first)) {
                hit << region.second;
            }
        }
        QCOMPARE(hit, QStringList{probe.second});
    }
    // A point on the diagonal between two arrows belongs to neither.
    for (const auto& region : regions) {
        // This is (230, 82), inside the rectangles of both up and right, so the check passes only
        // if both masks leave the corner out.
        QVERIFY(!region.first.contains(centre + QPoint(50, -50)));
    }
}

void TestArtwork::skinsHaveTheirSizes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << ":/resources/skins/phone/phone.png" << QSize(1165, 2421);
    QTest::newRow("phone mask") << ":/resources/skins/phone/phone-mask.png" << QSize(1080, 2340);
    QTest::newRow("tv") << ":/resources/skins/tv/tv.png" << QSize(3874, 2327);
    QTest::newRow("tv mask") << ":/resources/skins/tv/tv-mask.png" << QSize(3840, 2160);
    QTest::newRow("watch") << ":/resources/skins/watch/watch.png" << QSize(544, 646);
    QTest::newRow("watch mask") << ":/resources/skins/watch/watch-mask.png" << QSize(466, 466);
    QTest::newRow("car") << ":/resources/skins/car/car.png" << QSize(937, 562);
    QTest::newRow("car mask") << ":/resources/skins/car/car-mask.png" << QSize(889, 503);
}

void TestArtwork::skinsHaveTheirSizes()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(path);
    QCOMPARE(QString::fromLatin1(reader.format()), QStringLiteral("png"));
    const QImage image = reader.read();
    // An unreadable file gives a null image of size 0 by 0, so this comparison reports failed
    // decoding as well as a wrong size.
    QCOMPARE(image.size(), size);
    // The test of the frames reads alpha from these same files; without the channel every pixel
    // would count as opaque.
    QVERIFY(image.hasAlphaChannel());
}

void TestArtwork::skinFramesAreOpaqueBehindTheScreen_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QRect>("screen");    // where the window puts the screen, in picture pixels
    QTest::addColumn<QPoint>("outside");  // a corner that the desktop shows through
    QTest::newRow("phone") << "phone/phone" << QRect(20, 23, 1117, 2381) << QPoint(2, 2);
    // The null point means that no corner is checked for this skin.
    QTest::newRow("tv") << "tv/tv" << QRect(17, 84, 3840, 2160) << QPoint();
    QTest::newRow("watch") << "watch/watch" << QRect(39, 90, 466, 466) << QPoint(10, 10);
    QTest::newRow("car") << "car/car" << QRect(24, 30, 889, 503) << QPoint(1, 1);
}

void TestArtwork::skinFramesAreOpaqueBehindTheScreen()
{
    QFETCH(QString, type);
    QFETCH(QRect, screen);
    QFETCH(QPoint, outside);
    const QImage frame = QImage(QStringLiteral(":/resources/skins/%1.png").arg(type))
                             .convertToFormat(QImage::Format_ARGB32);
    const QImage mask = QImage(QStringLiteral(":/resources/skins/%1-mask.png").arg(type))
                            .convertToFormat(QImage::Format_ARGB32);
    // A mask without an opaque pixel leaves the whole screen rectangle shown.
    bool shaped = false;
    for (int y = 0; y < mask.height() && !shaped; ++y) {
        for (int x = 0; x < mask.width() && !shaped; ++x) {
            shaped = qAlpha(mask.pixel(x, y)) > 0;
        }
    }
    // Wherever the screen shows, the frame behind it is opaque.
    for (int y = 0; y < screen.height(); y += 7) {
        // Steps of 7 in both directions take about one point in 49, which for the phone is 160 by
        // 341 points instead of more than two million.
        for (int x = 0; x < screen.width(); x += 7) {
            // Maps a screen point to the mask, whose size may differ from the screen rectangle.
            // For the phone, x = 700 gives 700 * 1080 / 1117 = 676. As x stays below the screen
            // width, the result stays below the mask width.
            const int mx = x * mask.width() / screen.width();
            const int my = y * mask.height() / screen.height();
            if (!shaped || qAlpha(mask.pixel(mx, my)) > 0) {
                QCOMPARE(qAlpha(frame.pixel(screen.x() + x, screen.y() + y)), 255);
            }
        }
    }
    // A null QPoint is (0, 0), so that pixel cannot itself be probed; a row that wants a corner
    // checked names one just inside, as the car does with (1, 1).
    if (!outside.isNull()) {
        QCOMPARE(qAlpha(frame.pixel(outside)), 0);
    }
}

void TestArtwork::sharedPictures()
{
    const QImage logo(QStringLiteral(":/icon/themes/light/logo/icon.png"));
    QCOMPARE(logo.size(), QSize(512, 512));
    QCOMPARE(qAlpha(logo.pixel(256, 256)), 255);
    for (const char* arrow : {":/icon/spinbox-up-button", ":/icon/spinbox-down-button"}) {
        // A pixmap that fails to load has size 0 by 0, so the size check covers loading too.
        QCOMPARE(QPixmap(QString::fromLatin1(arrow)).size(), QSize(15, 9));
    }
    QCOMPARE(QPixmap(QStringLiteral(":/icon/help-content")).size(), QSize(16, 16));
    QVERIFY(QFile::exists(QStringLiteral(":/theme/styles/style.css")));
}

void TestArtwork::loadingAnimationPlays()
{
    QMovie movie(QStringLiteral(":/common/Loading"));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.format(), QByteArray("gif"));
    QVERIFY(movie.frameCount() > 1);
    QCOMPARE(movie.loopCount(), -1);  // plays for ever
    // Decodes the first frame without starting the movie, so the test controls each step and needs
    // no timer.
    QVERIFY(movie.jumpToFrame(0));
    // QImage shares its data until one side changes, so this copy keeps the first frame while the
    // movie moves on.
    const QImage first = movie.currentImage();
    QCOMPARE(first.size(), QSize(80, 60));
    QVERIFY(movie.jumpToNextFrame());
    QVERIFY(movie.currentImage() != first);
    QVERIFY(movie.nextFrameDelay() > 0);
}

// QPixmap needs a GUI application object, which this macro creates before the slots run. The moc
// file is included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
