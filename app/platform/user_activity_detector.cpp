/*
 * Reports pointer, wheel, gesture and touch input that lands on the item to UserIdleManager. It
 * filters its window's events without consuming them. watch moves the filter whenever the item's
 * window changes, so only the current window is filtered.
 */
#include "platform/user_activity_detector.h"

#include "core/events/idle_manager.h"

#include <QQmlEngine>
#include <QQuickWindow>

// A parent given here puts the item into its window before this class's itemChange exists.
UserActivityDetector::UserActivityDetector(QQuickItem *parent) : QQuickItem(parent) { watch(window()); }

// Removes the filter so the window no longer calls into a destroyed item.
UserActivityDetector::~UserActivityDetector() { watch(nullptr); }

void UserActivityDetector::registerQmlType(const char *uri)
{
    qmlRegisterType<UserActivityDetector>(uri, 1, 0, "UserActivityDetector");
}

void UserActivityDetector::itemChange(ItemChange change, const ItemChangeData &value)
{
    // ItemSceneChange carries the new window, which is null when the item leaves its scene.
    if (change == ItemSceneChange)
        watch(value.window);
    QQuickItem::itemChange(change, value);
}

void UserActivityDetector::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool UserActivityDetector::isOverMe(QPointF scenePosition) const
{
    // A hidden detector reports nothing, and the scene point is mapped into the item's coordinates
    // before the hit test.
    return isVisible() && contains(mapFromScene(scenePosition));
}

bool UserActivityDetector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    bool activity = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::NativeGesture:
        activity = isOverMe(static_cast<QSinglePointEvent *>(event)->scenePosition());
        break;
    case QEvent::MouseMove: {
        // Moves count while a button is down (drags), as with a finger on the screen.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        activity = mouse->buttons() != Qt::NoButton && isOverMe(mouse->scenePosition());
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        // Any one touch point over the item is enough, and the || stops testing after the first.
        for (const auto &point : static_cast<QTouchEvent *>(event)->points())
            activity = activity || isOverMe(point.scenePosition());
        break;
    default:
        break;
    }
    if (activity)
        UserIdleManager::shared().reportActivity();
    // Always false, so every event still reaches the items under the detector.
    return false;
}
