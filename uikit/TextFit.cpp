#include "uikit/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

namespace {
// Set on a widget whose own style sheet is the fitted size.
constexpr char kFittedProperty[] = "fittedPixelSize";
constexpr int kSmallestPixelSize = 6;

// The width the text has to fit, and the text; no text, nothing to fit.
int TextRoom(QWidget* widget, QString* text)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->wordWrap() || !label->pixmap(Qt::ReturnByValue).isNull() ||
            Qt::mightBeRichText(label->text())) {
            return -1;
        }
        *text = label->text();
        return label->contentsRect().width() - 2 * label->margin();
    }
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button) {
        return -1;
    }
    *text = button->text();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<QRadioButton*>(button)) {
        element = QStyle::SE_RadioButtonContents;
    }
    int room = button->style()->subElementRect(element, &option, button).width();
    if (!button->icon().isNull()) {
        room -= button->iconSize().width();
    }
    return room;
}

void FitText(QWidget* widget)
{
    const bool fitted = widget->property(kFittedProperty).isValid();
    if (!fitted && !widget->styleSheet().isEmpty()) {
        return;
    }
    QString text;
    const int room = TextRoom(widget, &text);
    if (room <= 0 || text.isEmpty()) {
        return;
    }
    // Measured in the style's own size, which a theme or language switch may
    // have changed since the last fit.
    QFont font = widget->font();
    if (fitted) {
        widget->setProperty(kFittedProperty, QVariant());
        widget->setStyleSheet(QString());
        font = widget->font();
    }
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    if (QFontMetrics(font).horizontalAdvance(text) <= room) {
        return;
    }
    while (size > kSmallestPixelSize) {
        --size;
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= room) {
            break;
        }
    }
    widget->setProperty(kFittedProperty, size);
    widget->setStyleSheet(QStringLiteral("font-size: %1px;").arg(size));
}
}  // namespace

void FitTexts(QWidget* root)
{
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisible() && !widget->isWindow()) {
            FitText(widget);
        }
    }
}
