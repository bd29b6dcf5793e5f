/*
 * Draws a square box with a running animation and a line of text that the user cannot dismiss.
 * Escape reaches a dialog through reject and a window close through closeEvent, so both are
 * overridden. Colours are chosen anew at each paint.
 */
#include "uikit/LoadingWidget.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QVBoxLayout>

#include "app/ConfigManager.h"
#include "app/UiConfig.h"

namespace {
constexpr char kInfoLabel[] = "infoLabel";
constexpr int kCornerRadius = 16;
constexpr double kLightOpacity = 0.95;
constexpr double kDarkOpacity = 0.85;
}  // namespace

LoadingWidget::LoadingWidget(QWidget* parent) : QDialog(parent)
{
    setFixedSize(kSize, kSize);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    // Leaves the corners outside the rounded rectangle see-through.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    // The side margins leave 200 - 34 - 34 = 132 pixels, the label's width. The height left is 200
    // - 62 - 62 = 76; minus the label's 22 and the 16 below the animation, 38 remain for the
    // animation.
    outer->setContentsMargins(34, 62, 34, 62);
    outer->setSpacing(0);

    auto* animationRow = new QVBoxLayout;
    animationRow->setContentsMargins(26, 0, 26, 16);
    auto* animation = new QLabel(this);
    // Owned by its label and freed with it.
    auto* movie = new QMovie(QString::fromLatin1(kAnimation), QByteArray(), animation);
    animation->setMovie(movie);
    movie->start();
    animationRow->addWidget(animation);
    outer->addLayout(animationRow);

    auto* info = new QLabel(this);
    info->setObjectName(QString::fromLatin1(kInfoLabel));
    info->setFixedSize(132, 22);
    info->setAlignment(Qt::AlignCenter);
    info->setText(tr("saving"));
    outer->addWidget(info, 0, Qt::AlignCenter);
}

LoadingWidget::~LoadingWidget() = default;

void LoadingWidget::reject() {}

void LoadingWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void LoadingWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    // Without a configuration the box is light; any theme name other than "light" makes it black.
    const bool light = !ui || ui->GetThemeName() == QLatin1String("light");
    const QColor color = light ? QColor(Qt::white) : QColor(Qt::black);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(light ? kLightOpacity : kDarkOpacity);
    painter.setPen(color);
    painter.setBrush(color);
    painter.drawRoundedRect(QRect(0, 0, kSize, kSize), kCornerRadius, kCornerRadius);

    if (auto* info = findChild<QLabel*>(QString::fromLatin1(kInfoLabel))) {
        info->setText(tr("saving"));
    }
}
