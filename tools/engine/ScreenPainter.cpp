/*
 * Draws a picture into an existing X window over a connection of its own, and tells later whether
 * that picture is still there. The connection is opened once, at construction; without a usable
 * display Paint does nothing and StillShows answers false. Paint fits the picture to the window's
 * current size, sends it in bands and notes the window, size and centre pixel in painted.
 * StillShows checks the live window against those notes, so it reads back one pixel, not the whole
 * picture.
 */
#include "tools/engine/ScreenPainter.h"

#include <QByteArray>
#include <QProcessEnvironment>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr char kOffscreenPlatform[] = "offscreen";
// Room for the request header of a put.
constexpr uint32_t kPutHeaderBytes = 64;
// Drops the top byte, which QImage fills with 0xFF but the server need not: 0xFF102030 and
// 0x00102030 both compare as 0x102030.
constexpr uint32_t kRgbMask = 0xFFFFFF;
}  // namespace

ScreenPainter::ScreenPainter()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.value(QStringLiteral("DISPLAY")).isEmpty() ||
        env.value(QStringLiteral("QT_QPA_PLATFORM")) == QLatin1String(kOffscreenPlatform)) {
        return;
    }
    xcb_connection_t* opened = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and that object still has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(opened)) {
        xcb_disconnect(opened);
        return;
    }
    connection = opened;
    // In bytes; the server counts in units of four.
    maxRequestBytes = xcb_get_maximum_request_length(connection) * 4;
}

ScreenPainter::~ScreenPainter()
{
    if (connection) {
        xcb_disconnect(connection);
    }
}

void ScreenPainter::Paint(uint32_t window, const QImage& picture)
{
    if (!connection || window == 0 || picture.isNull()) {
        return;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error);
    // Still null when the request succeeded, and freeing null does nothing.
    std::free(error);
    if (!geometry) {
        return;
    }
    const int width = geometry->width;
    const int height = geometry->height;
    const int depth = geometry->depth;
    std::free(geometry);
    if (width <= 0 || height <= 0 || (depth != 24 && depth != 32)) {
        return;
    }

    // 32 bits per pixel, blue first: the layout of every 24- and 32-bit
    // visual of an X server on a little-endian host.
    // The same picture again (the window was drawn over) needs no new scaling.
    if (scaled.size() != QSize(width, height) || scaledFrom != picture.cacheKey()) {
        scaled = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
        scaledFrom = picture.cacheKey();
    }
    const uint32_t rowBytes = static_cast<uint32_t>(width) * 4;
    // With a limit of 262140 bytes and a width of 1080, a row takes 4320 bytes and (262140 - 64) /
    // 4320 gives 60 rows, so 1920 rows go out in 32 bands. The minimum of 1 keeps the loop below
    // moving.
    const int rowsPerPut =
        static_cast<int>(std::max<uint32_t>(1, (maxRequestBytes - kPutHeaderBytes) / rowBytes));

    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    for (int y = 0; y < height; y += rowsPerPut) {
        const int rows = std::min(rowsPerPut, height - y);
        QByteArray band;
        band.reserve(static_cast<int>(rowBytes) * rows);
        for (int r = 0; r < rows; ++r) {
            band.append(reinterpret_cast<const char*>(scaled.constScanLine(y + r)),
                        static_cast<int>(rowBytes));
        }
        xcb_put_image(
            connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc, static_cast<uint16_t>(width),
            static_cast<uint16_t>(rows), 0, static_cast<int16_t>(y), 0, static_cast<uint8_t>(depth),
            static_cast<uint32_t>(band.size()), reinterpret_cast<const uint8_t*>(band.constData()));
    }
    xcb_free_gc(connection, gc);
    // Errors (the window went away meanwhile) come back as events: drop them.
    xcb_flush(connection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        std::free(event);
    }
    // Noted from the scaled image, not read back, so StillShows compares the window with what was
    // sent.
    painted = {window, width, height, scaled.pixel(width / 2, height / 2) & kRgbMask};
}

bool ScreenPainter::StillShows(uint32_t window) const
{
    if (!connection || window == 0 || window != painted.window) {
        return false;
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error);
    std::free(error);
    if (!geometry) {
        return false;  // gone: a later record names the new one
    }
    const bool sameSize = geometry->width == painted.width && geometry->height == painted.height;
    std::free(geometry);
    if (!sameSize) {
        return false;
    }
    error = nullptr;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                          static_cast<int16_t>(painted.width / 2),
                                          static_cast<int16_t>(painted.height / 2), 1, 1, ~0u),
                            &error);
    std::free(error);
    // The server refuses to read a window that is not viewable, for instance an unmapped one. The
    // size still matched, so the picture counts as unchanged.
    if (!image) {
        return true;
    }
    bool same = true;
    if (xcb_get_image_data_length(image) >= 4) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, xcb_get_image_data(image), sizeof(pixel));
        same = (pixel & kRgbMask) == painted.centre;
    }
    std::free(image);
    return same;
}
