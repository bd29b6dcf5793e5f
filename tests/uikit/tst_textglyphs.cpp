// The fonts the program draws with on this machine: every character of every
// Chinese text has a real glyph in each family the style sheet names (through
// Qt's fallback where the family lacks it), and the power caption fits the
// fixed size of its label.
#include <QTest>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QWidget>
#include <QXmlStreamReader>

#include "panels/WidgetPushButton.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "uikit/ThemeResources.h"

namespace {

// Every finished or unfinished translation text of a Linguist source.
QStringList TranslationTexts(const QString& path)
{
    QStringList texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return texts;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("translation")) {
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    return xml.hasError() ? QStringList() : texts;
}

// The characters of the texts that the font cannot draw, each once.
QString MissingGlyphs(const QFont& font, const QStringList& texts)
{
    const QFontMetrics metrics(font);
    QString missing;
    for (const QString& text : texts) {
        for (const uint ucs4 : text.toUcs4()) {
            const QString character = QString::fromUcs4(&ucs4, 1);
            if (QChar::isSpace(ucs4) || !QChar::isPrint(ucs4) || missing.contains(character)) {
                continue;
            }
            if (!metrics.inFontUcs4(ucs4)) {
                missing += character;
            }
        }
    }
    return missing;
}

}  // namespace

class TestTextGlyphs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }

    void everyChineseTextHasGlyphs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("family");
        const QStringList sources = QDir(QStringLiteral(EMU_SOURCE_DIR "/translations"))
                                        .entryList({QStringLiteral("*_cn.ts")}, QDir::Files);
        QVERIFY(sources.contains(QStringLiteral("emulator_cn.ts")));
        // A widget that names no family of its own takes the sheet's.
        QWidget plain;
        plain.ensurePolished();
        QStringList families{plain.font().family()};
        for (const char* family : kThemeFontFamilies) {
            families << QString::fromLatin1(family);
        }
        for (const QString& source : sources) {
            for (const QString& family : families) {
                QTest::newRow(qPrintable(source + ' ' + family)) << source << family;
            }
        }
    }
    void everyChineseTextHasGlyphs()
    {
        QFETCH(QString, source);
        QFETCH(QString, family);
        const QStringList texts =
            TranslationTexts(QStringLiteral(EMU_SOURCE_DIR "/translations/") + source);
        QVERIFY2(!texts.isEmpty(), "no texts read");
        QFont font(family);
        font.setPixelSize(14);
        const QString missing = MissingGlyphs(font, texts);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 characters without a glyph: %2")
                                                   .arg(missing.size())
                                                   .arg(missing.left(40))));
    }

    void powerCaptionFitsItsLabel()
    {
        WidgetPushButton panel(nullptr);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto* caption = panel.findChild<QLabel*>(QStringLiteral("powerLabel"));
        QVERIFY(caption);
        QCOMPARE(caption->size(), QSize(49, 19));
        QVERIFY(caption->font().bold());
        const QFontMetrics metrics(caption->font());
        const QRect room = caption->contentsRect();
        QVERIFY2(metrics.horizontalAdvance(caption->text()) <= room.width(),
                 qPrintable(QStringLiteral("\"%1\" in %2 is %3 px wide")
                                .arg(caption->text(), QFontInfo(caption->font()).family())
                                .arg(metrics.horizontalAdvance(caption->text()))));
        QVERIFY(metrics.height() <= room.height());
    }

private:
    TestSupport::DeviceFolder device_;
};

QTEST_MAIN(TestTextGlyphs)
#include "tst_textglyphs.moc"
