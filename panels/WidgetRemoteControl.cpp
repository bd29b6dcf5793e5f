/*
 * Builds the button pad and turns presses of its image buttons into key events for the module. The
 * constructor creates the buttons in the order of RemoteButtonNames, gives each its key as object
 * name and passes the list to InitButtons, which stores the picture names as properties, cuts the
 * click masks and connects the signals. SendButton later reads those properties to swap the
 * picture and the object name to publish the key. OnSkinChanged reloads the pictures from the
 * current theme and follows the header's switch.
 */
#include "panels/WidgetRemoteControl.h"

#include <QBitmap>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/RemoteControlModule.h"
#include "panels/RemoteControlBtn.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/WidgetUtils.h"

namespace {
struct ButtonPlace {
    const char* keyName;  // the object name, which is the key sent
    int x;
    int y;
};
// In the order of RemoteButtonNames.
constexpr ButtonPlace kPlaces[] = {
    {"ArrowUp", 111, 36},    {"ArrowDown", 111, 151}, {"ArrowLeft", 83, 64},
    {"ArrowRight", 200, 64}, {"Enter", 142, 94},
};
constexpr int kBackgroundX = 80;
constexpr int kBackgroundY = 32;
constexpr int kBackgroundSize = 200;
}  // namespace

const QStringList& WidgetRemoteControl::RemoteButtonNames()
{
    // Built on the first call and then shared by reference. The order binds this list to kPlaces
    // and to the indexed assignments in the constructor: entry 3, "right", stands at x 200 and
    // sends "ArrowRight". A change of order has to be made in all three.
    static const QStringList names = {QStringLiteral("up"), QStringLiteral("down"),
                                      QStringLiteral("left"), QStringLiteral("right"),
                                      QStringLiteral("ok")};
    return names;
}

WidgetRemoteControl::WidgetRemoteControl(RemoteControlModule* module, QWidget* parent)
    : PanelWidget(true, parent), remoteControlModule(module)
{
    SetActivationText(tr("remote.widget.activation.title"));
    SetFeatureActive(true);
    setObjectName(QStringLiteral("RemoteControlWidget"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));

    backgroundLabel = new QLabel(content);
    backgroundLabel->setObjectName(QStringLiteral("backgroundLabel"));
    backgroundLabel->setPixmap(LoadBackground());
    backgroundLabel->setGeometry(kBackgroundX, kBackgroundY, kBackgroundSize, kBackgroundSize);

    QList<RemoteControlBtn*> buttons;
    const QStringList& names = RemoteButtonNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString image = AssetsDir() + QLatin1Char('/') +
                              QString::fromLatin1(kDefaultImagePattern).arg(names.at(i));
        buttons << new RemoteControlBtn(image, content);
    }
    upButton = buttons.at(0);
    downButton = buttons.at(1);
    leftButton = buttons.at(2);
    rightButton = buttons.at(3);
    okButton = buttons.at(4);
    for (int i = 0; i < buttons.size(); ++i) {
        // The loop runs over the buttons, one for each name, so kPlaces needs at least as many
        // entries as RemoteButtonNames.
        buttons.at(i)->setObjectName(QLatin1String(kPlaces[i].keyName));
        buttons.at(i)->move(kPlaces[i].x, kPlaces[i].y);
    }
    remoteButtons = buttons;
    InitButtons(remoteButtons);

    headerWidget->setFixedWidth(kContentWidth);
    content->setFixedWidth(kContentWidth);
    content->setFixedHeight(kContentHeight);

    auto* layout = new QVBoxLayout;
    layout->addWidget(headerWidget, 0, Qt::AlignHCenter);
    layout->addWidget(content, 1, Qt::AlignHCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // setChecked does not emit clicked, so OnSkinChanged does not run during construction; the
    // pictures loaded above are already those of the active state.
    activateButton->setChecked(true);
    SetContentLayout(layout);
    connect(activateButton, &QPushButton::clicked, this, &WidgetRemoteControl::OnSkinChanged);
}

QString WidgetRemoteControl::AssetsDir() const
{
    return ThemeController::GetInstance()->GetAssetsDir();
}

QPixmap WidgetRemoteControl::LoadBackground() const
{
    return QPixmap::fromImage(QImage(QString::fromLatin1(kBackgroundImage).arg(AssetsDir())));
}

void WidgetRemoteControl::InitButtons(const QList<RemoteControlBtn*>& buttons)
{
    const QStringList& names = RemoteButtonNames();
    for (int i = 0; i < buttons.size() && i < names.size(); ++i) {
        RemoteControlBtn* button = buttons.at(i);
        button->setProperty("category", QStringLiteral("remotecontrol"));
        // SendButton chooses between these two properties by the press state. They hold bare file
        // names, so the theme folder is looked up anew at each press.
        button->setProperty("themeIconNamePressed",
                            QString::fromLatin1(kPressedImagePattern).arg(names.at(i)));
        button->setProperty("themeIconName",
                            QString::fromLatin1(kDefaultImagePattern).arg(names.at(i)));

        // Only the opaque pixels take clicks: the rectangles overlap at the
        // corners. Made once, from the theme of the moment.
        const QPixmap image(AssetsDir() + QLatin1Char('/') +
                            QString::fromLatin1(kDefaultImagePattern).arg(names.at(i)));
        // An image that cannot be loaded has size 0 by 0, and no mask is taken from it.
        button->resize(image.size());
        if (!image.isNull()) {
            button->setMask(image.mask());
        }

        connect(button, &QAbstractButton::pressed, this,
                [this, button] { SendButton(button, true); });
        connect(button, &QAbstractButton::released, this,
                [this, button] { SendButton(button, false); });
    }
}

void WidgetRemoteControl::SendButton(RemoteControlBtn* button, bool pressed)
{
    const QString name =
        button->property(pressed ? "themeIconNamePressed" : "themeIconName").toString();
    // A null name means that the property was never set; such a button neither changes its picture
    // nor sends a key.
    if (name.isNull()) {
        return;
    }
    if (!activateButton->isChecked()) {
        return;
    }
    button->SetPixmap(AssetsDir() + QLatin1Char('/') + name);
    // Without a module the picture still follows the press, but no key goes out.
    if (remoteControlModule) {
        remoteControlModule->PublishButtonEvent(button->objectName().toStdString(), pressed);
    }
}

void WidgetRemoteControl::OnSkinChanged()
{
    const bool active = activateButton->isChecked();
    // Loaded afresh on each call, so the fading below starts from the full picture and does not
    // add up over repeated switching.
    QPixmap background = LoadBackground();
    if (!active) {
        SetPixmapOpacity(background, kInactiveBackgroundAlpha);
    }
    backgroundLabel->setPixmap(background);

    const QStringList& names = RemoteButtonNames();
    for (int i = 0; i < remoteButtons.size() && i < names.size(); ++i) {
        remoteButtons.at(i)->setEnabled(active);
        // Only the picture is renewed here; size and mask stay as InitButtons made them.
        remoteButtons.at(i)->SetPixmap(AssetsDir() + QLatin1Char('/') +
                                       QString::fromLatin1(kDefaultImagePattern).arg(names.at(i)));
    }
    Panel::SetFeatureActive(active);
}

void WidgetRemoteControl::setVisible(bool visible)
{
    Panel::setVisible(visible);
}

void WidgetRemoteControl::RetranslateUi()
{
    SetActivationText(tr("remote.widget.activation.title"));
}
