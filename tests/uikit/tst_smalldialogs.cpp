// The progress, loading, tip and info dialogs: their texts, window kinds,
// geometry and painting.
#include <QTest>

#include <QDesktopServices>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "uikit/DragProcessDlg.h"
#include "uikit/InfoDialog.h"
#include "uikit/LoadingWidget.h"
#include "uikit/TipsWidget.h"

namespace {

// Stands in for the desktop as long as it lives: file URLs passed to QDesktopServices::openUrl
// arrive in Open and are collected instead of starting a program. The handler holds for the whole
// process, so the destructor has to take it back before the object is gone.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The slot is looked up by its name at run time, so renaming Open without changing this string
    // still compiles but catches nothing.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened << url; }
};

// Paints only the widget itself. DrawChildren is not among the flags, so labels and other children
// cannot cover the pixels a test samples.
QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Filled this way, what the widget leaves unpainted reads
    // as alpha 0, which the corner and arrow checks rely on.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

}  // namespace

// Each test builds its own dialog without a parent, while the device folder and the translation
// are shared. Qt Test runs initTestCase once before the others and skips them all if it fails. A
// test that changes the stored theme has to put it back for those that follow.
class TestSmallDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void progressTextsFollowTheKind_data();
    void progressTextsFollowTheKind();
    void loadingBoxLayout();
    void loadingBoxFollowsTheStoredTheme_data();
    void loadingBoxFollowsTheStoredTheme();
    void tipSizeFollowsItsText_data();
    void tipSizeFollowsItsText();
    void tipArrowPointsDown();
    void infoDialogForm();

private:
    std::unique_ptr<TestSupport::DeviceFolder> device;
    // Declared after the device folder and therefore destroyed before it.
    std::unique_ptr<TestSupport::Translation> translation;
};

void TestSmallDialogs::initTestCase()
{
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    translation = std::make_unique<TestSupport::Translation>(QStringLiteral("en"));
    QVERIFY(translation->IsLoaded());
    QVERIFY(TestSupport::UseProgramLook());
}

void TestSmallDialogs::progressTextsFollowTheKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("app");
    QTest::newRow("APP") << "APP" << true;
    QTest::newRow("File") << "File" << false;
    // Only the exact text "APP" selects the app texts; other spellings and the empty text get
    // those for files.
    QTest::newRow("lower case app") << "app" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSmallDialogs::progressTextsFollowTheKind()
{
    QFETCH(QString, type);
    QFETCH(bool, app);
    DragProcessDlg dialog(nullptr);
    // A title bar with only a close button.
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)));
    auto* bar = dialog.findChild<QProgressBar*>();
    // A QProgressBar whose minimum and maximum are both 0 shows a busy animation instead of a
    // percentage.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    dialog.SetProcessType(type);
    const char* title = app ? "app.drag.dialog.title" : "file.drag.dialog.title";
    const char* text = app ? "app.drag.dialog.text" : "file.drag.dialog.text";
    QCOMPARE(dialog.windowTitle(), QCoreApplication::translate("DragProcessDlg", title));
    QCOMPARE(dialog.findChild<QLabel*>()->text(),
             QCoreApplication::translate("DragProcessDlg", text));
    // Without a translation, translate returns the key itself and the comparisons above would pass
    // all the same. This line proves that a real text was found.
    QVERIFY(dialog.windowTitle() != QLatin1String(title));

    // Opened without blocking, closed and reused.
    dialog.open();
    QVERIFY(dialog.isVisible());
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void TestSmallDialogs::loadingBoxLayout()
{
    LoadingWidget loading(nullptr);
    QCOMPARE(loading.size(), QSize(200, 200));
    QVERIFY(loading.windowFlags() & Qt::FramelessWindowHint);
    // Qt::Tool shares its bits with other window types, so the type bits are cut out and compared
    // whole; a plain & would also be nonzero for an ordinary dialog.
    QCOMPARE(loading.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(loading.testAttribute(Qt::WA_TranslucentBackground));
    loading.open();
    // The sizes and positions read below are settled by the layout once the box is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&loading));
    auto* info = loading.findChild<QLabel*>(QStringLiteral("infoLabel"));
    QVERIFY(info);
    // The width is what the side margins leave: 200 - 2 * 34 = 132.
    QCOMPARE(info->size(), QSize(132, 22));
    QCOMPARE(info->text(), QCoreApplication::translate("LoadingWidget", "saving"));
    QLabel* animation = nullptr;
    for (QLabel* label : loading.findChildren<QLabel*>()) {
        // The animation is recognised by its movie, which the text label does not have.
        if (label->movie()) {
            animation = label;
        }
    }
    QVERIFY(animation);
    QCOMPARE(animation->movie()->state(), QMovie::Running);
    // The layout leaves the animation less room than its picture: what is drawn
    // of every frame must still lie inside the label.
    QMovie* movie = animation->movie();
    // Negative when the picture is taller than the label. For instance, a label 40 high with a
    // picture 60 high gives -10, so only picture rows 10 to 49 fall inside.
    const int offset = (animation->height() - movie->frameRect().height()) / 2;
    for (int frame = 0; frame < movie->frameCount(); ++frame) {
        QVERIFY(movie->jumpToFrame(frame));
        const QImage image = movie->currentImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Clear pixels may lie outside the label, since cutting them off changes nothing
                // visible.
                if (qAlpha(image.pixel(x, y)) > 0) {
                    QVERIFY2(y + offset >= 0 && y + offset < animation->height(),
                             qPrintable(QString::number(y)));
                    QVERIFY(x < animation->width());
                }
            }
        }
    }
    // Inside the margins 34, 62 and the inner ones 26, 0, 26, 16.
    QCOMPARE(animation->geometry().left(), 34 + 26);
    QCOMPARE(animation->geometry().top(), 62);
    // QRect::bottom is the last row inside the rectangle, hence the 1 taken off: 200 - 62 - 1 =
    // 137.
    QCOMPARE(info->geometry().bottom(), 200 - 62 - 1);
}

