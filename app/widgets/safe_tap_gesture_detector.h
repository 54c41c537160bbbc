#pragma once
// The tap guard of every control whose action calls the backend or changes stored data: taps are
// ignored while the action runs and for `delay` ms after it. State classes use run(); views use
// the SafeTapGestureDetector control, which calls tap() with its JavaScript action (an action
// that returns a thenable, such as a QCoro::QmlTask, counts as running until it settles).

#include "core/base/scheduler.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <qcoro/qcorotask.h>

#include <functional>

class SafeTapGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(int delay READ delay WRITE setDelay NOTIFY delayChanged)
    Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)

public:
    static constexpr int defaultDelayMs = 300;

    explicit SafeTapGuard(QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    int delay() const { return m_delay; }
    void setDelay(int ms);
    QJSValue action() const { return m_action; }
    void setAction(const QJSValue &action);

    using Action = std::function<QCoro::Task<>()>;
    // Runs the action unless busy; false when the tap was ignored.
    bool run(Action action);

    // The view's tap: runs `action` unless busy.
    Q_INVOKABLE bool tap();
    // Enter and Select run the tap and count as handled; every other key is left alone.
    Q_INVOKABLE bool handleKey(int key);
    // The end of a JavaScript action that returned a thenable.
    Q_INVOKABLE void actionSettled();

signals:
    void busyChanged();
    void delayChanged();
    void actionChanged();

private:
    QCoro::Task<> runGuarded(Action action);
    void setBusy(bool busy);
    void finish();

    bool m_busy = false;
    bool m_waitingForJs = false;
    int m_delay = defaultDelayMs;
    QJSValue m_action;
    zelvo::Timer m_cooldown;
};
