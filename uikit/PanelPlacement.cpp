#include "uikit/PanelPlacement.h"

#include <QtGlobal>

namespace {
// Between the device window and the panel's body.
constexpr int kPanelGap = 8;

// Pushed into [low, high - length], or low when it cannot fit.
int Bounded(int low, int start, int length, int high)
{
    return qMax(low, qMin(start, high - length));
}
}  // namespace

QPoint PanelPosition(const QSize& body, const QRect& device, const QRect& available)
{
    const int right = device.x() + device.width() + kPanelGap;
    const int left = device.x() - kPanelGap - body.width();
    const int areaRight = available.x() + available.width();
    int x = 0;
    if (right + body.width() <= areaRight) {
        x = right;
    } else if (left >= available.x()) {
        x = left;
    } else {
        const int roomRight = areaRight - (device.x() + device.width());
        const int roomLeft = device.x() - available.x();
        x = Bounded(available.x(), roomRight >= roomLeft ? right : left, body.width(), areaRight);
    }
    const int y =
        Bounded(available.y(), device.y(), body.height(), available.y() + available.height());
    return QPoint(x, y);
}
