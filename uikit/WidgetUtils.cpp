#include "uikit/WidgetUtils.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QUrl>

#include <algorithm>

namespace {
constexpr char kCategory[] = "category";
constexpr int kRandomButtonSize = 20;
constexpr int kIconHeights[] = {16, 22, 32, 48, 64, 128, 512};
}  // namespace

void InitHLine(QFrame* frame)
{
    frame->setFrameShape(QFrame::HLine);
    frame->setProperty(kCategory, QStringLiteral("hline"));
    frame->setFixedHeight(1);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InitRandomButton(QWidget* button)
{
    button->setProperty(kCategory, QStringLiteral("random"));
    button->setFixedSize(kRandomButtonSize, kRandomButtonSize);
}

void RemoveComboBoxPopupShadow(QComboBox* box)
{
    QAbstractItemView* view = box ? box->view() : nullptr;
    QWidget* popup = view ? view->parentWidget() : nullptr;
    if (!popup) {
        return;
    }
    popup->setWindowFlags(popup->windowFlags() | Qt::NoDropShadowWindowHint);
}

void SetPixmapOpacity(QPixmap& pixmap, int alpha)
{
    if (pixmap.isNull()) {
        return;
    }
    alpha = std::clamp(alpha, 0, 255);
    QPixmap result(pixmap.size());
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(result.rect(), QColor(0, 0, 0, alpha));
    painter.end();
    pixmap = result;
}

QIcon CreateMultiSizeIcon(const QString& path)
{
    const QPixmap picture(path);
    QIcon icon;
    if (picture.isNull()) {
        return icon;
    }
    icon.addPixmap(picture, QIcon::Normal, QIcon::Off);
    for (int height : kIconHeights) {
        icon.addPixmap(picture.scaledToHeight(height, Qt::SmoothTransformation), QIcon::Normal,
                       QIcon::Off);
    }
    return icon;
}

void OpenHelpAddress(const QString& address)
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(address.toLatin1()), QUrl::TolerantMode));
}
