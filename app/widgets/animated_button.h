#pragma once
// The state of AnimatedButton.qml: the press animation's direction and the timing of the tap
// action. The action runs 250 ms after a press that has ended (released or slid off) by then;
// a press held longer, or one that became a drag, runs nothing. The view animates the scale toward the direction set here.

#include "core/base/scheduler.h"

#include <QColor>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <memory>

class AnimatedButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QJSValue action READ action WRITE setAction NOTIFY actionChanged)
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY colorsChanged)
    // The gradient shown: the settings' colours, taken again at the end of every press.
    Q_PROPERTY(QList<QColor> colorsInUse READ colorsInUse NOTIFY colorsInUseChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    // The press animation runs toward 0.05 (scale 0.95) while set, back to 0 otherwise.
    Q_PROPERTY(bool forward READ forward NOTIFY forwardChanged)

public:
    static constexpr qint64 actionDelayMs = 250;
    static constexpr qint64 animationMs = 200;
    static constexpr double pressedDepth = 0.05;

    explicit AnimatedButtonState(QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QJSValue action() const { return m_action; }
    void setAction(const QJSValue &action);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor> &colors);
    QList<QColor> colorsInUse() const { return m_colorsInUse; }
    bool pressed() const { return m_pressed; }
    bool forward() const { return m_forward; }

    // C++ owners' action, used when no JavaScript action is set.
    void setCallback(std::function<void()> callback) { m_callback = std::move(callback); }

    Q_INVOKABLE void press();
    Q_INVOKABLE void release();
    // The pointer left the button while pressed.
    Q_INVOKABLE void cancel();
    // The press became a drag: it ends and its action does not run.
    Q_INVOKABLE void abort();

signals:
    void enabledChanged();
    void actionChanged();
    void colorsChanged();
    void colorsInUseChanged();
    void pressedChanged();
    void forwardChanged();

private:
    void setPressed(bool pressed);
    void setForward(bool forward);
    void runBack();
    void takeColors();

    bool m_enabled = true;
    QJSValue m_action;
    std::function<void()> m_callback;
    QList<QColor> m_colors;
    QList<QColor> m_colorsInUse;
    bool m_pressed = false;
    bool m_forward = false;
    bool m_inPress = false;
    // Shared with the pending action, which runs even when the button has gone meanwhile.
    std::shared_ptr<bool> m_pressedFlag = std::make_shared<bool>(false);
    // Set by abort() for the press in progress; each press gets its own.
    std::shared_ptr<bool> m_pressAborted = std::make_shared<bool>(false);
    zelvo::Timer m_backTimer;
    zelvo::Timer m_colorTimer;
};
