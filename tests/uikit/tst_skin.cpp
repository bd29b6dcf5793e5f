// The skin model: for each device type its pictures, sizes and divisor, the
// turn of the picture size for landscape orientations, and the types that
// match nothing; driven from a device's config.ini as the window does.
#include <QPixmapCache>
#include <QTest>

#include "app/FoundationConfig.h"
#include "tests/support/DeviceFolder.h"
#include "uikit/Skin.h"

// Loads the Skin singleton with device types, display sizes and orientations, and checks the
// pictures, sizes, ratios and divisor it then reports. The instance is shared, so what one row
// loads is still there when the next begins; tests about kept or cleared values therefore load a
// known type first. One test takes the arguments of Load from a stored device configuration, and
// the last calls StartDecoding before Load and watches Qt's pixmap cache.
class TestSkin : public QObject {
    Q_OBJECT

private slots:
    void deviceTypes_data();
    void deviceTypes();
    void unknownTypeLoadsNothing_data();
    void unknownTypeLoadsNothing();
    void zeroDisplayWidthKeepsRatios();
    void loadFromTheDeviceConfiguration_data();
    void loadFromTheDeviceConfiguration();
    void decodedAheadAndKeptOutOfThePixmapCache_data();
    void decodedAheadAndKeptOutOfThePixmapCache();
};

void TestSkin::deviceTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("mask");
    QTest::addColumn<QSize>("image");  // after the turn
    QTest::addColumn<double>("divisor");
    QTest::newRow("phone portrait") << "phone" << 1080 << 2340 << 0 << QSize(1165, 2421)
                                    << QSize(1080, 2340) << QSize(1165, 2421) << 2.8;
    // Orientations 1 and 3 are the landscape ones. The caller passes the display already turned,
    // 2340 by 1080, while frame and mask keep their upright size and only the image size is
    // swapped.
    QTest::newRow("phone landscape") << "phone" << 2340 << 1080 << 3 << QSize(1165, 2421)
                                     << QSize(1080, 2340) << QSize(2421, 1165) << 2.8;
    QTest::newRow("phone reverse landscape") << "phone" << 2340 << 1080 << 1 << QSize(1165, 2421)
                                             << QSize(1080, 2340) << QSize(2421, 1165) << 2.8;
    QTest::newRow("phone reverse portrait") << "phone" << 1080 << 2340 << 2 << QSize(1165, 2421)
                                            << QSize(1080, 2340) << QSize(1165, 2421) << 2.8;
    QTest::newRow("tv") << "tv" << 3840 << 2160 << 0 << QSize(3874, 2327) << QSize(3840, 2160)
                        << QSize(3874, 2327) << 1.5;
    // The device type is "wearable", though its pictures lie in the watch folder.
    QTest::newRow("watch") << "wearable" << 466 << 466 << 0 << QSize(544, 646) << QSize(466, 466)
                           << QSize(544, 646) << 1.0;
    QTest::newRow("car") << "car" << 889 << 503 << 0 << QSize(937, 562) << QSize(889, 503)
                         << QSize(937, 562) << 1.0;
}

void TestSkin::deviceTypes()
{
    QFETCH(QString, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, orientation);
    QFETCH(QSize, frame);
    QFETCH(QSize, mask);
    QFETCH(QSize, image);
    QFETCH(double, divisor);

    Skin* skin = Skin::GetInstance();
    skin->Load(type, width, height, orientation);
    QCOMPARE(skin->GetFrame().size(), frame);
    QCOMPARE(skin->GetMask().size(), mask);
    QCOMPARE(QSize(skin->GetImageWidth(), skin->GetImageHeight()), image);
    QCOMPARE(skin->GetDisplayWidth(), width);
    QCOMPARE(skin->GetDisplayHeight(), height);
    // Height over width of the display as passed in: 2340 / 1080 is about 2.17 for the upright
    // phone, 1080 / 2340 about 0.46 in landscape.
    QCOMPARE(skin->GetDisplayRatio(), double(height) / width);
    // Unlike the display ratio, this one comes from the unturned frame, so the phone gives 2421 /
    // 1165, about 2.08, in all four orientations.
    QCOMPARE(skin->GetImageRatio(), double(frame.height()) / frame.width());
    QCOMPARE(skin->GetFrameDivisor(), divisor);
    QCOMPARE(skin->IsPhone(), type == QLatin1String("phone"));
    QCOMPARE(skin->IsTv(), type == QLatin1String("tv"));
    QCOMPARE(skin->IsWearable(), type == QLatin1String("wearable"));
    QCOMPARE(skin->IsCar(), type == QLatin1String("car"));
}

void TestSkin::unknownTypeLoadsNothing_data()
{
    QTest::addColumn<QString>("type");
    // Type names are matched with their case, so "Phone" is not "phone".
    QTest::newRow("capital") << "Phone";
    QTest::newRow("folder name") << "watch";
    QTest::newRow("empty") << "";
}

void TestSkin::unknownTypeLoadsNothing()
{
    QFETCH(QString, type);
    Skin* skin = Skin::GetInstance();
    // Gives the singleton pictures, sizes and a divisor of 1.5, so that the checks below can tell
    // cleared values from kept ones.
    skin->Load(QStringLiteral("tv"), 3840, 2160, 0);
    // Must be announced before the call that logs it. The text has to match exactly, with its
    // trailing blank, and the test fails if the message never comes.
    QTest::ignoreMessage(QtCriticalMsg, "Image width is zero ");
    // The display width is 1080 here, so the message can only stem from the missing picture, whose
    // width is 0.
    skin->Load(type, 1080, 2340, 0);
    QVERIFY(skin->GetFrame().isNull());
    QVERIFY(skin->GetMask().isNull());
    QCOMPARE(skin->GetImageWidth(), 0);
    QCOMPARE(skin->GetImageHeight(), 0);
    QCOMPARE(skin->GetFrameDivisor(), 1.5);  // kept from the last type that matched
    QVERIFY(!skin->IsPhone() && !skin->IsTv() && !skin->IsWearable() && !skin->IsCar());
}

