#pragma once
// The start screen after the splash, and where the application returns when this device leaves
// or loses its network. Its start-up check makes sure an account exists, wipes older data once,
// restores the current network and its tunnel and then goes on to the tabs; without a network
// it offers the four ways to start.

#include "core/base/scheduler.h"
#include "shell/screen_state.h"

#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

class OnboardingScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool isDoneLoading READ isDoneLoading NOTIFY isDoneLoadingChanged)
    Q_PROPERTY(QUrl backgroundImage READ backgroundImage CONSTANT)
    // What went wrong with the stores in this process, said once; empty when nothing did.
    Q_PROPERTY(QString failureText READ failureText NOTIFY isDoneLoadingChanged)

public:
    static constexpr qint64 removalNoticeDelayMs = 1000;
    static constexpr qint64 wipeSettleMs = 2000;
    static constexpr qint64 pendingCodeDelayMs = 500;
    static constexpr qint64 joinedHandBackMs = 2000;

    explicit OnboardingScreen(bool wasRemovedFromNetwork) : m_wasRemovedFromNetwork(wasRemovedFromNetwork) {}
    static Route *makeRoute(bool wasRemovedFromNetwork);

    bool wasRemovedFromNetwork() const { return m_wasRemovedFromNetwork; }
    bool isDoneLoading() const { return m_isDoneLoading; }
    // The check has ended (shown the options or gone on to the tabs).
    bool checkEnded() const { return m_checkEnded; }
    QUrl backgroundImage() const;
    QString failureText() const { return m_failureText; }

    // The start-up check; runs once after the first frame.
    QCoro::Task<> checkExistent();

    Q_INVOKABLE void showQrCodeScreen();
    Q_INVOKABLE void onTapGetStarted(bool fromVPN);
    Q_INVOKABLE void onImportZelvoProfile();
    // After joining by pairing code: the tabs and the joined notice.
    void showInitialPage();

signals:
    void isDoneLoadingChanged();
    void checkEndedChanged();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    // The text of the store problem noted since it was last said, then none.
    static QString storeProblemText();
    void doneLoading();
    void endCheck();
    // The first handshake failed: the backend knows no key of this device, so every start
    // option would fail. Said in a dialog whose "OK" tries it again.
    void reportFailedHandshake();
    QCoro::Task<> retryHandshake();

    bool m_wasRemovedFromNetwork;
    bool m_noticeScheduled = false;
    bool m_isDoneLoading = false;
    bool m_checkStarted = false;
    bool m_checkEnded = false;
    QString m_failureText;
    zelvo::Timer m_noticeTimer;
    zelvo::Timer m_joinedTimer;
};

// The routes of the screens the start options open: the pairing screen (calls onJoined when it
// joined), the join-pass screen and the help-video player; the profile transfer screen in import
// mode through its hook (a PLACEHOLDER page while the hook is unset).
namespace OnboardingRoutes {
Route *pairingScreen(std::function<void()> onJoined);
Route *profileImport();
Route *helpVideoDifferent();
Route *joinPass(const QString &code);
} // namespace OnboardingRoutes
