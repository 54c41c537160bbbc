/*
 * Tracks a screen's lifecycle with two flags. mount runs onMounted once, and dispose ends the
 * lifecycle for good, running onDisposed only if the screen was mounted. closeRoute removes the
 * nearest route found up the parent chain.
 */
#include "shell/screen_state.h"

#include "shell/navigator.h"

ScreenState::ScreenState(QObject *parent) : QObject(parent) {}

ScreenState::~ScreenState()
{
    // Subclass hooks are gone by now; dispose() is called by the route before deletion.
    m_mounted = false;
}

void ScreenState::mount()
{
    if (m_mounted || m_disposed)
        return;
    m_mounted = true;
    emit mountedChanged();
    onMounted();
}

void ScreenState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    const bool wasMounted = m_mounted;
    m_mounted = false;
    if (wasMounted) {
        emit mountedChanged();
        onDisposed();
    }
}

void ScreenState::closeRoute()
{
    // Starts at this object, so a nested state with no route of its own closes its ancestor
    // screen's route.
    for (QObject *object = this; object; object = object->parent()) {
        if (auto *screen = qobject_cast<ScreenState *>(object); screen && screen->route()) {
            Navigator::instance().remove(screen->route());
            return;
        }
    }
}
