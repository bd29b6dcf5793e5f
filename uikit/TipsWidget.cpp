/*
 * Sizes a frameless, translucent window around a text label and paints a bubble with an arrow
 * behind it. SetText measures the label and stores the bubble's size, which paintEvent and
 * GetTipSize then read; until its first call both measures are 0.
 */
#include "uikit/TipsWidget.h"

#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 16;
constexpr int kArrowHeight = 6;
// kPadding plus kArrowHeight, 16 + 6: a label of 100 x 20 gives a bubble of 116 x 36 in a window
// of 116 x 42.
constexpr int kWidgetExtraHeight = 22;
constexpr int kBubbleCornerRadius = 4;
constexpr char kBubbleColor[] = "#292D33";
}  // namespace

TipsWidget::TipsWidget(QWidget* parent) : QWidget(parent)
{
    label = new QLabel(this);
    label->setAlignment(Qt::AlignLeft);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    // 8 a side is half of kPadding; the bottom adds the arrow's 6.
    layout->setContentsMargins(8, 8, 8, 14);
    layout->addWidget(label);
}

TipsWidget::~TipsWidget() = default;

void TipsWidget::SetText(QString text)
{
    label->setText(text);
    label->adjustSize();
    bubbleWidth = label->width() + kPadding;
    bubbleHeight = label->height() + kPadding;
    resize(bubbleWidth, label->height() + kWidgetExtraHeight);
}

QSize TipsWidget::GetTipSize() const
{
    return QSize(bubbleWidth, bubbleHeight + kArrowHeight);
}

void TipsWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color(QString::fromLatin1(kBubbleColor));
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawRoundedRect(QRect(0, 0, bubbleWidth, bubbleHeight), kBubbleCornerRadius,
                            kBubbleCornerRadius);
    const QPolygon arrow({QPoint(27, bubbleHeight), QPoint(31, bubbleHeight + kArrowHeight),
                          QPoint(35, bubbleHeight)});
    painter.drawPolygon(arrow);
}
