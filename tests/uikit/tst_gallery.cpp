// Writes a picture of every dialog of the UI kit, in both themes and both
// languages, to <build>/gallery/, with sheets of the icons, pictures and skins,
// so that the look can be reviewed without starting the program.
#include <QTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "tests/support/DeviceFolder.h"
#include "tests/support/OnModal.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "uikit/DragProcessDlg.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"
#include "uikit/InfoDialog.h"
#include "uikit/InfoHandler.h"
#include "uikit/LoadingWidget.h"
#include "uikit/MessageStation.h"
#include "uikit/MsgBox.h"
#include "uikit/Panel.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/TipsWidget.h"
#include "uikit/WarnHandler.h"
#include "uikit/WidgetUtils.h"

namespace {

// Renders the dialogs to PNG files. The setup slot prepares one device folder, the output folder
// and the program's look; then everyDialog runs for each pair of theme and language, sets both
// before it raises the first box, and passes each widget to a Gallery that grabs it, lays it on a
// backdrop and writes it under a prefix for the pair. The sheets are painted directly from the
// resource pictures. The device configuration and the theme controller outlast a row, so every row
// sets them again.
const QString kGallery = QStringLiteral(EMU_BINARY_DIR "/gallery");

// A backdrop like a desktop, so translucent dialogs and shadows show.
QImage OnBackdrop(const QImage& picture, const QColor& backdrop)
{
    QImage image(picture.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is blended onto
    // it.
    image.fill(backdrop);
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
    return image;
}

// Writes the pictures of one theme and language and remembers their paths. The prefix keeps the
// rows from overwriting each other: theme light, language en and name error give
// light-en-error.png.
class Gallery {
public:
    Gallery(const QString& theme, const QString& language) : prefix_(theme + '-' + language + '-')
    {}

    bool Save(const QString& name, QWidget* widget, const QColor& backdrop = QColor("#8C9BAB"))
    {
        // Styles the widget and then delivers the pending layout and resize events; without these
        // two steps the grab could show a size or look that is not final yet.
        widget->ensurePolished();
        QApplication::processEvents();
        const QImage picture = widget->grab().toImage();
        return SaveImage(name, OnBackdrop(picture, backdrop));
    }

    bool SaveImage(const QString& name, const QImage& image)
    {
        const QString path = kGallery + '/' + prefix_ + name + QStringLiteral(".png");
        // save() returns false if the folder is missing or cannot be written, so the folder must
        // exist before the first call.
        const bool ok = !image.isNull() && image.save(path);
        if (ok) {
            written << path;
        }
        return ok;
    }

    // Holds only the paths that were saved, in order; the test goes through them at its end to
    // check the files.
    QStringList written;

private:
    QString prefix_;
};

// A panel showing the styled standard controls with the theme's pictures.
class ControlsPanel : public Panel {
public:
    ControlsPanel() : Panel(nullptr)
    {
        SetTitle(QStringLiteral("Controls"));
        auto* layout = new QVBoxLayout;
        layout->setContentsMargins(24, 20, 24, 24);
        layout->setSpacing(14);

        auto* tabs = new QTabWidget;
        tabs->addTab(new QWidget, QStringLiteral("Location"));
        tabs->addTab(new QWidget, QStringLiteral("Route"));
        tabs->setFixedHeight(48);
        layout->addWidget(tabs);

        auto* switches = new QHBoxLayout;
        // Gives four switches in the order off, off disabled, on, on disabled, so each combination
        // is seen once.
        for (bool checked : {false, true}) {
            for (bool enabled : {true, false}) {
                auto* button = new QPushButton;
                button->setCheckable(true);
                button->setChecked(checked);
                button->setEnabled(enabled);
                // Style sheet selectors on a property are evaluated when the widget is polished,
                // so the property is set while the button is being built; changing it after that
                // would need a new polish.
                button->setProperty("category", QStringLiteral("switch"));
                switches->addWidget(button);
            }
        }
        switches->addStretch(1);
        layout->addLayout(switches);

        auto* boxes = new QHBoxLayout;
        auto* check = new QCheckBox(QStringLiteral("Checked"));
        check->setChecked(true);
        auto* unchecked = new QCheckBox(QStringLiteral("Unchecked"));
        auto* disabled = new QCheckBox(QStringLiteral("Disabled"));
        disabled->setChecked(true);
        disabled->setEnabled(false);
        auto* radio = new QRadioButton(QStringLiteral("Raise"));
        radio->setChecked(true);
        boxes->addWidget(check);
        boxes->addWidget(unchecked);
        boxes->addWidget(disabled);
        boxes->addWidget(radio);
        boxes->addWidget(new QRadioButton(QStringLiteral("Drop")));
        layout->addLayout(boxes);

        auto* line = new QFrame;
        InitHLine(line);
        layout->addWidget(line);

        auto* form = new QFormLayout;
        form->setHorizontalSpacing(16);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(64);
        form->addRow(new QLabel(QStringLiteral("Charge level")), slider);
        auto* edit = new QLineEdit(QStringLiteral("/home/user/Pictures"));
        form->addRow(new QLabel(QStringLiteral("Screenshots")), edit);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("LTE"), QStringLiteral("5G")});
        form->addRow(new QLabel(QStringLiteral("Network")), combo);
        auto* spins = new QHBoxLayout;
        auto* spin = new QSpinBox;
        spin->setRange(0, 360);
        spin->setValue(45);
        auto* decimal = new QDoubleSpinBox;
        // No range is set because the default of 0 to 99.99 with two decimals holds this value
        // unchanged.
        decimal->setValue(40.25);
        spins->addWidget(spin);
        spins->addWidget(decimal);
        form->addRow(new QLabel(QStringLiteral("Bearing")), spins);
        auto* progress = new QProgressBar;
        progress->setValue(60);
        form->addRow(new QLabel(QStringLiteral("Progress")), progress);
        layout->addLayout(form);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new QPushButton(QStringLiteral("Apply")));
        auto* off = new QPushButton(QStringLiteral("Disabled"));
        off->setEnabled(false);
        buttons->addWidget(off);
        buttons->addStretch(1);
        layout->addLayout(buttons);

