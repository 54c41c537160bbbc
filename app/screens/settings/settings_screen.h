#pragma once
// The settings: leaving the network, the start tab, restarting the assistant's onboarding, the
// profile transfer and enrolment keys (network admins), the hidden support log, join passes,
// the privacy, help and support pages, and quitting. The third tab of the tab container, and a
// page of its own with a back arrow for the in-app settings link.

#include "models/enums.h"
#include "shell/screen_state.h"

#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class Route;

class SettingsScreen : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by C++")
    Q_PROPERTY(bool showBackButton READ showBackButton CONSTANT)
    Q_PROPERTY(bool showLog READ showLog NOTIFY showLogChanged)
    Q_PROPERTY(QString versionText READ versionText NOTIFY versionTextChanged)
    // The translation key of the start tab's name.
    Q_PROPERTY(QString defaultTabKey READ defaultTabKey NOTIFY defaultTabChanged)
    Q_PROPERTY(bool isNetworkAdmin READ isNetworkAdmin NOTIFY rebuilt)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY rebuilt)

public:
    static constexpr qint64 quitDelayMs = 4000;

    // Ends the process with the code once the quit notice has shown; tests replace it.
    static inline std::function<void(int code)> exitProcess;

    explicit SettingsScreen(bool showBackButton = false);
    ~SettingsScreen() override;
    // The tab's page, or (`showBackButton`) a page over others with a back arrow.
    static Route *makeRoute(bool showBackButton);

    bool showBackButton() const { return m_showBackButton; }
    bool showLog() const { return m_showLog; }
    QString versionText() const { return m_versionText; }
    TabsEnum defaultTab() const { return m_defaultTab; }
    QString defaultTabKey() const;
    // Worked out at every rebuild.
    bool isNetworkAdmin() const;
    int unreadCount() const;

    // A group listing is under way.
    bool fetchingGroups() const { return m_pendingFetches > 0; }

    // "Version: <version> (<build number>)".
    static QString applicationVersionText();
    // The hidden log item flips only on the configured code, exactly as typed.
    static bool isSupportAccessCode(const QString &text);

    QCoro::Task<> fetchGroups();
    void loadVersion();
    void loadDefaultTab();

    Q_INVOKABLE void showLeaveNetwork();
    Q_INVOKABLE void showDefaultTabDialog();
    Q_INVOKABLE void showInteractiveOnboardingDialog();
    Q_INVOKABLE void showOrvellaPassModal();
    Q_INVOKABLE void updateShowLog();
    Q_INVOKABLE void showLogScreen();
    Q_INVOKABLE void callCertificateList();
    Q_INVOKABLE void callZelvoProfileTransfer();
    Q_INVOKABLE void showNotifications();
    Q_INVOKABLE void openPrivacyPolicy();
    Q_INVOKABLE void openFaqVideos();
    // The two items whose tap lasts until their step ends.
    Q_INVOKABLE QCoro::QmlTask tapNeedHelp() { return openSupport(); }
    Q_INVOKABLE QCoro::QmlTask tapQuit() { return quitApp(); }
    QCoro::Task<> openSupport();
    // The current network's tunnel stops, the notice shows, and the process ends 4 s later.
    QCoro::Task<> quitApp();

    // From the dialogs and the sheet.
    void openOrvellaWithCode(const QString &code);
    QCoro::Task<> setDefaultTab(TabsEnum tab);
    void accessCodeEntered(const QVariant &result);
    // The onboarding dialog's reset: the assistant mode from its first state.
    static QCoro::Task<> resetOnboarding();

signals:
    void rebuilt();
    void showLogChanged();
    void versionTextChanged();
    void defaultTabChanged();

protected:
    void onMounted() override;
    void onDisposed() override;

private:
    void rebuild() { emit rebuilt(); }
    // The page a colleague's hook makes, else a marked placeholder.
    void pushHookOrPlaceholder(const std::function<Route *()> &hook, const QString &title, const QString &screenName);

    bool m_showBackButton;
    bool m_showLog = false;
    QString m_versionText;
    TabsEnum m_defaultTab = TabsEnum::home;
    int m_pendingFetches = 0;
    QMetaObject::Connection m_lifecycle;
};
