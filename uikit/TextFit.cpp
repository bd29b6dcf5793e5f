#include "uikit/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

namespace {
// Set on a widget whose own style sheet is the fitted size.
constexpr char kFittedProperty[] = "fittedPixelSize";
// The text and the width the last fit saw.
constexpr char kFitTextProperty[] = "fitText";
constexpr char kFitWidthProperty[] = "fitWidth";
constexpr int kSmallestPixelSize = 6;

// The texts a widget draws side by side, in the width they share, beside a
// part that does not grow with the font (a tab's padding).
struct TextBox {
    QStringList texts;
    int room = -1;
    int fixed = 0;
};

int Need(const QFont& font, const TextBox& box)
{
    const QFontMetrics metrics(font);
    int need = box.fixed;
    for (const QString& text : box.texts) {
        need += metrics.horizontalAdvance(text);
    }
    return need;
}

// The text that fitting looks at, all of a tab bar's captions in one; false
// for a widget that it leaves alone.
bool FittableText(const QWidget* widget, QString* text)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap() || !label->pixmap(Qt::ReturnByValue).isNull() ||
            Qt::mightBeRichText(label->text())) {
            return false;
        }
        *text = label->text();
        return true;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        *text = button->text();
        return true;
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) {
            captions << tabs->tabText(i);
        }
        *text = captions.join(QLatin1Char('\n'));
        return true;
    }
    return false;
}

// Measured with the widget's font of the moment.
TextBox Box(QWidget* widget, const QString& text)
{
    TextBox box;
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        // The bar's size hint puts every tab at its own size, side by side.
        for (int i = 0; i < tabs->count(); ++i) {
            box.texts << tabs->tabText(i);
        }
        box.room = tabs->width();
        box.fixed = tabs->sizeHint().width() - Need(tabs->font(), box);
        return box;
    }
    box.texts << text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        box.room = label->contentsRect().width() - 2 * label->margin();
        return box;
    }
    auto* button = static_cast<QAbstractButton*>(widget);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<QRadioButton*>(button)) {
        element = QStyle::SE_RadioButtonContents;
    }
    box.room = button->style()->subElementRect(element, &option, button).width();
    if (!button->icon().isNull()) {
        box.room -= button->iconSize().width();
    }
    return box;
}

bool Fittable(const QWidget* widget, QString* text)
{
    return widget->isVisible() && !widget->isWindow() && FittableText(widget, text);
}

void FitText(QWidget* widget, const QString& text)
{
    // Remembered for every widget looked at, so that one left alone is not
    // taken for a change again.
    widget->setProperty(kFitTextProperty, text);
    widget->setProperty(kFitWidthProperty, widget->width());
    const bool fitted = widget->property(kFittedProperty).isValid();
    if (!fitted && !widget->styleSheet().isEmpty()) {
        return;
    }
    if (text.isEmpty()) {
        return;
    }
    // Measured in the style's own size, which a theme or language switch may
    // have changed since the last fit.
    if (fitted) {
        widget->setProperty(kFittedProperty, QVariant());
        widget->setStyleSheet(QString());
    }
    const TextBox box = Box(widget, text);
    QFont font = widget->font();
    if (box.room <= 0 || Need(font, box) <= box.room) {
        return;
    }
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (size > kSmallestPixelSize) {
        --size;
        font.setPixelSize(size);
        if (Need(font, box) <= box.room) {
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
        QString text;
        if (Fittable(widget, &text)) {
            FitText(widget, text);
        }
    }
}

bool TextsChangedSinceFit(QWidget* root)
{
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        QString text;
        if (Fittable(widget, &text) &&
            (widget->property(kFitWidthProperty) != QVariant(widget->width()) ||
             widget->property(kFitTextProperty) != QVariant(text))) {
            return true;
        }
    }
    return false;
}
