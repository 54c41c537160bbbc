/*
 * Runs the two window-wide message queues, snack bars and toasts, each a process-wide singleton
 * that QML and C++ share. show() adds to the queue and, when nothing is visible, showNext() moves
 * the front item into m_current and starts its timer. When that timer fires it calls
 * hideCurrent(), which shows the next item, so the queue drains one item at a time. Nothing is
 * queued until attach() has been called, and clear() turns that flag off again.
 */
#include "shell/snack_bar_messenger.h"

SnackBarMessenger &SnackBarMessenger::instance()
{
    static SnackBarMessenger *messenger = new SnackBarMessenger;
    return *messenger;
}

SnackBarMessenger *SnackBarMessenger::create(QQmlEngine *, QJSEngine *)
{
    SnackBarMessenger *messenger = &instance();
    // Keeps the QML engine from deleting the shared instance when the engine is torn down.
    QJSEngine::setObjectOwnership(messenger, QJSEngine::CppOwnership);
    return messenger;
}

bool SnackBarMessenger::show(SnackBar snackBar)
{
    if (!m_attached)
        return false;
    m_queue.push_back(std::move(snackBar));
    // While one is visible, the new item waits; hideCurrent() will bring it up.
    if (!m_visible)
        showNext();
    return true;
}

void SnackBarMessenger::hideCurrent()
{
    if (!m_visible)
        return;
    // Stopping first keeps the old timer from hiding the item that showNext() brings up next.
    m_timer.stop();
    m_visible = false;
    m_current = {};
    emit currentChanged();
    showNext();
}

void SnackBarMessenger::clear()
{
    m_queue.clear();
    m_timer.stop();
    m_visible = false;
    m_current = {};
    // After clear(), show() returns false until the root view calls attach() again.
    m_attached = false;
    emit currentChanged();
}

void SnackBarMessenger::showNext()
{
    if (m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    // Set before the signal, so bindings that read visible and text see the new item.
    m_visible = true;
    emit currentChanged();
    m_timer.startSingleShot(m_current.durationMs, [this] { hideCurrent(); });
    // Runs after the timer starts and m_visible is true, so a show() from inside onVisible only
    // queues.
    if (m_current.onVisible)
        m_current.onVisible();
}

ToastMessenger &ToastMessenger::instance()
{
    // A separate instance with its own queue, timer and attached flag, independent of the snack
    // bars.
    static ToastMessenger *messenger = new ToastMessenger;
    return *messenger;
}

ToastMessenger *ToastMessenger::create(QQmlEngine *, QJSEngine *)
{
    ToastMessenger *messenger = &instance();
    QJSEngine::setObjectOwnership(messenger, QJSEngine::CppOwnership);
    return messenger;
}
