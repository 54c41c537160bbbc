#pragma once
// The window's start-up: its options when it is ready to show, and the listener that turns the
// close button into hiding (the application lives on in the tray) and minimising into leaving
// the taskbar.

#include "shell/window_control.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

struct WindowOptions {
    QString titleBarStyle = QStringLiteral("normal");
    QSize size{400, 720};
    bool center = true;
    QSize minimumSize{300, 600};
    QSize maximumSize{400, 1090};
    bool fullScreen = false;
    QColor backgroundColor = Qt::transparent;
    bool skipTaskbar = false;
};

class MyWindowManagerListener final : public WindowListener {
public:
    explicit MyWindowManagerListener(WindowControl &window) : m_window(window) {}
    void onWindowClose() override
    {
        if (closeAction)
            closeAction();
        else
            m_window.hide();
    }
    void onWindowMinimize() override { m_window.setSkipTaskbar(true); }
    void onWindowFocus() override { m_window.setSkipTaskbar(false); }
    void onWindowRestore() override { m_window.setSkipTaskbar(false); }

    // Replaces hiding on close (used when there is no tray to bring the window back).
    std::function<void()> closeAction;

private:
    WindowControl &m_window;
};

class WindowSetup {
public:
    explicit WindowSetup(WindowControl &window) : m_window(window) {}
    ~WindowSetup();

    // Registers the listener and asks for the options once the window is ready; returns without
    // waiting for that.
    void initApplication(const WindowOptions &options = {});
    // True once the window was set up and shown.
    bool shown() const { return m_shown; }
    // Completes once the window was set up and shown; at once when it never was asked to be.
    QCoro::Task<> waitUntilShown();
    // Closing the window runs this instead of hiding it.
    void setCloseAction(std::function<void()> action);

private:
    // Made and registered on first use.
    MyWindowManagerListener &listener();
    QCoro::Task<> applyWhenReady(WindowOptions options);

    WindowControl &m_window;
    std::unique_ptr<MyWindowManagerListener> m_listener;
    bool m_shown = false;
    bool m_applying = false;
    QCoro::Task<> m_applied;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
