/*
 * Keeps a tap action from running again while it is busy. Tap runs the QML action and run runs a
 * C++ coroutine. Each sets busy, waits for its action to end, then stays busy for the delay before
 * clearing. A JavaScript action that returns a thenable frees the guard only when it settles,
 * through actionSettled. The keys Return, Enter and Select count as a tap.
 */
#include "widgets/safe_tap_gesture_detector.h"

#include <QJSEngine>
#include <qcoro/qcoroqmltask.h>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSafeTap, "zelvo.safetap")

SafeTapGuard::SafeTapGuard(QObject *parent) : QObject(parent) {}

void SafeTapGuard::setDelay(int ms)
{
    if (m_delay == ms)
        return;
    m_delay = ms;
    emit delayChanged();
}

void SafeTapGuard::setAction(const QJSValue &action)
{
    m_action = action;
    emit actionChanged();
}

bool SafeTapGuard::run(Action action)
{
    // Refused while busy or for an empty action; the return value tells the caller whether the
    // action started.
    if (m_busy || !action)
        return false;
    setBusy(true);
    // The task is not awaited here: the coroutine runs until its first suspension and then
    // finishes on its own.
    runGuarded(std::move(action));
    return true;
}

QCoro::Task<> SafeTapGuard::runGuarded(Action action)
{
    // The guard may be destroyed while the action is awaited; the QPointer keeps finish from
    // running on a destroyed object.
    QPointer<SafeTapGuard> self(this);
    try {
        co_await action();
    } catch (const std::exception &error) {
        qCWarning(lcSafeTap) << "tap action failed:" << error.what();
    } catch (...) {
        qCWarning(lcSafeTap) << "tap action failed";
    }
    if (self)
        self->finish();
}

bool SafeTapGuard::tap()
{
    if (m_busy)
        return false;
    setBusy(true);
    // A missing action still starts the cooldown, so even an empty tap blocks repeats for the
    // delay.
    if (!m_action.isCallable()) {
        finish();
        return true;
    }
    // An error thrown by the JavaScript action comes back as an error value rather than as an
    // exception.
    const QJSValue result = m_action.call();
    if (result.isError()) {
        qCWarning(lcSafeTap) << "tap action failed:" << result.toString();
        finish();
        return true;
    }
    const QJSValue then = result.property(QStringLiteral("then"));
    QJSEngine *engine = qjsEngine(this);
    // Only an object with a callable then, and only when an engine exists, makes the guard wait.
    // Any other result finishes at once.
    if (result.isObject() && then.isCallable() && engine) {
        m_waitingForJs = true;
        // Builds a JavaScript closure that calls actionSettled on this guard when the action's
        // then fires.
        const QJSValue settle = engine->evaluate(
            QStringLiteral("(function (guard) { return function () { guard.actionSettled(); }; })"))
                                    .call({engine->newQObject(this)});
        // Keep the guard owned by its QML parent, not by the JavaScript wrapper just made.
        QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
        // A task's then takes only its continuation; a promise's also takes the rejection,
        // so that a failed action frees the guard as well as a finished one.
        const bool task = result.toVariant().metaType() == QMetaType::fromType<QCoro::QmlTask>();
        then.callWithInstance(result, task ? QJSValueList{settle} : QJSValueList{settle, settle});
        return true;
    }
    finish();
    return true;
}

bool SafeTapGuard::handleKey(int key)
{
    // Other keys are left to the caller, which gets false.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Select)
        return false;
    // The key counts as handled even when the guard is busy and the tap is refused.
    tap();
    return true;
}

void SafeTapGuard::actionSettled()
{
    // Calls made while not waiting are ignored, so one action settling finishes the guard only
    // once.
    if (!m_waitingForJs)
        return;
    m_waitingForJs = false;
    finish();
}

void SafeTapGuard::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void SafeTapGuard::finish()
{
    // Busy is cleared only when the cooldown timer fires, m_delay ms after the action ended.
    m_cooldown.startSingleShot(m_delay, [this] { setBusy(false); });
}
