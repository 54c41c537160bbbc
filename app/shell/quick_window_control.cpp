/*
 * Adapts a QQuickWindow to the WindowControl interface. The constructor installs an event filter
 * and connects the window's state, focus and frame signals, which reach the listeners through
 * notify. Setters store flags such as preventClose, maximizable and skipTaskbar, which apply at
 * once and are enforced later in eventFilter, onStateChanged and show. Each call that touches the
 * window after construction first checks the QPointer, so it does nothing once the window is gone.
 * The first swapped frame, or a timeout, ends waitUntilFirstFrame.
 */
#include "shell/quick_window_control.h"

#include "core/base/scheduler.h"
#include "platform/taskbar_button.h"

#include <QCloseEvent>
#include <QCursor>
#include <qcoro/qcorosignal.h>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <algorithm>

Q_LOGGING_CATEGORY(lcWindow, "zelvo.window")

QuickWindowControl::QuickWindowControl(QQuickWindow &window) : m_window(&window)
{
    window.installEventFilter(this);
    connect(&window, &QWindow::windowStateChanged, this, &QuickWindowControl::onStateChanged);
    connect(&window, &QWindow::activeChanged, this, [this] {
        if (m_window && m_window->isActive())
            notify([](WindowListener *l) { l->onWindowFocus(); });
    });
    // Drawn on the render loop's thread where it has one; this object hears of it on its own.
    connect(&window, &QQuickWindow::frameSwapped, this, [this] {
        // std::exchange lets only the first swapped frame emit, because later frames find
        // m_frameDrawn already true.
        if (!std::exchange(m_frameDrawn, true))
            emit firstFrameWaitEnded();
    });
}

QuickWindowControl::~QuickWindowControl()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void QuickWindowControl::addListener(WindowListener *listener)
{
    // Null and duplicate listeners are ignored, so each listener is called at most once per event.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void QuickWindowControl::removeListener(WindowListener *listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

template <typename F>
void QuickWindowControl::notify(F handler)
{
    // Iterates over a copy and checks membership again before each call, so a callback may add or
    // remove listeners. A listener removed during the loop is skipped, and one added during the
    // loop waits for the next event.
    const auto listeners = m_listeners;
    for (WindowListener *listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            handler(listener);
}

QCoro::Task<> QuickWindowControl::waitUntilReadyToShow()
{
    co_await zelvo::sleep(0);
}

QCoro::Task<> QuickWindowControl::waitUntilFirstFrame()
{
    // Returns at once when a frame was already drawn, since the signal will not come again.
    if (m_frameDrawn || !m_window)
        co_return;
    QPointer<QuickWindowControl> self(this);
    // The timer lives in the coroutine frame while the wait lasts. If it fires first, it emits the
    // same signal as a drawn frame, so the wait ends after at most firstFrameWaitMs (2000 ms). The
    // QPointer keeps a deleted control from being used.
    zelvo::Timer fallback;
    fallback.startSingleShot(firstFrameWaitMs, [self] {
        if (self)
            emit self->firstFrameWaitEnded();
    });
    co_await qCoro(this, &QuickWindowControl::firstFrameWaitEnded);
}

void QuickWindowControl::setTitleBarStyle(const QString &style)
{
    if (!m_window)
        return;
    // Only the style "hidden" removes the frame; any other value turns the frame hint off again.
    m_window->setFlag(Qt::FramelessWindowHint, style == QLatin1String("hidden"));
}

void QuickWindowControl::setSize(const QSize &size)
{
    if (m_window)
        m_window->resize(size);
}

void QuickWindowControl::center()
{
    if (!m_window)
        return;
    // Uses the screen under the cursor, falling back to the primary screen, and does nothing if
    // neither exists.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize size = m_window->size();
    m_window->setScreen(screen);
    // Centres the window in the available area. For example, a 1920x1040 area at (0, 0) and an
    // 800x600 window give the position (560, 220).
    m_window->setPosition(area.x() + (area.width() - size.width()) / 2,
                          area.y() + (area.height() - size.height()) / 2);
}

void QuickWindowControl::setMinimumSize(const QSize &size)
{
    if (m_window)
        m_window->setMinimumSize(size);
}

void QuickWindowControl::setMaximumSize(const QSize &size)
{
    if (m_window)
        m_window->setMaximumSize(size);
}

void QuickWindowControl::setFullScreen(bool fullScreen)
{
    if (!m_window)
        return;
    Qt::WindowStates states = m_window->windowStates();
    states.setFlag(Qt::WindowFullScreen, fullScreen);
    m_window->setWindowStates(states);
}

void QuickWindowControl::setBackgroundColor(const QColor &color)
{
    if (!m_window)
        return;
    // A native window made without an alpha channel cannot become translucent: asking for it
    // leaves the window black on X11. The pages are opaque, so the colour then stays as it is.
    if (color.alpha() < 255 && m_window->handle() && m_window->format().alphaBufferSize() <= 0) {
        qCInfo(lcWindow) << "the window has no alpha channel; its background stays opaque";
        return;
    }
    m_window->setColor(color);
}

void QuickWindowControl::setSkipTaskbar(bool skip)
{
    m_skipTaskbar = skip;
    if (m_window)
        zelvo::platform::setTaskbarButtonHidden(*m_window, skip);
}

void QuickWindowControl::setMaximizable(bool maximizable)
{
    m_maximizable = maximizable;
    if (!m_window)
        return;
    // The customize hint makes the listed hints the whole set of decorations, so the maximize
    // button follows only the flag below.
    Qt::WindowFlags flags = m_window->flags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMaximizeButtonHint, maximizable);
    m_window->setFlags(flags);
    // A window that is maximized when maximizing is turned off is returned to its normal state.
    if (!maximizable && (m_window->windowStates() & Qt::WindowMaximized))
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMaximized);
}

