#include "shell/app_main.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppMain, "zelvo.main")

AppMain::AppMain(AppPlatform platform)
    : m_platform(std::move(platform)), m_windowSetup(m_platform.window),
      m_tray(m_platform.tray, m_platform.window, m_platform.tunnels)
{
}

AppMain::~AppMain() { *m_alive = false; }

QCoro::Task<bool> AppMain::run()
{
    const std::shared_ptr<bool> alive = m_alive;
    // The steps handle no failure of their own: one that fails is logged and start-up goes on,
    // so the user still gets a window.
    try {
        co_await m_platform.steps.initTranslations();
    } catch (const std::exception &error) {
        qCWarning(lcAppMain) << "translations:" << error.what();
    }
    if (!*alive)
        co_return false;
    // Portrait orientation has no meaning on a desktop.

    try {
        m_appDataFolderPath = co_await m_platform.steps.findAppDataFolder();
        if (!*alive)
            co_return false;
        co_await m_platform.steps.initBoxStore(m_appDataFolderPath);
    } catch (const std::exception &error) {
        qCWarning(lcAppMain) << "application data:" << error.what();
    }
    if (!*alive)
        co_return false;

    m_windowSetup.initApplication();
    if (!m_tray.initSystemTray(m_platform.trayIconPath)) {
        // Without a tray a hidden window could never come back: closing it exits instead.
        qCWarning(lcAppMain) << "no tray icon: closing the window exits the application";
        m_windowSetup.setCloseAction([this] { m_tray.handleMenuItem(QStringLiteral("exit")); });
    }
    m_platform.notifier.setup(QString::fromLatin1(kNotifierAppName), QString::fromLatin1(kNotifierShortcutPolicy));

    bool account = false;
    try {
        account = co_await m_platform.steps.checkAuthentication();
    } catch (const std::exception &error) {
        qCWarning(lcAppMain) << "account:" << error.what();
    }
    if (!*alive)
        co_return false;
    if (!account)
        qCWarning(lcAppMain) << "the anonymous account could not be loaded or made";

    // The first view measures the window for the scaling of every screen: let it have its size.
    co_await m_windowSetup.waitUntilShown();
    if (!*alive)
        co_return false;
    const bool shown = m_platform.showRoot && m_platform.showRoot();
    if (!shown)
        qCCritical(lcAppMain) << "the root view could not be shown";

    // The splash draws no text: the fonts load once it is on screen, long before any page with
    // text, and text laid out meanwhile is laid out again with them.
    co_await m_platform.window.waitUntilFirstFrame();
    if (!*alive)
        co_return false;
    if (m_platform.loadFonts)
        m_platform.loadFonts();
    co_return shown;
}
