#pragma once
// The root's snack-bar messenger: shows one snack bar at a time at the bottom of the window,
// the next ones queued behind it. The root view attaches it when it is built. Toasts, the
// banners on the navigator's overlay layer, queue the same way (ToastMessenger).

#include "core/base/scheduler.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <deque>
#include <functional>

class SnackBarMessenger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool visible READ visible NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)

public:
    static constexpr qint64 defaultDurationMs = 4000;

    static SnackBarMessenger &instance();
    static SnackBarMessenger *create(QQmlEngine *, QJSEngine *);

    // The messenger of the root; false until the root view is built.
    bool attached() const { return m_attached; }
    Q_INVOKABLE void attach() { m_attached = true; }

    struct SnackBar {
        QString text;
        qint64 durationMs = defaultDurationMs;
        // Runs when the snack bar becomes visible.
        std::function<void()> onVisible;
    };
    // Queues the snack bar; false (nothing queued) while no root is attached.
    bool show(SnackBar snackBar);
    // Hides the visible snack bar; the next one in the queue follows.
    Q_INVOKABLE void hideCurrent();
    // Drops the queue and the visible one (tests).
    void clear();

    bool visible() const { return m_visible; }
    QString text() const { return m_current.text; }
    int queued() const { return int(m_queue.size()); }

signals:
    void currentChanged();

protected:
    SnackBarMessenger() = default;

private:
    void showNext();

    bool m_attached = false;
    bool m_visible = false;
    SnackBar m_current;
    std::deque<SnackBar> m_queue;
    zelvo::Timer m_timer;
};

// The toasts over the root navigator: information banners at the top of the window.
class ToastMessenger : public SnackBarMessenger {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qint64 toastDurationMs = 4000;

    static ToastMessenger &instance();
    static ToastMessenger *create(QQmlEngine *, QJSEngine *);

private:
    ToastMessenger() = default;
};
