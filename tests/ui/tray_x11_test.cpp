// The tray icon in an X11 system tray, against a stand-in tray of the test's own on the private
// X server: the icon asks it to dock, is shown once embedded, and its presses and its popup menu
// reach the tray's owner.
#include "shell/qml_setup.h"
#include "shell/qt_system_tray.h"
#include "shell/tray_menu.h"
#include "shell/x11_tray_icon.h"
#include "support/quick_items.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

// Both are read from or written to the second 32-bit data word of the client messages below.
constexpr uint32_t kRequestDock = 0;     // _NET_SYSTEM_TRAY_OPCODE
constexpr uint32_t kEmbeddedNotify = 0;  // _XEMBED

// A system tray as the freedesktop tray protocol has it: it owns the screen's tray selection,
// takes dock requests and embeds the icons into a window of its own.
class StandInTray {
public:
    StandInTray()
    {
        // xcb_connect fills screenNumber from the display name, and the iterator is stepped to
        // that screen to take its root.
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_window = xcb_generate_id(m_c);
        // A 200x40 window at the root's origin, with no border, into which docked icons are
        // reparented.
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 200, 40, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, 0, nullptr);
        xcb_map_window(m_c, m_window);
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_xembed = atom("_XEMBED");
        const xcb_atom_t selection = atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        // Owning _NET_SYSTEM_TRAY_S<n> marks a tray for screen n; the MANAGER message then
        // announces it with the time, the selection atom and the owner window.
        xcb_set_selection_owner(m_c, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        // Sent to the root with the structure-notify mask, so clients listening there for a tray
        // receive it.
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
        xcb_flush(m_c);
    }
    // Destroying the owner window gives up the tray selection, which is how the restart test makes
    // the tray disappear.
    ~StandInTray()
    {
        xcb_destroy_window(m_c, m_window);
        xcb_flush(m_c);
        xcb_disconnect(m_c);
    }

    // The window whose docking was asked for; 0 when none was within the time.
    xcb_window_t waitForDockRequest(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        // Drains xcb's queue, then waits 10 ms with Qt's loop running so the icon, in this same
        // process, can act in the meantime.
        while (timer.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                // The top bit of response_type marks events delivered by SendEvent, so it is
                // masked off before matching.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                    // data32[2] of a dock request names the icon window; once seen, m_requested
                    // stays set and later calls return it at once.
                    if (message->type == m_opcode && message->data.data32[1] == kRequestDock)
                        m_requested = message->data.data32[2];
                }
                // Events from xcb_poll_for_event are malloc'd, and the caller frees them.
                std::free(event);
            }
            if (m_requested)
                return m_requested;
            QTest::qWait(10);
        }
        return 0;
    }

    // What a tray does with a docked icon: takes it into its own window and tells it so.
    void embed(xcb_window_t icon)
    {
        // The icon goes into the tray window at 4,4; the notify then names the embedder in
        // data32[3], the other unset words staying zero.
        xcb_reparent_window(m_c, icon, m_window, 4, 4);
        xcb_client_message_event_t notify{};
        notify.response_type = XCB_CLIENT_MESSAGE;
        notify.format = 32;
        notify.window = icon;
        notify.type = m_xembed;
        notify.data.data32[0] = XCB_CURRENT_TIME;
        notify.data.data32[1] = kEmbeddedNotify;
        notify.data.data32[3] = m_window;
        // With no event mask the message goes to the client that created the icon window.
        xcb_send_event(m_c, 0, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_c);
    }

    // The smallest size the window asks for (WM_NORMAL_HINTS), as a GTK tray sizes its icons by.
    std::pair<int, int> minimumSize(xcb_window_t window)
    {
        constexpr uint32_t kMinSizeFlag = 1 << 4;
        // 18 32-bit words are asked for, the whole size hints structure.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18), nullptr);
        std::pair<int, int> size{0, 0};
        // The length is in bytes; the minimum width and height are words 5 and 6, after the flags
        // and four more words, so at least 7 words are needed, and they count only when the
        // min-size flag is set, otherwise 0,0 is returned.
        if (reply && xcb_get_property_value_length(reply) >= 7 * 4) {
            const auto *hints = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            if (hints[0] & kMinSizeFlag)
                size = {int(hints[5]), int(hints[6])};
        }
        std::free(reply);
        return size;
    }

