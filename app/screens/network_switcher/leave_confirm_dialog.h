#pragma once
// The confirmation before this device leaves the current network: removal at the backend, the
// tunnel stopped, the next network made current (or everything wiped when none is left), then
// the start screen. A removal the backend did not make stops the leave: the network stays, its
// tunnel comes back and the dialog offers the leave again. The network switcher and the
// settings screen show it.

#include "shell/screen_state.h"

#include <QString>
#include <functional>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class Route;

class LeaveConfirmDialog : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)

public:
    // The core calls of a leave, in their order; tests replace one to make it fail.
    struct Steps {
        std::function<QCoro::Task<bool>()> stopTunnel;
        std::function<QCoro::Task<bool>()> removeDeviceFromCurrentNetwork;
        std::function<QCoro::Task<>()> switchToNextNetwork;
        // The current network's tunnel again, after a leave that stopped.
        std::function<QCoro::Task<bool>()> restartTunnel;
    };
    static Steps coreSteps();
    static void setSteps(std::optional<Steps> steps);

    LeaveConfirmDialog() = default;
    // The dialog's route, for a caller that pushes it itself: neither a tap outside nor the back
    // key closes it.
    static Route *makeRoute();
    // Shown over the context as a dialog that a tap outside does not close; null when the
    // context is gone.
    static Route *show(const ScreenContext &context);

    bool leaving() const { return m_leaving; }

    // Closes with the result false.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE QCoro::QmlTask confirm();

    QCoro::Task<> leaveCurrentNetwork();
    // False when the backend did not remove this device (refused, failed or an error).
    QCoro::Task<bool> removeCurrentDeviceSelf();

signals:
    void leavingChanged();

private:
    bool m_leaving = false;
};