        auto* content = new QWidget;
        content->setLayout(layout);
        // The fixed width sits on an inner widget, and the outer layout adds no margins around it.
        // The wrapping is needed because SetContentLayout takes a layout, not a widget.
        content->setFixedWidth(560);
        auto* outer = new QVBoxLayout;
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(content);
        SetContentLayout(outer);
    }
};

// Returns a null pixmap when there is no such picture. ToolbarSheet tests for that, and for the
// other sheet drawing a null pixmap does nothing.
QPixmap Picture(const QString& folder, const QString& name)
{
    return QPixmap(folder + '/' + name);
}

// The tool-bar icons as the tool bar shows them: each state on its own background.
QImage ToolbarSheet(const Theme* theme)
{
    const QStringList actions = {
        "power",   "sound-up",   "sound-down",    "rotate-left", "rotate-right", "screenshot",
        "zoom",    "back",       "home",          "overview",    "help",         "battery",
        "gps",     "network",    "virtualsensor", "pushbutton",  "record",       "remotecontrol",
        "gesture", "bug-report", "settings",      "about"};
    struct State {
        const char* suffix;
        QColor background;
    };
    // The background goes with the state: hover has one of its own, the two checked states share
    // another, and the rest lie on the plain one.
    const QList<State> states = {
        {"default", theme->background0Color},
        {"hover", theme->background4Color},
        {"disabled", theme->background0Color},
        {"default-checked-default", theme->background1Color},
        {"active-default", theme->background0Color},
        {"active-checked-default", theme->background1Color},
    };
    const int cell = 48;
    // The 150 pixels on the left are for the action names. Six states and 22 actions make the
    // sheet 6 * 48 + 150 = 438 wide and 22 * 48 = 1056 high.
    QImage image(states.size() * cell + 150, actions.size() * cell, QImage::Format_ARGB32);
    image.fill(theme->background0Color);
    QPainter painter(&image);
    painter.setPen(theme->onBackgroundColor);
    for (int row = 0; row < actions.size(); ++row) {
        painter.drawText(QRect(8, row * cell, 140, cell), Qt::AlignVCenter, actions[row]);
        for (int column = 0; column < states.size(); ++column) {
            const QRect rect(150 + column * cell, row * cell, cell, cell);
            painter.fillRect(rect, states[column].background);
            const QPixmap icon =
                Picture(theme->assetsDir, actions[row] + '-' + states[column].suffix);
            // Not every action has every state; a missing picture leaves the cell with its bare
            // background.
            if (!icon.isNull()) {
                // The centre of a 48-pixel cell lies at offset 23, so a 24-pixel icon starts 23 -
                // 12 = 11 pixels in.
                painter.drawPixmap(rect.center() - QPoint(icon.width() / 2, icon.height() / 2),
                                   icon);
            }
        }
    }
    return image;
}

