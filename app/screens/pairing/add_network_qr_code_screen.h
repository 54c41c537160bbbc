#pragma once
// Joining an existing network from this device: a short-lived pairing code, as text and as a QR
// code, that an administrator enters or scans on one of the network's devices. The backend only
// sees the code's digest, registered as a pending request and polled until it was processed;
// then the network is stored and made current, its tunnel started, and the caller called back.

#include "core/base/scheduler.h"
#include "models/pending_response.h"
#include "shell/screen_state.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class AddNetworkQrCodeScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString pairingCode READ shownCode NOTIFY changed)
    Q_PROPERTY(QString qrText READ shownQrText NOTIFY changed)
    Q_PROPERTY(bool validating READ validating NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString failedTitleKey READ failedTitleKey NOTIFY changed)
    Q_PROPERTY(QString failedMessageKey READ failedMessageKey NOTIFY changed)

public:
    static constexpr int codeSeconds = 180;
    static constexpr qint64 tickMs = 1000;
    static constexpr int registrationAttempts = 3;
    // Each registration attempt takes at least this long.
    static constexpr qint64 attemptMinimumMs = 1400;
    static constexpr qint64 joinedHandBackMs = 2000;

    // `onJoined` runs 2 s after the join was stored and the tunnel started; the caller closes
    // the screen there.
    explicit AddNetworkQrCodeScreen(std::function<void()> onJoined);
    // A full-window page that only the exit dialog closes.
    static Route *makeRoute(std::function<void()> onJoined);

    int count() const { return m_count; }
    // The code as shown: "0" when there is none yet.
    QString shownCode() const { return m_code.value_or(QStringLiteral("0")); }
    QString shownQrText() const { return m_qrText.value_or(QString()); }
    bool validating() const { return m_validating; }
    bool failed() const { return m_failed; }
    // What the failed view says: the backend was not reached, or the join could not be stored
    // (no title then, the store's own text).
    QString failedTitleKey() const;
    QString failedMessageKey() const;
    bool timerActive() const { return m_timer.isActive(); }

    // Authentication, the first code, then the timer.
    QCoro::Task<> startTimer();
    // A new code and its registration; false after three registrations without a reply.
    QCoro::Task<bool> generateQRCode();
    // One poll, and the join when the request was processed.
    QCoro::Task<> checkPendingResponse();

    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void showExitConfirmationDialog();

signals:
    void changed();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    QCoro::Task<> sendPending();
    QCoro::Task<> runTryAgain();
    QCoro::Task<> renewCode();
    QCoro::Task<> join(PendingResponsePtr answer, QString deviceID);
    void tick();
    void showFailed();
    void showStoreFailed();

    std::function<void()> m_onJoined;
    zelvo::Timer m_timer;
    int m_count = codeSeconds;
    std::optional<QString> m_code;
    std::optional<QString> m_qrText;
    PendingResponsePtr m_pending;
    bool m_validating = true;
    bool m_failed = false;
    // The store's problem text when the join could not be stored; empty for an unreached backend.
    QString m_storeFailureKey;
    // A new code is being registered: ticks meanwhile do nothing, so no second one starts.
    bool m_generating = false;
    // A processed answer is being joined: later answers of overlapping polls are ignored.
    bool m_joining = false;
};
