/*
 * Tells whether translucent windows are blended on this desktop. Off the xcb platform the answer
 * is yes without asking; on it, a separate short-lived X connection looks for an owner of the
 * compositing manager's selection.
 */
#include "platform/WindowTranslucency.h"

#include <QGuiApplication>

#include <cstdlib>

#include <xcb/xcb.h>

namespace {
constexpr char kXcbPlatform[] = "xcb";
constexpr char kCompositorSelection[] = "_NET_WM_CM_S";
}  // namespace

namespace Platform {

bool TranslucentWindowsBlend()
{
    if (QGuiApplication::platformName() != QLatin1String(kXcbPlatform)) {
        return true;
    }
    return X11HasCompositingManager();
}

bool X11HasCompositingManager(const QByteArray& display)
{
    int screen = 0;
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    bool owned = false;
    if (!xcb_connection_has_error(connection)) {
        // xcb_connect has filled in the default screen by now; screen 0 gives _NET_WM_CM_S0.
        const QByteArray name = QByteArray(kCompositorSelection) + QByteArray::number(screen);
        // An atom nobody has made yet has no owner either.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
                connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner && owner->owner != XCB_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    // xcb_connect returns an object even when it fails, so the connection is released on both
    // paths.
    xcb_disconnect(connection);
    return owned;
}

}  // namespace Platform
