#include "platform/taskbar_button.h"

#include <QGuiApplication>
#include <QWindow>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(ZELVO_HAVE_XCB)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#endif

namespace zelvo::platform {

namespace {

#if defined(Q_OS_WIN)

void setToolWindowStyle(QWindow &window, bool hidden)
{
    const HWND hwnd = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    const LONG_PTR wanted = hidden ? (style | WS_EX_TOOLWINDOW) & ~LONG_PTR(WS_EX_APPWINDOW) : style & ~LONG_PTR(WS_EX_TOOLWINDOW);
    if (wanted == style)
        return;
    // The taskbar looks at the style when a window is shown, so a shown window is shown again.
    const bool visible = IsWindowVisible(hwnd);
    if (visible)
        ShowWindow(hwnd, SW_HIDE);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, wanted);
    if (visible)
        ShowWindow(hwnd, IsIconic(hwnd) ? SW_SHOWMINNOACTIVE : SW_SHOWNA);
}

#elif defined(ZELVO_HAVE_XCB)

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void setSkipTaskbarState(xcb_connection_t *connection, QWindow &window, bool hidden)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;

    // The state list itself, the other states kept: what a window manager reads, and what Qt
    // merges its own states into when it maps the window.
    std::vector<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            if (values[i] != skip)
                atoms.push_back(values[i]);
    }
    if (hidden)
        atoms.push_back(skip);
    if (atoms.empty())
        xcb_delete_property(connection, id, state);
    else
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.data());

    // A mapped window's states belong to the window manager: ask it too.
    if (window.isVisible()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = hidden ? 1 : 0; // add or remove
        event.data.data32[1] = skip;
        event.data.data32[3] = 1; // from an application
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(connection);
}

#endif

} // namespace

void setTaskbarButtonHidden(QWindow &window, bool hidden)
{
    // A window without its native window yet has no button to hide.
    if (!hidden && !window.handle())
        return;
#if defined(Q_OS_WIN)
    setToolWindowStyle(window, hidden);
#elif defined(ZELVO_HAVE_XCB)
    // Other platforms (offscreen) may answer for X11 without a connection.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->connection())
        setSkipTaskbarState(x11->connection(), window, hidden);
#else
    Q_UNUSED(window);
    Q_UNUSED(hidden);
#endif
}

} // namespace zelvo::platform
