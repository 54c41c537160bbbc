#pragma once
// Base of every screen's state class. A screen is mounted from the moment its view enters the
// application (its route is pushed, or its parent screen mounts it) until it leaves; delayed
// steps check mounted() before they touch anything, as they may run between the two.

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "shell/route.h"

class ScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are made by C++")
    Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)

public:
    explicit ScreenState(QObject *parent = nullptr);
    ~ScreenState() override;

    bool mounted() const { return m_mounted; }
    // The route that shows this screen, when it is a page of the navigator.
    Route *route() const { return m_route; }

    // Closes the route that shows this screen, or that of the screen it is part of.
    Q_INVOKABLE void closeRoute();

    // Called by the route or the parent screen; each runs its hook once.
    void mount();
    void dispose();

signals:
    void mountedChanged();

protected:
    // Start of the screen's life: timers, subscriptions, first loads.
    virtual void onMounted() {}
    // End of its life: stop what onMounted started.
    virtual void onDisposed() {}
    // Back to before its start, for a process-wide screen that a test starts again.
    void resetLifecycle()
    {
        m_mounted = false;
        m_disposed = false;
    }

private:
    friend class Route;
    bool m_mounted = false;
    bool m_disposed = false;
    QPointer<Route> m_route;
};

// A screen or nothing: the stand-in for a view context. Services that show something "on a
// context" take one and show nothing when it is gone or no longer mounted.
using ScreenContext = QPointer<ScreenState>;

inline bool isMounted(const ScreenContext &context) { return context && context->mounted(); }
