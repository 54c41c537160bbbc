#pragma once
// The assistant's VPN tab: the mascot greets the user, takes a new user through the short
// onboarding (the experience choice, one visit to the chat) and then offers the private-server
// buttons. The server's sequences and their views live in PrivateServerSequences, which this
// screen holds with its own typewriter and controllers. The tab container keeps the screen
// alive while the other tabs are shown.

#include "core/base/scheduler.h"
#include "core/events/idle_manager.h"
#include "models/enums.h"
#include "screens/assistant/server/private_server_sequences.h"
#include "screens/assistant/widgets/zelvo_animation_controller.h"
#include "screens/assistant/widgets/zelvo_markdown_typewriter_controller.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class Route;

class AvatarZelvoVpnScreen : public ScreenState, public UserIdleDetection {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool onboardingComplete READ onboardingComplete NOTIFY changed)
    Q_PROPERTY(bool highlightChatButton READ highlightChatButton NOTIFY changed)
    Q_PROPERTY(bool showExperienceSelection READ showExperienceSelection NOTIFY changed)
    Q_PROPERTY(PrivateServerSequences *server READ server CONSTANT)
    Q_PROPERTY(ZelvoMarkdownTypewriterController *typewriter READ typewriter CONSTANT)
    Q_PROPERTY(ZelvoAnimationController *zelvoController READ zelvoController CONSTANT)

public:
    static constexpr qint64 periodicCheckMs = 7000;
    // The welcome and the onboarding wait in these steps while the first check runs.
    static constexpr qint64 checkingRetryMs = 2000;
    static constexpr qint64 welcomeDelayMs = 350;
    static constexpr qint64 onboardingStartMs = 1000;
    static constexpr qint64 onboardingStepMs = 7000;
    static constexpr qint64 wakeUpDelayMs = 50;
    static constexpr qint64 wakeUpTextMs = 7000;
    static constexpr qint64 laughEndMs = 5000;

    static inline const QString directChoice = QStringLiteral("avatar_direct");
    static inline const QString stepByStepChoice = QStringLiteral("avatar_step_by_step");
    static inline const QString classicChoice = QStringLiteral("classic");

    AvatarZelvoVpnScreen();
    ~AvatarZelvoVpnScreen() override;
    // The VPN tab's page in the assistant mode.
    static Route *makeTabRoute();

    OnboardingState onboardingState() const { return m_onboardingState; }
    bool onboardingComplete() const { return m_onboardingState == OnboardingState::onboardingComplete; }
    bool highlightChatButton() const { return m_highlightChatButton; }
    bool showExperienceSelection() const { return m_showExperienceSelection; }
    PrivateServerSequences *server() const { return m_server; }
    ZelvoMarkdownTypewriterController *typewriter() const { return m_typewriter; }
    ZelvoAnimationController *zelvoController() const { return m_zelvoController; }
    ZelvoAnimationController *serverController() const { return m_zelvoServerController; }
    ZelvoAnimationController *vmController() const { return m_zelvoVMAvatarController; }
    // A 7-second status check is running, and it is this screen's.
    bool periodicCheckRunning() const;

    // The view's actions.
    Q_INVOKABLE void openChat() { onOpenChat(); }
    Q_INVOKABLE void selectExperience(const QString &choice) { handleExperienceSelection(choice); }
    Q_INVOKABLE void switchToClassic() { onSwitchToClassic(); }
    Q_INVOKABLE void onMascotLaugh();
    Q_INVOKABLE void onMascotReleased();
    Q_INVOKABLE void reportActivity() { reportUserActivity(); }

    QCoro::Task<> loadOnboardingState();
    QCoro::Task<> checkInitialVpnState();
    QCoro::Task<> handleOnboardingResetNotification();
    QCoro::Task<> handleExperienceSelection(QString choice);
    QCoro::Task<> startFirstTimeOnboarding();
    QCoro::Task<> startRegularTyping();
    QCoro::Task<> onOpenChat();
    QCoro::Task<> handleReturnFromChat();
    QCoro::Task<> onSwitchToClassic();
    void startPeriodicVpnCheck();

    void onUserIdle() override;
    void onUserActive() override;

signals:
    void changed();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    void rebuild() { emit changed(); }
    void setOnboardingState(OnboardingState state);
    void type(const QString &key);
    void append(const QString &key);
    void setOverride(const std::optional<QString> &key);
    void play(AvatarAnimation animation);
    static void cancelPeriodicVpnCheck();
    void periodicTick();
    // Waits while the first status check runs; false when the screen went meanwhile, and then
    // nothing of it may be touched.
    QCoro::Task<bool> waitForCheckToEnd();

    ZelvoMarkdownTypewriterController *m_typewriter;
    OnboardingState m_onboardingState = OnboardingState::firstTime;
    bool m_highlightChatButton = false;
    bool m_showExperienceSelection = false;
    ZelvoAnimationController *m_zelvoController;
    ZelvoAnimationController *m_zelvoServerController;
    ZelvoAnimationController *m_zelvoVMAvatarController;
    PrivateServerSequences *m_server;

    bool m_started = false;
    zelvo::Timer m_wakeTextTimer;
    zelvo::Timer m_wakeEndTimer;
    zelvo::Timer m_wakePointTimer;
    zelvo::Timer m_laughEndTimer;
};
