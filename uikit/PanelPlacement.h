// Where a floating panel opens: beside the device window and its tool bar, on
// the side with room, inside the screen's available area; over the window only
// when neither side has room for it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top left of a panel body of that size; all rectangles in screen
// coordinates. The right side first, then the left; with room on neither, the
// side with more room, the body pushed into the area. A body larger than the
// area starts at its top left.
QPoint PanelPosition(const QSize& body, const QRect& device, const QRect& available);
