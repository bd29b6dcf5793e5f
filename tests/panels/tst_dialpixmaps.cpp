// The picture work of the themed dials: a themed image loaded square and
// faded, the ring and arrow fitted to the shorter side of the paint area but
// never enlarged, the fit kept until the area or the images change, and the
// arrow turned about its centre.
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "panels/controls/DialPixmaps.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WidgetDrawing.h"

namespace {
QPixmap Filled(int width, int height, const QColor& color)
{
    QPixmap pixmap(width, height);
    pixmap.fill(color);
    return pixmap;
}

// What Draw puts on a transparent w x h picture, with no arrow.
QImage Drawn(const FittedDialPixmaps& fitted, int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fitted.Draw(painter, w, h, QPixmap());
    return image;
}

// The bounding box of the pixels that are not transparent.
QRect Covered(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}
}  // namespace

class TestDialPixmaps : public QObject {
    Q_OBJECT

private slots:
    void loadScalesToTheSideAndFades()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("ring.png"));
        QVERIFY(Filled(30, 20, Qt::red).toImage().save(path, "PNG"));
        const QPixmap loaded = LoadDialPixmap(path, 56, 128);
        QCOMPARE(loaded.size(), QSize(56, 56));
        QCOMPARE(TestSupport::MaxAlpha(loaded), 128);
        QCOMPARE(TestSupport::MaxAlpha(LoadDialPixmap(path, 56, 255)), 255);
        // A missing picture is simply empty: nothing is logged for it.
        TestSupport::LogCapture log;
        QVERIFY(LoadDialPixmap(dir.filePath(QStringLiteral("missing.png")), 56, 255).isNull());
        QVERIFY(log.IsEmpty());
    }

    void fitsTheShorterSideAndCentres_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QRect>("covered");
        QTest::newRow("narrow") << QSize(28, 40) << QRect(0, 6, 28, 28);
        QTest::newRow("low") << QSize(40, 28) << QRect(6, 0, 28, 28);
        QTest::newRow("exact") << QSize(56, 56) << QRect(0, 0, 56, 56);
    }
    void fitsTheShorterSideAndCentres()
    {
        QFETCH(QSize, area);
        QFETCH(QRect, covered);
        FittedDialPixmaps fitted;
        const QPixmap ring = Filled(56, 56, Qt::red);
        fitted.Fit(ring, ring, area.width(), area.height());
        QCOMPARE(fitted.Arrow().size(), covered.size());
        QCOMPARE(Covered(Drawn(fitted, area.width(), area.height())), covered);
    }

    void neverEnlarges()
    {
        FittedDialPixmaps fitted;
        const QPixmap ring = Filled(56, 56, Qt::red);
        fitted.Fit(ring, ring, 100, 100);
        QVERIFY(fitted.Arrow().isNull());
        fitted.Fit(ring, ring, 40, 40);
        fitted.Fit(ring, ring, 100, 120);
        QCOMPARE(fitted.Arrow().size(), QSize(40, 40));
    }

    void keepsTheFitUntilTheAreaOrImagesChange()
    {
        FittedDialPixmaps fitted;
        fitted.Fit(Filled(56, 56, Qt::red), Filled(56, 56, Qt::red), 40, 40);
        const QPixmap other = Filled(56, 56, Qt::blue);
        // Same area, nothing reloaded: the earlier copies stay.
        fitted.Fit(other, other, 40, 40);
        QCOMPARE(fitted.Arrow().toImage().pixelColor(20, 20), QColor(Qt::red));
        fitted.Invalidate();
        fitted.Fit(other, other, 40, 40);
        QCOMPARE(fitted.Arrow().toImage().pixelColor(20, 20), QColor(Qt::blue));
        // A new area refits without a reload.
        const QPixmap green = Filled(56, 56, Qt::green);
        fitted.Fit(green, green, 30, 30);
        QCOMPARE(fitted.Arrow().size(), QSize(30, 30));
        QCOMPARE(fitted.Arrow().toImage().pixelColor(15, 15), QColor(Qt::green));
    }

    void rotateTurnsClockwiseAboutTheCentre()
    {
        QImage image(56, 56, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(25, 2, 6, 6, Qt::red);  // a dot at the top
        const QImage turned = RotateDialPixmap(QPixmap::fromImage(image), 90).toImage();
        QCOMPARE(turned.size(), image.size());
        const QRect dot = Covered(turned);
        // A quarter turn clockwise takes the top to the right, same height as the centre.
        QVERIFY2(qAbs(dot.center().x() - 51) <= 2 && qAbs(dot.center().y() - 28) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(dot.center().x()).arg(dot.center().y())));
    }
};

QTEST_MAIN(TestDialPixmaps)
#include "tst_dialpixmaps.moc"
