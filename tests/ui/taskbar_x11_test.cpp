// The taskbar button as the window system holds it: the skip-taskbar state of the real X11
// window, read back from the server.
#include "shell/quick_window_control.h"
#include "shell/window_setup.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands back replies allocated with malloc for the caller to free, so each one is held with
// std::free as its deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The names of the window's _NET_WM_STATE atoms.
QStringList windowStates(const QWindow &window)
{
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // Only-if-exists is 1, so the atom is looked up but never created; 13 is the length of the
    // name, and a missing reply gives an empty list.
    const Reply<xcb_intern_atom_reply_t> state(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, 13, "_NET_WM_STATE"), nullptr), &std::free);
    if (!state)
        return {};
    // Reads up to 1024 32-bit values of type ATOM from the window's state property.
    const Reply<xcb_get_property_reply_t> property(
        xcb_get_property_reply(c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()), state->atom,
                                                   XCB_ATOM_ATOM, 0, 1024),
                               nullptr),
        &std::free);
    QStringList names;
    if (!property || property->format != 32)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(property.get()));
    // The value length is in bytes, so dividing by 4 gives the number of atoms.
    for (int i = 0; i < xcb_get_property_value_length(property.get()) / 4; ++i) {
        // One round trip per atom name; a name whose lookup fails is left out.
        const Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr),
                                                    &std::free);
        if (name)
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    return names;
}

constexpr const char *kSkip = "_NET_WM_STATE_SKIP_TASKBAR";

class TaskbarX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X server";
    }
};

} // namespace

TEST_F(TaskbarX11, MinimisingSetsTheSkipTaskbarStateAndFocusOrRestoreClearsIt)
{
    QQuickWindow window;
    window.resize(200, 300);
    QuickWindowControl control(window);
    MyWindowManagerListener listener(control);
    control.addListener(&listener);
    // Set before the window is mapped, kept by the mapping; other states stay as they are.
    control.setSkipTaskbar(true);
    // A second state on the window, so the checks below can show that changing skip-taskbar leaves
    // _NET_WM_STATE_ABOVE in place.
    window.setFlag(Qt::WindowStaysOnTopHint);
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(windowStates(window).contains(kSkip)) << windowStates(window).join(' ').toStdString();
    EXPECT_TRUE(windowStates(window).contains("_NET_WM_STATE_ABOVE"));

    // The listener's handlers are called directly, and each check reads the state back from the
    // server.
    listener.onWindowFocus();
    EXPECT_FALSE(windowStates(window).contains(kSkip));
    EXPECT_TRUE(windowStates(window).contains("_NET_WM_STATE_ABOVE"));
    listener.onWindowMinimize();
    EXPECT_TRUE(windowStates(window).contains(kSkip));
    listener.onWindowRestore();
    EXPECT_FALSE(windowStates(window).contains(kSkip));
}
