#include "uikit/Panel.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/DevicePaths.h"
#include "uikit/PanelPlacement.h"
#include "uikit/TextFit.h"
#include "uikit/WidgetUtils.h"

namespace {
constexpr int kShadowMargin = 32;
constexpr int kShadowBlur = 32;
constexpr int kTitleHeight = 40;
constexpr int kLogoSize = 22;
constexpr int kTitleButtonSize = 29;
constexpr int kTitleIconSize = 13;
constexpr int kTitleLeftSpace = 15;
constexpr int kLogoTitleSpace = 7;
constexpr int kTitleRightSpace = 10;
constexpr int kTitleRoomSlack = 10;
constexpr char kLogoPath[] = ":/icon/themes/light/logo/icon.png";

// The window builds ten panels at start: their logo is made once and shared.
const QPixmap& TitleLogo()
{
    static const QPixmap logo = CreateMultiSizeIcon(QString::fromLatin1(kLogoPath))
                                    .pixmap(QSize(kLogoSize, kLogoSize), QIcon::Normal);
    return logo;
}
}  // namespace

Panel::Panel(QWidget* parent, bool windowsBlend) : QDialog(parent, Qt::Dialog)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The shadow's margin shows what lies behind only where the desktop blends
    // windows; elsewhere it would be painted black round the body.
    const bool shadowed = windowsBlend;
    if (shadowed) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

    auto* outer = new QVBoxLayout(this);
    const int margin = shadowed ? kShadowMargin : 0;
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(0);

    frameBackground = new QFrame(this);
    frameBackground->setObjectName(QStringLiteral("frameBackground"));
    if (shadowed) {
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 2);
        shadow->setColor(Qt::black);
        shadow->setBlurRadius(kShadowBlur);
        frameBackground->setGraphicsEffect(shadow);
    }
    outer->addWidget(frameBackground, 1, Qt::AlignCenter);

    auto* inner = new QVBoxLayout(frameBackground);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    frameTitle = new QFrame(frameBackground);
    frameTitle->setObjectName(QStringLiteral("frameTitle"));
    frameTitle->setFixedHeight(kTitleHeight);
    frameTitle->installEventFilter(this);
    auto* titleRow = new QHBoxLayout(frameTitle);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addSpacing(kTitleLeftSpace);

    FrameIcon = new QLabel(frameTitle);
    FrameIcon->setObjectName(QStringLiteral("FrameIcon"));
    FrameIcon->setFixedSize(kLogoSize, kLogoSize);
    FrameIcon->installEventFilter(this);
    titleRow->addWidget(FrameIcon, 0, Qt::AlignCenter);
    titleRow->addSpacing(kLogoTitleSpace);

    LabelTitle = new QLabel(frameTitle);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->installEventFilter(this);
    titleRow->addWidget(LabelTitle, 0, Qt::AlignCenter);
    titleRow->addStretch(1);

    buttonMinimize = NewTitleButton(QStringLiteral("buttonMinimize"));
    buttonMaximize = NewTitleButton(QStringLiteral("buttonMaximize"));
    buttonClose = NewTitleButton(QStringLiteral("buttonClose"));
    titleRow->addWidget(buttonMinimize, 0, Qt::AlignCenter);
    titleRow->addWidget(buttonMaximize, 0, Qt::AlignCenter);
    titleRow->addWidget(buttonClose, 0, Qt::AlignCenter);
    titleRow->addSpacing(kTitleRightSpace);
    buttonMinimize->hide();
    buttonMaximize->hide();
    connect(buttonMinimize, &QToolButton::clicked, this, &Panel::OnMinimize);
    connect(buttonMaximize, &QToolButton::clicked, this, &Panel::OnMaximize);
    connect(buttonClose, &QToolButton::clicked, this, &Panel::OnClose);

    inner->addWidget(frameTitle);

    frameMainContent = new QFrame(frameBackground);
    frameMainContent->setObjectName(QStringLiteral("frameMainContent"));
    inner->addWidget(frameMainContent, 1, Qt::AlignCenter);

    FrameIcon->setPixmap(TitleLogo());

    SetTitle(g_ovmName);
}

Panel::~Panel() = default;

QToolButton* Panel::NewTitleButton(const QString& name)
{
    auto* button = new QToolButton(frameTitle);
    button->setObjectName(name);
    button->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    button->setIconSize(QSize(kTitleIconSize, kTitleIconSize));
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    return button;
}

void Panel::Reset() {}

void Panel::SetTitle(QString text)
{
    title = text;
    LabelTitle->setText(title);
}

void Panel::SetFeatureActive(bool featureActive)
{
    if (featureActive == active) {
        return;
    }
    active = featureActive;
    emit FeatureActiveChanged(active);
}

