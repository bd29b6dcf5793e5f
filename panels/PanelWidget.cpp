/*
 * Builds the optional header with its title and switch, and enables or disables a panel's content
 * as the feature flag changes. The header starts without a parent: a derived panel puts
 * headerWidget into its content layout, otherwise the destructor deletes it. Showing the panel and
 * changing the flag both end in UpdateContentEnabled, which reads the flag kept by Panel. The
 * screen's size is read once, at construction, and later decides the size constraint.
 */
#include "panels/PanelWidget.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ConfigManager.h"
#include "uikit/WidgetUtils.h"

namespace {
constexpr int kSwitchWidth = 32;
constexpr int kSwitchHeight = 16;
constexpr qreal kLabelLetterSpacing = 0.21;
constexpr int kRowStretch = 32;
constexpr int kHeaderSpacing = 16;
// The one screen on which the panels were laid out at a fixed size.
constexpr int kFixedScreenWidth = 1920;
constexpr int kFixedScreenHeight = 1080;
constexpr qreal kFixedScreenWidthMm = 527.0;
constexpr qreal kFixedScreenHeightMm = 296.0;
}  // namespace

PanelWidget::PanelWidget(bool withActivation, QWidget* parent)
    : Panel(parent), hasActivation(withActivation)
{
    // Without a primary screen both sizes keep their defaults, so AdjustSizeConstraint takes the
    // min and max branch.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        screenPhysicalSize = screen->physicalSize();
        screenGeometry = screen->geometry();
    }

    // Made even when there is no header row, so derived panels can use the pointer without a test.
    activateButton = new QPushButton;
    activateButton->setObjectName(QStringLiteral("activateWidgetButton"));
    activateButton->setProperty("category", QStringLiteral("switch"));
    activateButton->setCheckable(true);
    activateButton->setChecked(false);
    activateButton->setFocusPolicy(Qt::NoFocus);
    activateButton->setFixedSize(kSwitchWidth, kSwitchHeight);

    headerWidget = new QWidget;
    auto* headerLayout = new QVBoxLayout;
    if (hasActivation) {
        activationLabel = new QLabel;
        activationLabel->setObjectName(QStringLiteral("ActivationLabel"));
        activationLabel->setWordWrap(true);
        QFont font = activationLabel->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, kLabelLetterSpacing);
        activationLabel->setFont(font);

        auto* row = new QHBoxLayout;
        row->setContentsMargins(24, 16, 24, 0);
        row->addWidget(activationLabel, kRowStretch);
        row->addWidget(activateButton, kRowStretch);
        headerLayout->addLayout(row, 0);

        separatorLine = new QFrame;
        InitHLine(separatorLine);
        headerLayout->addWidget(separatorLine, 0);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        headerLayout->setSpacing(kHeaderSpacing);
    }
    // Only now do the label, the switch and the line get headerWidget as their parent; the
    // destructor's test of the switch relies on it.
    headerWidget->setLayout(headerLayout);
    headerWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

PanelWidget::~PanelWidget()
{
    // A panel that leaves the header out of its layout (settings, about, bug
    // report) still owns it; the switch is only adopted by a header row.
    if (!activateButton->parent()) {
        delete activateButton;
    }
    // Must come after the test of the switch: deleting the header also deletes a switch it
    // adopted, and activateButton would then dangle.
    if (!headerWidget->parent()) {
        delete headerWidget;
    }
}

void PanelWidget::SetActivationText(const QString& text)
{
    if (activationLabel) {
        activationLabel->setText(text);
    }
}

void PanelWidget::setVisible(bool visible)
{
    if (visible) {
        UpdateContentEnabled();
    }
    Panel::setVisible(visible);
}

// Closing goes through the virtual setVisible, so a derived panel's override runs here too.
void PanelWidget::closeEvent(QCloseEvent* event)
{
    setVisible(false);
    event->accept();
}

void PanelWidget::SetFeatureActive(bool active)
{
    // The base stores the flag first, because UpdateContentEnabled reads it back through isActive.
    Panel::SetFeatureActive(active);
    UpdateContentEnabled();
}

void PanelWidget::UpdateContentEnabled()
{
    if (!hasActivation) {
        return;
    }
    const bool active = isActive();
    // The search is recursive and sees the children of this moment. With the feature on it enables
    // each of them, so a panel that wants one widget disabled must do that after this call.
    for (QWidget* widget : findChildren<QWidget*>(QString())) {
        widget->setEnabled(IsHeaderWidget(widget) || active);
    }
}

bool PanelWidget::IsHeaderWidget(QWidget* widget)
{
    // headerWidget has to be exempt along with the switch: Qt disables the children of a disabled
    // widget, and the user could no longer turn the feature back on.
    return widget == activateButton || widget == activationLabel || widget == headerWidget ||
           Panel::IsFrameWidget(widget);
}

void PanelWidget::AdjustSizeConstraint()
{
    if (!layout()) {
        return;
    }
    // Exact comparisons: a screen that reports 527.5 mm is another screen.
    const bool fixed = screenGeometry.width() == kFixedScreenWidth &&
                       screenGeometry.height() == kFixedScreenHeight &&
                       screenPhysicalSize.width() == kFixedScreenWidthMm &&
                       screenPhysicalSize.height() == kFixedScreenHeightMm;
    layout()->setSizeConstraint(fixed ? QLayout::SetFixedSize : QLayout::SetMinAndMaxSize);
}

void PanelWidget::HideSeparator()
{
    if (separatorLine) {
        separatorLine->hide();
    }
}

// The callers test the result for null before they use it.
UiConfig* PanelUiConfig()
{
    return ConfigManager::GetInstance()->GetUiConfig();
}
