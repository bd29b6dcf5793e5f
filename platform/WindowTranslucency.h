// Whether the desktop blends a translucent top-level window with what lies
// behind it. X11 needs a compositing manager for that (the owner of the
// _NET_WM_CM_S<screen> selection); without one the see-through parts are
// painted opaque black. Other window systems, and the offscreen platform,
// always blend. GUI thread.
#pragma once

#include <QByteArray>

namespace Platform {

// Asked of the running display each time, so a compositor started or
// stopped meanwhile counts for the next window.
bool TranslucentWindowsBlend();

// The X display of that name (empty: $DISPLAY) has a compositing manager on
// its default screen. False when it cannot be reached.
bool X11HasCompositingManager(const QByteArray& display = QByteArray());

}  // namespace Platform
