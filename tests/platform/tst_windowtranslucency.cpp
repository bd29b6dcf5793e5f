// Whether the desktop blends translucent windows: always off X11 (the tests'
// offscreen platform), and on a real X server only while a compositing
// manager holds its selection; a check put in by a test wins.
#include <QProcess>
#include <QTest>

#include <cstdlib>

#include <xcb/xcb.h>

#include "platform/WindowTranslucency.h"

namespace {
// What a compositing manager does on start: owns "_NET_WM_CM_S0" through a
// window of its own.
class ManagerSelection {
public:
    explicit ManagerSelection(const QByteArray& display)
        : connection(xcb_connect(display.constData(), nullptr))
    {}
    ~ManagerSelection() { xcb_disconnect(connection); }

    bool Take() { return SetOwner(true); }
    bool Give() { return SetOwner(false); }

private:
    bool SetOwner(bool own)
    {
        if (xcb_connection_has_error(connection)) {
            return false;
        }
        if (window == 0) {
            const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
            window = xcb_generate_id(connection);
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        }
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof(name) - 1, name), nullptr);
        if (!atom) {
            return false;
        }
        xcb_set_selection_owner(connection, own ? window : XCB_NONE, atom->atom, XCB_CURRENT_TIME);
        // A round trip: the server has handled the change before anyone asks.
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        const bool done = owner && (owner->owner == window) == own;
        std::free(owner);
        std::free(atom);
        return done;
    }

    xcb_connection_t* connection;
    xcb_window_t window = 0;
};

// The display answers with a screen of this size: it is the server the test
// started, not one that held the same number a moment ago.
bool Serves(const QByteArray& display, const QSize& size)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    bool serves = false;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        serves = screen && screen->width_in_pixels == size.width() &&
                 screen->height_in_pixels == size.height();
    }
    xcb_disconnect(connection);
    return serves;
}
}  // namespace

class TestWindowTranslucency : public QObject {
    Q_OBJECT

private slots:
    void offscreenBlends() { QVERIFY(Platform::TranslucentWindowsBlend()); }

    void xServerBlendsWhileAManagerRuns()
    {
        // A virtual X server without any window manager; it says its display
        // number once it listens, and stays up between the test's connections.
        const QSize kSize(328, 247);
        QProcess server;
        server.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kSize.width()).arg(kSize.height()),
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
        QVERIFY(QTest::qWaitFor(
            [&] { return server.canReadLine() || server.state() != QProcess::Running; }, 30000));
        const QByteArray display = ':' + server.readLine().trimmed();
        QVERIFY2(display.size() > 1, server.readAllStandardError().constData());
        QVERIFY(QTest::qWaitFor([&] { return Serves(display, kSize); }, 30000));

        QVERIFY(!Platform::X11HasCompositingManager(display));
        {
            ManagerSelection manager(display);
            QVERIFY(manager.Take());
            QVERIFY(Platform::X11HasCompositingManager(display));
            QVERIFY(manager.Give());
            QVERIFY(!Platform::X11HasCompositingManager(display));
        }
        server.terminate();
        QVERIFY(server.waitForFinished());
    }
};

QTEST_MAIN(TestWindowTranslucency)
#include "tst_windowtranslucency.moc"