// The panels' pictures, assembled as the panels place them.
QImage PictureSheet(const Theme* theme)
{
    QImage image(980, 330, QImage::Format_ARGB32);
    // A theme whose onAccentColor is pure white gets a white sheet and another theme a dark grey
    // one, so the pictures are seen on a ground that suits them.
    image.fill(theme->onAccentColor == QColor("#FFFFFF") ? QColor("#FFFFFF") : QColor("#333840"));
    QPainter painter(&image);
    const QString folder = theme->assetsDir;
    // The remote pad: background at (80, 32), the keys at their places, ok pressed.
    const QPoint pad(0, 20);
    // Everything on the pad is shifted by the pad offset, which puts the background at (80, 52) on
    // the sheet.
    painter.drawPixmap(pad + QPoint(80, 32), Picture(folder, "btn-remote-background"));
    // Painted in this order, so ok comes last and lies on top where the key rectangles overlap.
    const QList<QPair<QString, QPoint>> keys = {{"up", {111, 36}},
                                                {"down", {111, 151}},
                                                {"left", {83, 64}},
                                                {"right", {200, 64}},
                                                {"ok", {142, 94}}};
    for (const auto& key : keys) {
        // One key is drawn in its checked picture and the other four in their default ones, so
        // both states can be compared on the same pad.
        const QString state = key.first == QLatin1String("right") ? "checked" : "default";
        painter.drawPixmap(pad + key.second,
                           Picture(folder, "btn-remote-" + key.first + '-' + state));
    }
    painter.drawPixmap(300, 40,
                       Picture(folder, "boussole_background")
                           .scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The arrow goes to the same point and size as the background before it, so it has to be
    // painted second. Scaling from 56 to 112 pixels doubles both.
    painter.drawPixmap(300, 40,
                       Picture(folder, "boussole_arrow")
                           .scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    painter.drawPixmap(300, 170,
                       Picture(folder, "boussole_background_disabled")
                           .scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    painter.drawPixmap(300, 170,
                       Picture(folder, "boussole_arrow_disabled")
                           .scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    painter.drawPixmap(440, 20, Picture(folder, "powerbutton-background"));
    painter.drawPixmap(440, 20, Picture(folder, "powerbutton-arrow"));
    painter.drawPixmap(440, 170, Picture(folder, "powerbutton-background"));
    painter.drawPixmap(440, 170, Picture(folder, "powerbutton-arrow-pressed"));
    painter.drawPixmap(600, 20, Picture(folder, "Raise-wrist"));
    painter.drawPixmap(600, 170, Picture(folder, "Wrist-drop"));
    painter.drawPixmap(830, 20, Picture(folder, "ov_logo"));
    int x = 820;
    for (const char* name :
         {"charging_on", "charging_off", "play_default", "pause_default", "file_browse"}) {
        painter.drawPixmap(x, 180, Picture(folder, name));
        // Moves on by the width of the 32-pixel charging pictures plus a gap of 2; the narrower
        // ones simply leave more space.
        x += 34;
    }
    return image;
}

QImage SkinSheet()
{
    const QStringList skins = {"phone/phone", "tv/tv", "watch/watch", "car/car"};
    QImage image(1560, 400, QImage::Format_ARGB32);
    image.fill(QColor("#8C9BAB"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int x = 20;
    for (const QString& skin : skins) {
        const QImage frame(":/resources/skins/" + skin + ".png");
        const QImage scaled = frame.scaled(520, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(x, 20, scaled);
        // The pictures keep their proportions and so differ in width. The phone, 1165 by 2421, is
        // limited by the height and becomes 173 by 360, so the next one starts at 20 + 173 + 30 =
        // 223.
        x += scaled.width() + 30;
    }
    return image;
}

}  // namespace

class TestGallery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyDialog_data();
    void everyDialog();
    void skins();

private:
    // Created in initTestCase and kept until the test object goes, so all rows share one folder
    // and one configuration.
    std::unique_ptr<TestSupport::DeviceFolder> device;
};

void TestGallery::initTestCase()
{
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    // Also succeeds when the folder is already there, so a later run writes over the earlier
    // pictures. A failed check in this slot makes Qt Test skip the test functions.
    QVERIFY(QDir().mkpath(kGallery));
    QVERIFY(TestSupport::UseProgramLook());
}

void TestGallery::everyDialog_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("language");
    for (int theme : {0, 1}) {
        for (const char* language : {"en", "cn"}) {
            QTest::newRow(qPrintable(ThemeController::ThemeNameAt(theme) + ' ' + language))
                << theme << QString::fromLatin1(language);
        }
    }
}

void TestGallery::everyDialog()
{
    QFETCH(int, theme);
    QFETCH(QString, language);
    QVERIFY(device->Ui()->SetLanguageName(language));
    // Declared ahead of all the boxes so that it outlives them; they are destroyed before it at
    // the end of the row.
    TestSupport::Translation translation(language);
    QVERIFY(translation.IsLoaded());
    ThemeController* controller = ThemeController::GetInstance();
    controller->SetTheme(theme);
    Gallery gallery(ThemeController::ThemeNameAt(theme), language);

    // The message chain's boxes, as the user gets them.
    const auto modal = [&gallery](const QString& name, const std::function<void()>& raise) {
        // raise() blocks in the box's own event loop, so the action must be armed before it is
        // called. The action then saves the picture and clicks the button, which lets raise()
        // return. If no box opens, saved stays false and the caller's QVERIFY fails.
        bool saved = false;
        TestSupport::OnModal([&](QWidget* box) {
            saved = gallery.Save(name, box);
            // Found by object name, so each box raised through this helper must contain a push
            // button called MessageBoxButton.
            box->findChild<QPushButton*>(QStringLiteral("MessageBoxButton"))->click();
        });
        raise();
        return saved;
    };
    QVERIFY(modal("error", [] {
        // The cause key of this code ends in %1, so a path is passed for it; the warning after it
        // has no placeholder and gets an empty string.
        ErrorHandler::GetInstance()->Handle(SDK_PATH_CHANGED, QStringLiteral("D:/OrvaneOS/Sdk"));
    }));
    QVERIFY(modal("warning",
                  [] { WarnHandler::GetInstance()->Handle(NO_ENOUGH_DISK_SPACE, QString()); }));
    QVERIFY(modal("connector-failure", [] {
        // This code's cause is nothing but %1, so the text passed here makes up the whole cause
        // shown.
        MessageStation::GetInstance()->DisplayMessage(
            ERROR, KUP_EXECUTE_FAIL,
            QStringLiteral("Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE ]"));
    }));
    // In the table this code has an info key but no cause or solution, which gives the error box
    // its other layout.
    QVERIFY(modal("info-only-error",
                  [] { ErrorHandler::GetInstance()->Handle(EMULATOR_INIT_ERR, QString()); }));

    // Handle returns while its box is still open, so no modal helper is needed; the loop below
    // looks for the box among the top-level windows.
    QCOMPARE(InfoHandler::GetInstance()->Handle(SELECT_FILES_ERR, QString()), 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // topLevelWidgets() also lists hidden windows and other kinds, so both the type and the
        // visibility are tested.
        if (qobject_cast<MsgBox*>(widget) && widget->isVisible()) {
            QVERIFY(gallery.Save("info", widget));
            // Closed here so that the next row does not find this box again beside its own.
            widget->close();
        }
    }

    {
        // Each remaining dialog lives in a block of its own and is gone before the next is made.
        // show() is used instead of exec(), so the test carries on without a nested event loop.
        MsgBox box(nullptr);
        box.SetTitle(QStringLiteral("Bug report"));
        box.AddStandardButton(QMessageBox::Help);
        box.AddStandardButton(QMessageBox::Ok);
        // Looks up the key in the InfoHandler context, and then arg() puts the path in place of %1
        // in the text that was found.
        box.SetText(QCoreApplication::translate("InfoHandler", "bug_report_save_info.%1")
                        .arg(QStringLiteral("C:/Users/dev/bugreport-2024-05-01T101500.zip")));
        box.show();
        QVERIFY(gallery.Save("two-buttons", &box));
    }
    {
        ControlsPanel panel;
        panel.show();
        QVERIFY(gallery.Save("controls", &panel));
    }
    {
        DragProcessDlg dialog(nullptr);
        dialog.SetProcessType(QStringLiteral("APP"));
        dialog.show();
        QVERIFY(gallery.Save("progress-app", &dialog));
        // The same dialog is relabelled while open and grabbed again; Save processes the pending
        // events first, so the new text is laid out by then.
        dialog.SetProcessType(QStringLiteral("File"));
        QVERIFY(gallery.Save("progress-file", &dialog));
    }
    {
        LoadingWidget loading(nullptr);
        // The configuration takes the theme by name, while the controller was given the same theme
        // by index at the start of the row.
        device->Ui()->SetThemeName(ThemeController::ThemeNameAt(theme));
        loading.show();
        // qWait keeps the event loop running, which the animation's timer needs; a plain sleep
        // would leave it on its first frame.
        QTest::qWait(120);  // a few frames into the animation
        QVERIFY(gallery.Save("loading", &loading));
    }
    {
        TipsWidget tip(nullptr);
        // The text is written out for each language because it is set directly and does not pass
        // through the translator.
        tip.SetText(language == QLatin1String("cn") ? QStringLiteral(u"向左旋转 (Ctrl+L)")
                                                    : QStringLiteral("Rotate left (Ctrl+L)"));
        tip.show();
        QVERIFY(gallery.Save("tip", &tip));
    }
    {
        InfoDialog dialog(nullptr);
        // The dialog takes UTF-8 bytes in a std::string. A u8 literal converts to that up to
        // C++17; from C++20 on its characters have a type of their own and this would not compile
        // by default.
        dialog.SetText(language == QLatin1String("cn")
                           ? std::string(u8"设备已连接，可以开始调试。")
                           : std::string("The device is connected and ready to debug."));
        dialog.show();
        QVERIFY(gallery.Save("info-dialog", &dialog));
    }
    // The sheets contain no translated text, so one language per theme is enough.
    if (language == QLatin1String("en")) {
        QVERIFY(gallery.SaveImage("toolbar", ToolbarSheet(controller->GetCurrentTheme())));
        QVERIFY(gallery.SaveImage("pictures", PictureSheet(controller->GetCurrentTheme())));
    }
    for (const QString& path : gallery.written) {
        // Nothing compares the look itself. This proves that each file exists and has more than
        // 1000 bytes, and the message names the one that falls short.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }
}

void TestGallery::skins()
{
    // The skins depend on neither theme nor language, so the sheet is written once, without a
    // Gallery prefix, into the folder that initTestCase made.
    QVERIFY(SkinSheet().save(kGallery + QStringLiteral("/skins.png")));
}

// Widgets need a QApplication, which this macro creates before the test object and its slots.
QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
