/*
 * Applies WindowOptions to the window once it is ready to show, and keeps one listener registered
 * for close, minimise, focus and restore. initApplication creates the listener, then starts
 * applyWhenReady only once and keeps the task in m_applied until waitUntilShown takes and awaits
 * it. The shared m_alive flag lets the coroutine tell, after its await, whether the setup was
 * destroyed in the meantime.
 */
#include "shell/window_setup.h"

WindowSetup::~WindowSetup()
{
    *m_alive = false;
    if (m_listener)
        m_window.removeListener(m_listener.get());
}

MyWindowManagerListener &WindowSetup::listener()
{
    if (!m_listener) {
        m_listener = std::make_unique<MyWindowManagerListener>(m_window);
        m_window.addListener(m_listener.get());
    }
    return *m_listener;
}

void WindowSetup::setCloseAction(std::function<void()> action) { listener().closeAction = std::move(action); }

void WindowSetup::initApplication(const WindowOptions &options)
{
    // The listener is registered even when the options are already being applied.
    listener();
    if (m_applying)
        return;
    m_applying = true;
    m_applied = applyWhenReady(options);
}

QCoro::Task<> WindowSetup::waitUntilShown()
{
    if (!m_applying)
        co_return;
    m_applying = false;
    // Moved out so that a second call, which finds m_applying false, returns at once instead of
    // awaiting an emptied task.
    QCoro::Task<> applied = std::move(m_applied);
    co_await std::move(applied);
}

QCoro::Task<> WindowSetup::applyWhenReady(WindowOptions options)
{
    // Copied onto the coroutine frame, because this object may be gone when the await resumes.
    const std::shared_ptr<bool> alive = m_alive;
    co_await m_window.waitUntilReadyToShow();
    if (!*alive)
        co_return;
    m_window.setTitleBarStyle(options.titleBarStyle);
    m_window.setSize(options.size);
    if (options.center)
        m_window.center();
    m_window.setMinimumSize(options.minimumSize);
    m_window.setMaximumSize(options.maximumSize);
    m_window.setFullScreen(options.fullScreen);
    m_window.setBackgroundColor(options.backgroundColor);
    m_window.setSkipTaskbar(options.skipTaskbar);

    // Set whatever the options say: the window cannot be maximised, and the close button reports
    // to the listener instead of closing.
    m_window.setMaximizable(false);
    m_window.setPreventClose(true);
    m_window.show();
    m_window.focus();
    m_shown = true;
}
