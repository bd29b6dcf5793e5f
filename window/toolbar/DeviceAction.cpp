/*
 * Builds a QAction's icon, tooltip and enabled state from the stored name, tooltip text and
 * compatibility. SetText, SetToolTipText and SetCompatible lead to UpdateToolTip, which composes
 * the whole tip anew, while icons pass through UpdateIcon to ThemedIcon. The theme folder is read
 * at that moment, so a theme change shows only once the icon is updated again. The QPointer turns
 * null if the QAction is deleted elsewhere, hence the null checks.
 */
#include "window/toolbar/DeviceAction.h"

#include <QDebug>
#include <QFile>
#include <QPixmap>

#include "panels/controls/DesktopUrl.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace {
constexpr char kActiveChecked[] = "%1-active-checked";
constexpr char kDefaultChecked[] = "%1-default-checked";
constexpr char kIconPath[] = "%1/%2-%3";
constexpr char kToolTipWithShortcut[] = "%1 (%2)";

struct IconState {
    const char* word;
    QIcon::Mode mode;
};
constexpr IconState kIconStates[] = {
    {"default", QIcon::Normal},
    {"hover", QIcon::Active},
    {"disabled", QIcon::Disabled},
};

QString AssetsDir()
{
    return ThemeController::GetInstance()->GetAssetsDir();
}
}  // namespace

DeviceAction::DeviceAction(const QString& name, QObject* parent)
    : QObject(parent), name(name), action(new QAction(this))
{
    action->setObjectName(QLatin1String(kObjectNamePrefix) + name);
    connect(action, &QAction::triggered, this, &DeviceAction::triggered);
}

DeviceAction::~DeviceAction() = default;

QString DeviceAction::ObjectName() const
{
    return action ? action->objectName() : QString();
}

void DeviceAction::SetPriority(QAction::Priority priority)
{
    if (action) {
        action->setPriority(priority);
    }
}

QAction::Priority DeviceAction::Priority() const
{
    return action ? action->priority() : QAction::LowPriority;
}

void DeviceAction::SetTextAndShortcut(const QString& text, const QKeySequence& shortcut)
{
    if (!action) {
        return;
    }
    action->setText(text);
    action->setShortcut(shortcut);
    // The new shortcut reaches the tooltip only at the next UpdateToolTip, for example through
    // SetText.
    UpdateIcon(false, false);
}

void DeviceAction::SetText(const QString& text)
{
    if (!action) {
        return;
    }
    action->setText(text);
    UpdateToolTip();
}

void DeviceAction::SetToolTipText(const QString& text)
{
    if (!action) {
        return;
    }
    toolTipText = text;
    UpdateToolTip();
}

void DeviceAction::SetCompatible(bool value)
{
    if (!action || value == compatible) {
        return;
    }
    compatible = value;
    UpdateEnabled();
}

void DeviceAction::UpdateEnabled()
{
    if (!action) {
        return;
    }
    action->setEnabled(compatible);
    UpdateToolTip();
}

void DeviceAction::UpdateIcon(bool active, bool checked)
{
    if (!action) {
        return;
    }
    QString base = name;
    // Active counts only together with checked; active alone keeps the plain name. For "zoom",
    // checked but not active, the base is "zoom-default-checked" and its hover picture
    // "zoom-default-checked-hover".
    if (active && checked) {
        base = QString::fromLatin1(kActiveChecked).arg(name);
    } else if (checked) {
        base = QString::fromLatin1(kDefaultChecked).arg(name);
    }
    action->setIcon(ThemedIcon(base));
}

QIcon DeviceAction::ThemedIcon(const QString& base)
{
    const QString folder = AssetsDir();
    QIcon icon;
    for (const IconState& state : kIconStates) {
        const QString path =
            QString::fromLatin1(kIconPath).arg(folder, base, QLatin1String(state.word));
        // Only the Off state is filled, because the checked look comes from base. With no file
        // found the icon stays null, and UpdateIcon then clears the action's picture.
        if (QFile::exists(path)) {
            icon.addPixmap(QPixmap(path), state.mode, QIcon::Off);
        }
    }
    return icon;
}

void DeviceAction::UpdateToolTip()
{
    if (!action) {
        return;
    }
    QString tip = toolTipText.isEmpty() ? action->text() : toolTipText;
    if (!action->shortcut().isEmpty()) {
        // Both values go into one arg call, so a "%1" or "%2" inside the tip is not replaced
        // again. "Zoom" with Ctrl+Z becomes "Zoom (Ctrl+Z)".
        tip = QString::fromLatin1(kToolTipWithShortcut)
                  .arg(tip, action->shortcut().toString(QKeySequence::NativeText));
    }
    if (!compatible) {
        tip += QLatin1Char('\n') + tr(kIncompatibleKey);
    }
    action->setToolTip(tip);
}

void DeviceAction::ChangeIcon()
{
    UpdateIcon(false, false);
}

void DeviceAction::Trigger()
{
    if (action) {
        // A disabled QAction ignores this, so an incompatible action emits no triggered.
        action->trigger();
    }
}

void DeviceAction::OpenHelp(const DesktopUrl::Opener& open)
{
    // The address is taken as 8-bit Latin-1 text.
    const QUrl url = DesktopUrl::FromText(QString::fromLatin1(tr(kHelpWebsiteKey).toLatin1()));
    if (!open(url)) {
        qWarning() << "could not open the help address" << url.toString();
    }
}
