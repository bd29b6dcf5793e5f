// The raw form of the skin pictures: a picture packed at build time comes back
// pixel for pixel, also the packed skins of the program itself, and damaged
// bytes give no picture rather than garbage.
#include <QResource>
#include <QTest>
#include <QtEndian>

#include "uikit/RawPixels.h"

// Checks that a picture put through EncodeRawPixels and qCompress comes back equal from
// InflateRawPixels, and that damaged bytes give a null image. Qt Test runs a slot once for each
// row that the slot of the same name ending in _data adds, and QFETCH takes the columns by name,
// so the names must agree. The skin rows start instead from packed bytes in the Qt resources and
// use the PNG beside them as the reference.
class TestRawPixels : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void packedSkinsMatchTheirPngs_data();
    void packedSkinsMatchTheirPngs();
    void damagedBytesGiveNoPicture_data();
    void damagedBytesGiveNoPicture();
};

namespace {
// The alpha is 255 unless x * y divides by 3, where it is x % 256. At (4, 2) the product 8 gives
// 255, at (3, 1) the alpha is 3, and column 0 is fully transparent, so a picture mixes opaque,
// faint and clear pixels.
QImage Sample(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(
                x, y,
                QColor(x * 7 % 256, y * 13 % 256, (x + y) % 256, (x * y) % 3 ? 255 : x % 256));
        }
    }
    return image;
}

QImage Inflate(const QByteArray& packed)
{
    return InflateRawPixels(reinterpret_cast<const uchar*>(packed.constData()), packed.size());
}
}  // namespace

void TestRawPixels::roundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::newRow("premultiplied") << Sample(37, 21, QImage::Format_ARGB32_Premultiplied);
    QTest::newRow("straight alpha") << Sample(16, 9, QImage::Format_ARGB32);
    QTest::newRow("opaque") << Sample(5, 40, QImage::Format_RGB32);
    QTest::newRow("one pixel") << Sample(1, 1, QImage::Format_ARGB32_Premultiplied);
}

void TestRawPixels::roundTrip()
{
    QFETCH(QImage, image);
    const QImage back = Inflate(qCompress(EncodeRawPixels(image)));
    // The result is premultiplied whatever format went in, so the expected side is converted
    // before comparing.
    QCOMPARE(back, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestRawPixels::packedSkinsMatchTheirPngs_data()
{
    QTest::addColumn<QString>("picture");
    QTest::newRow("phone") << ":/resources/skins/phone/phone";
    QTest::newRow("phone mask") << ":/resources/skins/phone/phone-mask";
    QTest::newRow("watch mask") << ":/resources/skins/watch/watch-mask";
    QTest::newRow("car") << ":/resources/skins/car/car";
}

// Packed already, the pixels are stored as they are: no second inflate on read.
void TestRawPixels::packedSkinsMatchTheirPngs()
{
    QFETCH(QString, picture);
    const QResource packed(picture + ".argb");
    QVERIFY(packed.isValid());
    QCOMPARE(packed.compressionAlgorithm(), QResource::NoCompression);
    const QImage png(picture + ".png");
    QCOMPARE(InflateRawPixels(packed.data(), packed.size()),
             png.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestRawPixels::damagedBytesGiveNoPicture_data()
{
    const QByteArray good = EncodeRawPixels(Sample(8, 4, QImage::Format_ARGB32_Premultiplied));
    QByteArray wrongMark = good;
    wrongMark[0] = 'X';
    QByteArray wider = good;
    // A width of 9 asks for 9 * 4 * 4 = 144 pixel bytes, while the 8 by 4 sample holds 128.
    qToLittleEndian<quint32>(9, wider.data() + 8);
    QByteArray huge = good;
    qToLittleEndian<quint32>(100000, huge.data() + 12);
    QByteArray cut = qCompress(good);
    // The length in front survives the cut; only the end of the stream is lost.
    cut.chop(cut.size() / 2);
    QByteArray lengthLies = qCompress(good);
    // qCompress puts the unpacked length in front as four big-endian bytes. Only that number
    // changes here; the stream behind it stays whole.
    qToBigEndian<quint32>(good.size() + 4, lengthLies.data());

    QTest::addColumn<QByteArray>("packed");
    QTest::newRow("nothing") << QByteArray();
    // The size is given because the literal begins with a zero byte, where a plain C string would
    // end. The 23 bytes are 4 of length, announcing 32, and 19 of text.
    QTest::newRow("no zlib stream") << QByteArray("\0\0\0\x20not a stream at all", 23);
    QTest::newRow("header only") << qCompress(good.left(16));
    QTest::newRow("wrong mark") << qCompress(wrongMark);
    QTest::newRow("width past the pixels") << qCompress(wider);
    QTest::newRow("height past the limit") << qCompress(huge);
    QTest::newRow("stream cut short") << cut;
    QTest::newRow("length longer than the stream") << lengthLies;
    // The zeros are added before compressing, so stream and length agree and only the size of the
    // picture can give them away.
    QTest::newRow("trailing bytes") << qCompress(good + QByteArray(4, '\0'));
}

void TestRawPixels::damagedBytesGiveNoPicture()
{
    QFETCH(QByteArray, packed);
    QVERIFY(Inflate(packed).isNull());
}

QTEST_MAIN(TestRawPixels)
#include "tst_rawpixels.moc"