void TestSkin::zeroDisplayWidthKeepsRatios()
{
    Skin* skin = Skin::GetInstance();
    skin->Load(QStringLiteral("car"), 889, 503, 0);
    // The car's ratio, 503 / 889 or about 0.57, is the value that has to survive the next load.
    const double ratio = skin->GetDisplayRatio();
    // The same message as for an unknown type, but this time the picture is there and the display
    // width is 0.
    QTest::ignoreMessage(QtCriticalMsg, "Image width is zero ");
    // Orientation 3 would swap the image size to 2421 by 1165, so a width still at 1165 shows that
    // the turn was not reached.
    skin->Load(QStringLiteral("phone"), 0, 2340, 3);
    QCOMPARE(skin->GetFrame().size(), QSize(1165, 2421));
    QCOMPARE(skin->GetImageWidth(), 1165);  // not turned: the load stopped first
    QCOMPARE(skin->GetDisplayRatio(), ratio);
}

void TestSkin::loadFromTheDeviceConfiguration_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QSize>("image");
    QTest::newRow("phone in landscape") << "phone"
                                        << "landscape" << QSize(2421, 1165);
    QTest::newRow("watch") << "wearable"
                           << "portrait" << QSize(544, 646);
    QTest::newRow("tv") << "tv"
                        << "portrait" << QSize(3874, 2327);
}

void TestSkin::loadFromTheDeviceConfiguration()
{
    QFETCH(QString, type);
    QFETCH(QString, layout);
    QFETCH(QSize, image);
    // A local object, so the device folder stays in place until the last check of the row.
    TestSupport::DeviceFolder device(QStringLiteral("light"), QStringLiteral("en"), type);
    QVERIFY(device.IsValid());
    FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig();
    // Stored before Load, because the orientation below is worked out from what GetLayout returns
    // after it.
    QVERIFY(config->SetLayout(layout));
    QVERIFY(config->Load());

    // As the window reads it: the type, the display turned for the orientation.
    const int orientation = FoundationConfig::OrientationNames().indexOf(config->GetLayout());
    int width = config->GetLcdWidth();
    int height = config->GetLcdHeight();
    // The position in OrientationNames serves as the orientation number, and 1 and 3 are
    // landscape. An unlisted name would give -1 and leave the display upright.
    if (orientation == 1 || orientation == 3) {
        std::swap(width, height);
    }
    Skin* skin = Skin::GetInstance();
    skin->Load(config->GetDeviceType(), width, height, orientation);
    QCOMPARE(QSize(skin->GetImageWidth(), skin->GetImageHeight()), image);
    QVERIFY(!skin->GetFrame().isNull());
    QCOMPARE(skin->GetDisplayRatio(), double(height) / width);
}

void TestSkin::decodedAheadAndKeptOutOfThePixmapCache_data()
{
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("type");
    // The path without its ending: ".png" gives the frame and "-mask.png" the mask.
    QTest::addColumn<QString>("pictures");
    QTest::newRow("phone decoded ahead") << "phone"
                                         << "phone"
                                         << ":/resources/skins/phone/phone";
    // What was started for the tv must not turn up when the phone is loaded.
    QTest::newRow("another type decoded ahead") << "tv"
                                                << "phone"
                                                << ":/resources/skins/phone/phone";
    QTest::newRow("nothing decoded ahead") << ""
                                           << "phone"
                                           << ":/resources/skins/phone/phone";
    // A type without pictures must not disturb the load of a real one afterwards.
    QTest::newRow("unknown type decoded ahead") << "robot"
                                                << "wearable"
                                                << ":/resources/skins/watch/watch";
}

// The pictures are those of the files, and the 10 MB phone mask does not push
// the logo the window icon read first out of Qt's pixmap cache.
void TestSkin::decodedAheadAndKeptOutOfThePixmapCache()
{
    QFETCH(QString, started);
    QFETCH(QString, type);
    QFETCH(QString, pictures);
    // Entries left by earlier rows would otherwise decide what still fits.
    QPixmapCache::clear();
    const QString logoFile = QStringLiteral(":/icon/themes/light/logo/icon.png");
    // Reading a file into a QPixmap also enters it in the pixmap cache, and a second read returns
    // the same cacheKey as long as the entry is there.
    const QPixmap logo(logoFile);
    QVERIFY(!logo.isNull());

    Skin* skin = Skin::GetInstance();
    // Load follows without a wait, so the pictures have to be right however far the decoding has
    // come.
    skin->StartDecoding(started);
    skin->Load(type, 1080, 2340, 0);
    // This has to come before the comparisons below, which read the large PNGs through the same
    // cache and could push the logo out themselves. The mask alone takes 1080 * 2340 * 4 =
    // 10,108,800 bytes of a default limit of 10,485,760.
    QCOMPARE(QPixmap(logoFile).cacheKey(), logo.cacheKey());

    QCOMPARE(skin->GetFrame().toImage(), QPixmap(pictures + ".png").toImage());
    QCOMPARE(skin->GetMask().toImage(), QPixmap(pictures + "-mask.png").toImage());
}

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