void QuickWindowControl::setPreventClose(bool prevent) { m_preventClose = prevent; }

void QuickWindowControl::show()
{
    if (!m_window)
        return;
    // A minimized window has that state cleared before it is shown.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    // Qt writes the window's states anew when it maps the window.
    if (m_skipTaskbar)
        zelvo::platform::setTaskbarButtonHidden(*m_window, true);
}

void QuickWindowControl::focus()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->requestActivate();
}

void QuickWindowControl::hide()
{
    if (m_window)
        m_window->hide();
}

void QuickWindowControl::destroy()
{
    if (!m_window)
        return;
    // Set before close so that eventFilter lets this close through even when preventClose is on.
    m_destroying = true;
    m_window->close();
    m_window->destroy();
    // The host's loop ends with the window, also when it keeps running for hidden windows.
    QCoreApplication::quit();
}

bool QuickWindowControl::isVisible() const { return m_window && m_window->isVisible(); }

bool QuickWindowControl::eventFilter(QObject *watched, QEvent *event)
{
    // When close is prevented and the window is not being destroyed, the close is ignored and
    // reported to listeners as onWindowClose instead.
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose && !m_destroying) {
        event->ignore();
        notify([](WindowListener *l) { l->onWindowClose(); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void QuickWindowControl::onStateChanged(Qt::WindowState state)
{
    const Qt::WindowState previous = m_lastState;
    m_lastState = state;
    // A maximize that arrives while maximizing is off is undone at once, and listeners are not
    // notified.
    if (state == Qt::WindowMaximized && !m_maximizable && m_window) {
        m_window->setWindowStates(Qt::WindowNoState);
        return;
    }
    // Restore is reported on any change out of the minimized state, including a change from
    // minimized to maximized, because the state from before this change is compared.
    if (state == Qt::WindowMinimized)
        notify([](WindowListener *l) { l->onWindowMinimize(); });
    else if (previous == Qt::WindowMinimized)
        notify([](WindowListener *l) { l->onWindowRestore(); });
}
