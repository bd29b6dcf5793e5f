// The translation sources and the built files: every key the UI kit shows has
// a finished, real text in English and Chinese, in every context that shows it.
#include <QTest>

#include <QFile>
#include <QTranslator>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

#include "uikit/ErrorInfo.h"

namespace {

// Checks the translations in two stages: each language's Linguist source is parsed into nested
// maps, and the built file is then asked for the same text through a QTranslator. The data
// functions name each row after its language, context and, where it varies, its key, so a failure
// points at one text. The keys come partly from the error table and partly from lists written out
// here. A source that cannot be read gives an empty map, which shows up as missing entries rather
// than as a read error.
struct Entry {
    QString translation;
    bool finished = false;
};

// context -> source -> entry, read from a Linguist source.
QMap<QString, QMap<QString, Entry>> ReadTs(const QString& path)
{
    QMap<QString, QMap<QString, Entry>> result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    Entry entry;
    // context and source outlive one pass of the loop, because a context name applies to the
    // messages after it and a translation follows its source. A repeated context and source pair
    // keeps the last entry.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const QStringRef name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // The attribute is read first, since readElementText moves the reader on to the end
            // tag. Linguist marks texts that are not finished with a type, so an empty one means
            // finished.
            entry.finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            entry.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            result[context][source] = entry;
        }
    }
    // A malformed file drops what was read before the error, so a half-parsed source cannot pass
    // for a complete one.
    return xml.hasError() ? QMap<QString, QMap<QString, Entry>>() : result;
}

QString TsPath(const QString& language)
{
    return QStringLiteral(EMU_SOURCE_DIR "/translations/emulator_%1.ts").arg(language);
}

// The keys of the error table that a box translates; "%1" is shown as given.
QStringList TableKeys()
{
    QStringList keys;
    // A key used by several table rows is taken once; otherwise the test would get several rows of
    // the same name.
    for (const ErrorInfo& row : ErrorInfoTable) {
        for (const QString& key : {row.cause, row.solution, row.info}) {
            if (!key.isEmpty() && key != QLatin1String("%1") && !keys.contains(key)) {
                keys << key;
            }
        }
    }
    return keys;
}

}  // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void everyKeyHasARealText_data();
    void everyKeyHasARealText();
    void helpAddressStaysLocal_data();
    void helpAddressStaysLocal();
    void otherContextsAreKept();
};

void TestTranslations::everyKeyHasARealText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("key");
    QList<QPair<QString, QStringList>> contexts;
    // Each handler has a context of its own and needs the whole table. With n table keys there are
    // 2 * (3n + 17) rows, 17 being the fixed keys below.
    for (const char* handler : {"ErrorHandler", "WarnHandler", "InfoHandler"}) {
        contexts.append({QString::fromLatin1(handler), TableKeys()});
    }
    contexts.append({QStringLiteral("QObject"), {"Error", "Warning", "Info"}});
    contexts.append({QStringLiteral("MsgBox"), {"OK", "Close", "Cancel", "Help", "help.website"}});
    contexts.append({QStringLiteral("DragProcessDlg"),
                     {"app.drag.dialog.title", "app.drag.dialog.text", "file.drag.dialog.title",
                      "file.drag.dialog.text"}});
    contexts.append({QStringLiteral("LoadingWidget"), {"saving"}});
    contexts.append({QStringLiteral("InfoDialog"), {"Dialog", "Help", "Close", "help.website"}});
    for (const char* language : {"en", "cn"}) {
        for (const auto& context : contexts) {
            for (const QString& key : context.second) {
                QTest::newRow(
                    qPrintable(QStringLiteral("%1 %2 %3").arg(language, context.first, key)))
                    << QString::fromLatin1(language) << context.first << key;
            }
        }
    }
}

void TestTranslations::everyKeyHasARealText()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    QFETCH(QString, key);

    // Static because this function runs once per row: each source is parsed once and then reused.
    static QMap<QString, QMap<QString, QMap<QString, Entry>>> sources;
    if (!sources.contains(language)) {
        sources[language] = ReadTs(TsPath(language));
    }
    // An unknown context or key gives a default Entry, whose empty text fails the first check.
    const Entry entry = sources[language].value(context).value(key);
    QVERIFY2(!entry.translation.isEmpty(), "missing in the source");
    QVERIFY2(entry.finished, "unfinished");
    QVERIFY(entry.translation.trimmed() == entry.translation);

    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral("emulator_") + language,
                            QStringLiteral(EMU_APP_DIR "/translations")));
    // The translator is asked directly and not installed, so the answer can come from this one
    // file only.
    const QString text =
        translator.translate(context.toLatin1().constData(), key.toLatin1().constData());
    QCOMPARE(text, entry.translation);

    // Plain words such as "OK" may equal their English text, so only keys with a dot or underscore
    // must differ from it.
    const bool isKey = key.contains(QLatin1Char('_')) || key.contains(QLatin1Char('.'));
    if (isKey && key != QLatin1String("help.website")) {
        QVERIFY2(text != key, "the key itself is no text");
        // A key that takes the extra text keeps its one placeholder.
        QCOMPARE(text.contains(QLatin1String("%1")), key.endsWith(QLatin1String(".%1")));
        if (language == QLatin1String("cn")) {
            // One ideograph is enough, so a Chinese text may also hold Latin words or a
            // placeholder.
            const bool chinese = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF;
            });
            QVERIFY2(chinese, qPrintable(text));
        }
    }
}

void TestTranslations::helpAddressStaysLocal_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("context");
    for (const char* language : {"en", "cn"}) {
        for (const char* context : {"MsgBox", "InfoDialog"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(language, context)))
                << QString::fromLatin1(language) << QString::fromLatin1(context);
        }
    }
}

void TestTranslations::helpAddressStaysLocal()
{
    QFETCH(QString, language);
    QFETCH(QString, context);
    const QString address =
        ReadTs(TsPath(language)).value(context).value(QStringLiteral("help.website")).translation;
    // A missing entry gives an empty address, which QUrl reports as invalid.
    const QUrl url(address, QUrl::TolerantMode);
    QVERIFY(url.isValid());
    // The project's own documentation, never an outside site.
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    QVERIFY(url.host().isEmpty());
    QVERIFY(url.path().endsWith(QLatin1String("README.md")));
}

void TestTranslations::otherContextsAreKept()
{
    for (const char* language : {"en", "cn"}) {
        const auto source = ReadTs(TsPath(QString::fromLatin1(language)));
        // ReadTs adds a context with its first translation, so this also fails when the source
        // could not be read.
        QVERIFY2(source.contains(QStringLiteral("FormatUtils")), language);
    }
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"