bool Panel::IsFrameWidget(const QObject* object)
{
    return object &&
           (object == frameBackground || object == frameTitle || object == frameMainContent ||
            object == FrameIcon || object == LabelTitle || object == buttonMinimize ||
            object == buttonMaximize || object == buttonClose);
}

void Panel::SetContentLayout(QLayout* layout)
{
    if (!layout || !frameMainContent) {
        return;
    }
    frameMainContent->setLayout(layout);
}

void Panel::SetTitleFont(const QFont& font)
{
    LabelTitle->setFont(font);
}

bool Panel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frameTitle) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseMove) {
            const auto* mouse = static_cast<const QMouseEvent*>(event);
            if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
                dragOffset = mouse->pos();
            } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
                dragOffset = QPoint();
            } else if (type == QEvent::MouseMove && !dragOffset.isNull()) {
                // (0, 0) means no drag: a press on the very corner starts none.
                move(pos() + mouse->pos() - dragOffset);
                movedByUser = true;
            }
        }
    }

    if (event->type() == QEvent::KeyPress &&
        (watched == buttonMinimize || watched == buttonMaximize || watched == buttonClose)) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            return true;
        }
    }

    // Only a laid-out dialog has the widths to measure against: fitting the title
    // before would cut it for good.
    if (frameTitle && frameMainContent && isVisible()) {
        ElideTitle();
    }
    return QDialog::eventFilter(watched, event);
}

void Panel::ElideTitle()
{
    // Measured against the content, so that a long title never widens the dialog;
    // a title that fits again is shown whole again.
    int used = LabelTitle->x() + buttonClose->width() + kTitleRoomSlack;
    if (buttonMinimize->isVisible()) {
        used += buttonMinimize->width();
    }
    if (buttonMaximize->isVisible()) {
        used += buttonMaximize->width();
    }
    const int room = frameMainContent->width() - used;
    // An empty content gives nothing to measure against: the title stays whole.
    const QString shown = frameMainContent->width() > 0
                              ? LabelTitle->fontMetrics().elidedText(title, Qt::ElideRight, room)
                              : title;
    if (LabelTitle->text() != shown) {
        LabelTitle->setText(shown);
    }
}

void Panel::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        ensurePolished();
        // Hidden, the dialog let its layouts go stale: a change inside (texts
        // in another language's font, say) stopped at the first hidden layer,
        // which still gives its old size. Each layout measured again, from the
        // inside out, gives the size the dialog will have.
        const QList<QWidget*> widgets = findChildren<QWidget*>();
        for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
            if (QLayout* inside = (*it)->layout()) {
                inside->invalidate();
                inside->activate();
            }
        }
        adjustSize();
        // Nor is a hidden dialog laid out when it takes that size: the body's
        // place in it is set here, for the placement to read.
        if (layout()) {
            layout()->invalidate();
            layout()->activate();
        }
        PlaceBesideDevice();
    }
    QDialog::setVisible(visible);
    if (visible) {
        FitTexts(this);
    }
    emit VisibleChanged(visible);
}

bool Panel::event(QEvent* event)
{
    // Before the paint: a text set while the panel is open, or a page shown
    // for the first time, is drawn fitted.
    if (event->type() == QEvent::UpdateRequest && TextsChangedSinceFit(this)) {
        FitTexts(this);
    }
    const bool handled = QDialog::event(event);
    // A content that grew and shrank again (a language switch passes through
    // both fonts) would leave the dialog's background round the frame.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        adjustSize();
    }
    return handled;
}

void Panel::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::StyleChange) {
        FitTextsLater();
    }
}

void Panel::FitTextsLater()
{
    // After the texts and the style sheet have both changed and laid out.
    if (fitPending) {
        return;
    }
    fitPending = true;
    QTimer::singleShot(0, this, [this] {
        fitPending = false;
        if (isVisible()) {
            FitTexts(this);
        }
    });
}

void Panel::PlaceBesideDevice()
{
    const QWidget* device = parentWidget() ? parentWidget()->window() : nullptr;
    if (movedByUser || !device || !device->isVisible()) {
        return;
    }
    const QScreen* screen = device->screen();
    if (!screen) {
        return;
    }
    const QPoint bodyOffset = frameBackground->pos();
    move(PanelPosition(frameBackground->size(), device->frameGeometry(),
                       screen->availableGeometry()) -
         bodyOffset);
}

void Panel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Panel::OnMinimize()
{
    showMinimized();
}

void Panel::OnMaximize()
{
    showMaximized();
}

void Panel::OnClose()
{
    close();
}
