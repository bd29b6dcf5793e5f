// The frameless dialog every floating window derives from: a translucent,
// shadowed body (opaque and without the shadow's margin where the desktop does
// not blend windows) with a 40-pixel title bar (logo, title, close button)
// above a content frame that the subclass fills. The title bar drags the dialog and
// the title is cut to the content's width. A panel opens beside the device
// window (its parent's window) until the user drags it, at its content's size,
// with texts that fit, also those set or shown while it is open. It also
// carries the feature-active flag that a panel and its toolbar action share.
// GUI thread.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include "platform/WindowTranslucency.h"

class QFont;
class QFrame;
class QLabel;
class QLayout;
class QToolButton;

class Panel : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY FeatureActiveChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY VisibleChanged)

public:
    // windowsBlend: the desktop blends translucent windows, asked of the
    // display when the panel is built unless the builder knows.
    explicit Panel(QWidget* parent = nullptr,
                   bool windowsBlend = Platform::TranslucentWindowsBlend());
    ~Panel() override;

    // Does nothing here; panels override it to show their current state.
    Q_INVOKABLE virtual void Reset();
    // The full title, shown in "LabelTitle"; the native window title is kept.
    virtual void SetTitle(QString text);
    // Emits FeatureActiveChanged only when the flag changes.
    virtual void SetFeatureActive(bool active);
    // True for the eight widgets of the frame, false for the subclass's own.
    virtual bool IsFrameWidget(const QObject* object);

    bool isActive() const { return active; }

    // Installs the layout on the content frame; a null layout changes nothing.
    void SetContentLayout(QLayout* layout);
    void SetTitleFont(const QFont& font);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Opening, also sized to the content, placed beside the device window
    // unless the user has moved it, and with its texts fitted.
    void setVisible(bool visible) override;

signals:
    // SetFeatureActive changed the state; GUI thread.
    void FeatureActiveChanged(bool isFeatureActive);
    // On every setVisible call, whether or not the visibility changes; GUI thread.
    void VisibleChanged(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Keeps the dialog at its content's size when the content changes, and its
    // texts fitted as they change.
    bool event(QEvent* event) override;
    // A language or theme switch refits the texts of a shown panel.
    void changeEvent(QEvent* event) override;

private slots:
    void OnMinimize();
    void OnMaximize();
    void OnClose();

private:
    QToolButton* NewTitleButton(const QString& name);
    void ElideTitle();
    void PlaceBesideDevice();
    void FitTextsLater();

    bool active = false;
    QFrame* frameBackground = nullptr;
    QFrame* frameTitle = nullptr;
    QLabel* FrameIcon = nullptr;
    QLabel* LabelTitle = nullptr;
    QToolButton* buttonMinimize = nullptr;
    QToolButton* buttonMaximize = nullptr;
    QToolButton* buttonClose = nullptr;
    QString title;
    QFrame* frameMainContent = nullptr;
    QPoint dragOffset;
    bool movedByUser = false;
    bool fitPending = false;
};
