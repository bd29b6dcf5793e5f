// One named command of the side toolbar: owns its QAction (object name
// "action-" + name) and keeps the tooltip text, the compatibility with the
// running device and the themed icon beside it. Created and deleted by the
// toolbar controller. GUI thread.
#pragma once

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include "panels/controls/DesktopUrl.h"

class DeviceAction : public QObject {
    Q_OBJECT

public:
    static constexpr char kObjectNamePrefix[] = "action-";
    static constexpr char kHelpWebsiteKey[] = "help.document.website";
    static constexpr char kIncompatibleKey[] = "tooltip.incompatible-device";

    DeviceAction(const QString& name, QObject* parent);
    ~DeviceAction() override;

    QAction* GetAction() const { return action; }
    QString GetName() const { return name; }
    // "action-" + name; empty without the QAction.
    QString ObjectName() const;
    bool IsCompatible() const { return compatible; }

    void SetPriority(QAction::Priority priority);
    QAction::Priority Priority() const;
    // Text, shortcut and the plain icon; the tooltip stays as it was.
    void SetTextAndShortcut(const QString& text, const QKeySequence& shortcut);
    void SetText(const QString& text);
    // Replaces the action's text as the tooltip's first line when not empty.
    void SetToolTipText(const QString& text);
    // Only a changed value touches the enabled state and the tooltip.
    void SetCompatible(bool value);
    void UpdateEnabled();
    void UpdateIcon(bool active, bool checked);
    void UpdateToolTip();
    // Opens the documentation address of the current language through open.
    void OpenHelp(const DesktopUrl::Opener& open);

    // The current theme's "<base>-default", "-hover" and "-disabled" pictures
    // as the icon's normal, active and disabled modes; missing files are skipped.
    static QIcon ThemedIcon(const QString& base);

signals:
    // The owned QAction's triggered, passed on; GUI thread.
    void triggered(bool checked = false);

public slots:
    virtual void ChangeIcon();
    void Trigger();

private:
    QString name;
    QPointer<QAction> action;  // child of this
    QString toolTipText;
    bool compatible = true;
};
