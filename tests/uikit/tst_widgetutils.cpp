// The shared widget helpers: divider and random button, the combo-box list
// without shadow, faded pictures and the multi-size icon.
#include <QTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QToolButton>

#include "uikit/WidgetUtils.h"

// Runs each widget helper on a freshly made object and reads the outcome back through Qt's own
// getters. The opacity test is data-driven and works on a three-pixel picture, while the icon test
// reads a picture from the resources. Null or missing input is tried beside the normal case, and
// must leave nothing changed or give an empty result.
class TestWidgetUtils : public QObject {
    Q_OBJECT

private slots:
    void dividerAndRandomButton();
    void comboBoxListLosesItsShadow();
    void pixmapOpacity_data();
    void pixmapOpacity();
    void multiSizeIcon();
};

void TestWidgetUtils::dividerAndRandomButton()
{
    QFrame line;
    InitHLine(&line);
    QCOMPARE(line.frameShape(), QFrame::HLine);
    QCOMPARE(line.property("category").toString(), QStringLiteral("hline"));
    QCOMPARE(line.minimumHeight(), 1);
    QCOMPARE(line.maximumHeight(), 1);
    QCOMPARE(line.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(line.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    QToolButton button;
    InitRandomButton(&button);
    QCOMPARE(button.property("category").toString(), QStringLiteral("random"));
    QCOMPARE(button.minimumSize(), QSize(20, 20));
    QCOMPARE(button.maximumSize(), QSize(20, 20));
}

void TestWidgetUtils::comboBoxListLosesItsShadow()
{
    // A null box has to be accepted; returning from this call is the whole check.
    RemoveComboBoxPopupShadow(nullptr);
    QComboBox box;
    box.addItems({QStringLiteral("one"), QStringLiteral("two")});
    RemoveComboBoxPopupShadow(&box);
    // The list view sits inside a container that is the real popup window, so the flag is looked
    // for on the parent, not on the view.
    QWidget* popup = box.view()->parentWidget();
    QVERIFY(popup);
    QVERIFY(popup->windowFlags() & Qt::NoDropShadowWindowHint);
}

void TestWidgetUtils::pixmapOpacity_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("opaqueAfter");
    QTest::addColumn<int>("halfAfter");
    // The value is limited to 0..255 and then scales each pixel's own alpha: 128 * 128 / 255 is
    // about 64, and 300 acts like 255.
    QTest::newRow("above range is unchanged") << 300 << 255 << 128;
    QTest::newRow("255 is unchanged") << 255 << 255 << 128;
    QTest::newRow("half") << 128 << 128 << 64;
    QTest::newRow("below range is invisible") << -5 << 0 << 0;
}

void TestWidgetUtils::pixmapOpacity()
{
    QFETCH(int, alpha);
    QFETCH(int, opaqueAfter);
    QFETCH(int, halfAfter);
    // One opaque, one fully transparent and one half transparent pixel, so that scaling can be
    // told from simply overwriting the alpha.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 40, 10, 255));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    image.setPixel(2, 0, qRgba(10, 200, 40, 128));
    QPixmap pixmap = QPixmap::fromImage(image);
    SetPixmapOpacity(pixmap, alpha);
    QCOMPARE(pixmap.size(), QSize(3, 1));
    const QImage result = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    // One step of difference is allowed for rounding in the scaling and the format conversions.
    QVERIFY(qAbs(qAlpha(result.pixel(0, 0)) - opaqueAfter) <= 1);
    QCOMPARE(qAlpha(result.pixel(1, 0)), 0);
    QVERIFY(qAbs(qAlpha(result.pixel(2, 0)) - halfAfter) <= 1);
    // Colours are compared only at full alpha, where premultiplied storage loses nothing to
    // rounding.
    if (opaqueAfter == 255) {
        QCOMPARE(QColor(result.pixel(0, 0)), QColor(200, 40, 10));
    }

    QPixmap empty;
    SetPixmapOpacity(empty, 128);
    QVERIFY(empty.isNull());
}

void TestWidgetUtils::multiSizeIcon()
{
    const QIcon icon = CreateMultiSizeIcon(QStringLiteral(":/icon/themes/light/logo/icon.png"));
    QList<QSize> sizes = icon.availableSizes();
    // The test does not depend on the order in which the icon lists its sizes; the heights all
    // differ, so sorting by height gives one fixed order.
    std::sort(sizes.begin(), sizes.end(),
              [](const QSize& a, const QSize& b) { return a.height() < b.height(); });
    QCOMPARE(sizes, (QList<QSize>{
                        {16, 16}, {22, 22}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {512, 512}}));
    QCOMPARE(icon.pixmap(22, 22).size(), QSize(22, 22));

    const QIcon missing = CreateMultiSizeIcon(QStringLiteral(":/no/such/picture.png"));
    QVERIFY(missing.availableSizes().isEmpty());
    QVERIFY(missing.isNull());
}

QTEST_MAIN(TestWidgetUtils)
#include "tst_widgetutils.moc"
