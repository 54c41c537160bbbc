/*
 * Drives a button's press animation for QML. press sets the forward and pressed flags and
 * schedules the action after actionDelayMs. release, cancel and the action itself let the
 * animation run back. Colour changes made during a press take effect only after a run-back
 * animation ends. Shared flags let the scheduled action see whether the button is still held or
 * the press was aborted, even after this object is gone.
 */
#include "widgets/animated_button.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAnimatedButton, "zelvo.animatedbutton")

AnimatedButtonState::AnimatedButtonState(QObject *parent) : QObject(parent) {}

void AnimatedButtonState::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void AnimatedButtonState::setAction(const QJSValue &action)
{
    // Emits even when the same value is set again.
    m_action = action;
    emit actionChanged();
}

void AnimatedButtonState::setColors(const QList<QColor> &colors)
{
    if (m_colors == colors)
        return;
    m_colors = colors;
    emit colorsChanged();
    // Outside a press the gradient follows its settings at once; during one, at its end.
    if (!m_inPress)
        takeColors();
}

void AnimatedButtonState::press()
{
    if (!m_enabled)
        return;
    // m_inPress defers colour changes until the run-back that follows this press has finished.
    m_inPress = true;
    // Stopping both timers keeps an earlier run-back or colour swap from cutting into this press.
    m_backTimer.stop();
    m_colorTimer.stop();
    setForward(true);
    setPressed(true);
    // Not owned by the button: the action runs even when the button was removed meanwhile.
    QPointer<AnimatedButtonState> self(this);
    const std::shared_ptr<bool> pressedFlag = m_pressedFlag;
    // Each press gets a fresh abort flag, so abort affects only the action of the latest press.
    m_pressAborted = std::make_shared<bool>(false);
    const std::shared_ptr<bool> aborted = m_pressAborted;
    const QJSValue action = m_action;
    const std::function<void()> callback = m_callback;
    zelvo::scheduler().singleShot(actionDelayMs, [self, pressedFlag, aborted, action, callback]() mutable {
        // The action runs only if the button was released before the delay ended; if it is still
        // held or was aborted, the action is skipped.
        if (*pressedFlag || *aborted)
            return;
        // A callable QML action takes precedence over the C++ callback, and a failing action is
        // only logged.
        if (action.isCallable()) {
            const QJSValue result = action.call();
            if (result.isError())
                qCWarning(lcAnimatedButton) << "button action failed:" << result.toString();
        } else if (callback) {
            callback();
        }
        // runBack needs the object, so it is skipped once the object is gone.
        if (self)
            self->runBack();
    });
}

void AnimatedButtonState::release()
{
    if (!m_pressed)
        return;
    setPressed(false);
    // The run-back starts actionDelayMs after release, whereas cancel runs it back at once.
    m_backTimer.startSingleShot(actionDelayMs, [this] { runBack(); });
}

void AnimatedButtonState::cancel()
{
    if (!m_pressed)
        return;
    setPressed(false);
    m_backTimer.stop();
    runBack();
}

void AnimatedButtonState::abort()
{
    *m_pressAborted = true;
    // Setting the flag stops the scheduled action even when the button was already released, in
    // which case cancel itself does nothing.
    cancel();
}

void AnimatedButtonState::runBack()
{
    setForward(false);
    m_colorTimer.startSingleShot(animationMs, [this] {
        // A press that began while this animation ran keeps colours deferred; otherwise the press
        // is over, and the new colours are taken.
        m_inPress = m_pressed;
        takeColors();
    });
}

void AnimatedButtonState::takeColors()
{
    if (m_colorsInUse == m_colors)
        return;
    m_colorsInUse = m_colors;
    emit colorsInUseChanged();
}

void AnimatedButtonState::setPressed(bool pressed)
{
    *m_pressedFlag = pressed;
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    emit pressedChanged();
}

void AnimatedButtonState::setForward(bool forward)
{
    if (m_forward == forward)
        return;
    m_forward = forward;
    emit forwardChanged();
}
