// Draws the stand-in engine's display into the front end's screen window, as
// the real engine draws the guest: through the X server named by DISPLAY,
// into the window id of the published window record. Off without a display or
// under Qt's offscreen platform (the tests), where window ids are not X
// windows. Belongs to one thread (the engine's frame feed).
#pragma once

#include <QImage>

#include <cstdint>

struct xcb_connection_t;

class ScreenPainter {
public:
    ScreenPainter();
    ~ScreenPainter();

    ScreenPainter(const ScreenPainter&) = delete;
    ScreenPainter& operator=(const ScreenPainter&) = delete;

    // True when there is an X server to draw on.
    bool IsAvailable() const { return connection != nullptr; }

    // Scales the picture to the window's current size and puts it there; a
    // window that no longer exists, or that is not 24 or 32 bits deep, is
    // left alone.
    void Paint(uint32_t window, const QImage& picture);

    // Whether the window still shows the last picture painted into it: same
    // size, and its centre pixel unchanged (the front end or the X server may
    // have drawn over it). A window that cannot be read now (not viewable)
    // counts as showing it: there is nothing to repair while it is hidden.
    bool StillShows(uint32_t window) const;

private:
    struct Painted {
        uint32_t window = 0;
        int width = 0;
        int height = 0;
        uint32_t centre = 0;  // 0xRRGGBB
    };

    xcb_connection_t* connection = nullptr;
    uint32_t maxRequestBytes = 0;
    Painted painted;
    QImage scaled;
    qint64 scaledFrom = 0;  // cacheKey of the picture scaled was made from
};
