#pragma once
// Control of the application's desktop window, as start-up and the tray use it. The Qt
// implementation drives the host's QQuickWindow; tests use a recording fake.

#include <QColor>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

class WindowListener {
public:
    virtual ~WindowListener() = default;
    // The close button while close is prevented.
    virtual void onWindowClose() {}
    virtual void onWindowMinimize() {}
    virtual void onWindowFocus() {}
    virtual void onWindowRestore() {}
};

class WindowControl {
public:
    virtual ~WindowControl() = default;

    // Listeners are not owned and must outlive the window control or be removed.
    virtual void addListener(WindowListener *listener) = 0;
    virtual void removeListener(WindowListener *listener) = 0;
    // Completes once the window can be shown (the next turn of the event loop at the earliest).
    virtual QCoro::Task<> waitUntilReadyToShow() = 0;
    // Completes once the shown window has drawn its first frame (at once when it has), or after
    // a while without one, as a window that is never exposed draws nothing.
    virtual QCoro::Task<> waitUntilFirstFrame() = 0;

    virtual void setTitleBarStyle(const QString &style) = 0;
    virtual void setSize(const QSize &size) = 0;
    // Centres the window in the visible area of the display under the pointer.
    virtual void center() = 0;
    virtual void setMinimumSize(const QSize &size) = 0;
    virtual void setMaximumSize(const QSize &size) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    // Hides the taskbar button where the platform allows it.
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void setMaximizable(bool maximizable) = 0;
    // While prevented, the close button reports onWindowClose instead of closing.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void hide() = 0;
    // Closes the window for good; the host's event loop ends with it.
    virtual void destroy() = 0;
    virtual bool isVisible() const = 0;
};