void TestSmallDialogs::loadingBoxFollowsTheStoredTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("alpha");
    // The cast cuts the fraction off: 242.25 becomes 242 here, and 216.75 becomes 216 for the dark
    // theme.
    QTest::newRow("light") << "light" << QColor(Qt::white) << int(0.95 * 255);
    QTest::newRow("dark") << "dark" << QColor(Qt::black) << int(0.85 * 255);
}

void TestSmallDialogs::loadingBoxFollowsTheStoredTheme()
{
    QFETCH(QString, theme);
    QFETCH(QColor, colour);
    QFETCH(int, alpha);
    LoadingWidget loading(nullptr);
    // The theme changes after the box is built and before it is painted, so a colour fixed in the
    // constructor would fail the dark row when it follows the light one.
    QVERIFY(device->Ui()->SetThemeName(theme));
    const QImage image = Render(loading);
    const QRgb inside = image.pixel(100, 8);
    // Leaves room for rounding while painting with a translucent colour.
    QVERIFY(qAbs(qAlpha(inside) - alpha) <= 2);
    // Making a QColor from a QRgb drops the alpha, so only the colour itself is compared here.
    QCOMPARE(QColor(inside).rgb(), colour.rgb());
    // Rounded: the very corner stays clear.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // The device folder is shared by all tests, so the theme goes back to light.
    QVERIFY(device->Ui()->SetThemeName(QStringLiteral("light")));
}

void TestSmallDialogs::tipSizeFollowsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << "Rotate left" << 1;
    QTest::newRow("two lines") << "Battery\ncharging" << 2;
}

void TestSmallDialogs::tipSizeFollowsItsText()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    TipsWidget tip(nullptr);
    QVERIFY(tip.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(tip.testAttribute(Qt::WA_TranslucentBackground));
    tip.SetText(text);
    QVERIFY(!tip.isVisible());
    auto* label = tip.findChild<QLabel*>();
    QCOMPARE(label->size(), label->sizeHint());
    // The first line needs the font height and each further one a line spacing, so two lines need
    // at least the height plus one spacing.
    QVERIFY(label->height() >=
            label->fontMetrics().height() + (lines - 1) * label->fontMetrics().lineSpacing());
    // The tip adds 16 to both sides of the label's size and 6 more below for the arrow: a label of
    // 60 by 14 gives 76 by 36.
    QCOMPARE(tip.GetTipSize(), QSize(label->width() + 16, label->height() + 16 + 6));
    QCOMPARE(tip.size(), QSize(label->width() + 16, label->height() + 22));
}

void TestSmallDialogs::tipArrowPointsDown()
{
    TipsWidget tip(nullptr);
    tip.SetText(QStringLiteral("Screenshot"));
    // The height without the arrow, and so the first row in which only the arrow is painted.
    const int bubble = tip.GetTipSize().height() - 6;
    const QImage image = Render(tip);
    const QColor bubbleColour("#292D33");
    QCOMPARE(QColor(image.pixel(tip.width() / 2, bubble / 2)).rgb(), bubbleColour.rgb());
    // The arrow: 8 wide at the bubble's edge, its tip at x 31, 6 below.
    QCOMPARE(QColor(image.pixel(31, bubble + 3)).rgb(), bubbleColour.rgb());
    QCOMPARE(qAlpha(image.pixel(31, bubble + 3)), 255);
    // Around x 31 the arrow reaches about 4 to each side at its widest, so 22 and 40, each 9 away,
    // must be clear. So must 26 near the tip, where the arrow has narrowed further.
    QCOMPARE(qAlpha(image.pixel(22, bubble + 3)), 0);
    QCOMPARE(qAlpha(image.pixel(40, bubble + 3)), 0);
    QCOMPARE(qAlpha(image.pixel(26, bubble + 5)), 0);
}

void TestSmallDialogs::infoDialogForm()
{
    UrlCatcher catcher;
    InfoDialog dialog(nullptr);
    QCOMPARE(dialog.objectName(), QStringLiteral("InfoDialog"));
    QCOMPARE(dialog.size(), QSize(438, 129));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Warning"));
    auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("label"));
    auto* help = dialog.findChild<QPushButton*>(QStringLiteral("helpButton"));
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("closeButton"));
    QVERIFY(text && help && close);
    QCOMPARE(text->geometry(), QRect(0, 0, 441, 91));
    QCOMPARE(help->geometry(), QRect(50, 90, 101, 31));
    QCOMPARE(close->geometry(), QRect(280, 90, 101, 31));
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->frameShape(), QFrame::NoFrame);
    QCOMPARE(help->text(), QCoreApplication::translate("InfoDialog", "Help"));

    // The tags must show as typed. Taken as HTML, the text would come back from toPlainText
    // without them. The umlaut checks that the bytes are read as UTF-8.
    dialog.SetText(u8"Gerät <b>nicht</b> gefunden");
    QCOMPARE(text->toPlainText(), QStringLiteral(u"Gerät <b>nicht</b> gefunden"));

    dialog.show();
    help->click();
    // Only file URLs reach the catcher, so the English "help.website" text has to be one. The
    // click delivers it directly, with no wait for events.
    QCOMPARE(catcher.opened,
             QList<QUrl>{QUrl(QCoreApplication::translate("InfoDialog", "help.website"),
                              QUrl::TolerantMode)});
    // Help leaves the dialog open; only the close button below ends it.
    QVERIFY(dialog.isVisible());
    close->click();
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