private:
    xcb_atom_t atom(const std::string &name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(name.size()), name.c_str()), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_window = 0;
    // Set by the first dock request and never cleared.
    xcb_window_t m_requested = 0;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    xcb_atom_t m_xembed = XCB_ATOM_NONE;
};

class TrayX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server";
        Shell::prepareEngine(engine);
        // No platform icon is made, so the tray's kind depends on the X11 tray it finds on the
        // display.
        tray = std::make_unique<QtSystemTray>(&engine, [] { return nullptr; });
        tray->onEvent = [this](const QString &name) { events << name; };
        tray->onMenuItem = [this](const QString &key) { chosen << key; };
    }
    void TearDown() override
    {
        tray.reset();
        // The tray's window goes with it: let the platform see that before the next test.
        QTest::qWait(50);
    }
    bool init()
    {
        return tray->initSystemTray(QStringLiteral("tray-id"), QStringLiteral("system tray"),
                                    QStringLiteral(ZELVO_SOURCE_DIR) + QStringLiteral("/assets/images/zelvo.ico"),
                                    QString());
    }

    QQmlEngine engine;
    std::unique_ptr<QtSystemTray> tray;
    QStringList events;
    QStringList chosen;
};

} // namespace

TEST_F(TrayX11, WithoutATrayOnTheDisplayThereIsNoIcon)
{
    EXPECT_FALSE(X11TrayIcon::trayAvailable());
    EXPECT_FALSE(init());
    EXPECT_EQ(tray->kind(), QtSystemTray::Kind::none);
}

TEST_F(TrayX11, TheIconDocksIntoTheTrayAndItsPressesAndMenuReachTheOwner)
{
    StandInTray standIn;
    ASSERT_TRUE(init());
    ASSERT_EQ(tray->kind(), QtSystemTray::Kind::x11);
    X11TrayIcon *icon = tray->x11Icon();
    // The dock request names the icon's own window.
    EXPECT_EQ(standIn.waitForDockRequest(5000), static_cast<xcb_window_t>(icon->winId()));
    // The icon asks for at least 22x22 through its size hints.
    EXPECT_EQ(standIn.minimumSize(static_cast<xcb_window_t>(icon->winId())), std::make_pair(22, 22));
    standIn.embed(static_cast<xcb_window_t>(icon->winId()));
    // The icon is exposed once the embed notify has reached it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(icon));

    QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(icon, Qt::MiddleButton, {}, QPoint(5, 5));
    QTest::mouseClick(icon, Qt::RightButton, {}, QPoint(5, 5));
    // Left, middle and right presses become click, middle-click and right-click.
    EXPECT_EQ(events, (QStringList{"click", "middle-click", "right-click"}));

    // The owner opens the menu on the right click; "Exit" in it reaches the owner.
    tray->setContextMenu({{QStringLiteral("show"), QStringLiteral("Show")},
                          {QStringLiteral("hide"), QStringLiteral("Hide")},
                          {QStringLiteral("exit"), QStringLiteral("Exit")}});
    tray->popUpContextMenu();
    TrayMenu *menu = tray->popupMenu();
    ASSERT_TRUE(menu && menu->isOpen());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu->window()));
    QQuickItem *exit = findItem(menu->window()->contentItem(), QStringLiteral("trayMenuItem_Exit"));
    ASSERT_TRUE(exit);
    QTest::mouseClick(menu->window(), Qt::LeftButton, {},
                      exit->mapToScene(QPointF(exit->width() / 2, exit->height() / 2)).toPoint());
    EXPECT_EQ(chosen, QStringList{QStringLiteral("exit")});
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(TrayX11, WhenTheTrayRestartsTheIconDocksIntoTheNewOne)
{
    auto first = std::make_unique<StandInTray>();
    ASSERT_TRUE(init());
    X11TrayIcon *icon = tray->x11Icon();
    ASSERT_TRUE(first->waitForDockRequest(5000));

    first.reset();
    // Waits up to 5000 ms, 10 ms at a time, for the icon's native window to be released after the
    // tray is gone.
    for (int waited = 0; icon->handle() && waited < 5000; waited += 10)
        QTest::qWait(10);
    EXPECT_FALSE(icon->handle());

    StandInTray second;
    // The new owner's MANAGER message makes the icon ask to dock again.
    const xcb_window_t docked = second.waitForDockRequest(5000);
    ASSERT_TRUE(docked);
    EXPECT_EQ(docked, static_cast<xcb_window_t>(icon->winId()));
    second.embed(docked);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(icon));
}
