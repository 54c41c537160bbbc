/*
 * Connects the tray icon to the window and the tunnels. initSystemTray() hooks the tray's event
 * and menu callbacks to handleEvent() and handleMenuItem(), which either show, focus or hide the
 * window or start exitApplication(). That coroutine waits for the tunnels to shut down and then
 * destroys the window. A shared alive flag, cleared in the destructor, tells a coroutine still
 * waiting that the controller is gone.
 */
#include "shell/tray_controller.h"

#include "shell/uuid_v1.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTrayController, "zelvo.tray")

TrayController::TrayController(SystemTray &tray, WindowControl &window, TunnelControl &tunnels)
    : m_tray(tray), m_window(window), m_tunnels(tunnels)
{
}

TrayController::~TrayController()
{
    *m_alive = false;
    // Keeps the tray from calling into a destroyed controller.
    m_tray.onEvent = nullptr;
    m_tray.onMenuItem = nullptr;
}

bool TrayController::initSystemTray(const QString &iconPath)
{
    // The callbacks are set before the icon exists, so events raised while it is being set up
    // already arrive; they stay set even if setup fails.
    m_tray.onEvent = [this](const QString &name) { handleEvent(name); };
    m_tray.onMenuItem = [this](const QString &key) { handleMenuItem(key); };
    const QString identifier = makeTimeBasedUuid().toString(QUuid::WithoutBraces);
    if (!m_tray.initSystemTray(identifier, QStringLiteral("system tray"), iconPath, QString()))
        return false;
    // Fixed English labels, as on every platform the application runs on.
    m_tray.setContextMenu({{QStringLiteral("show"), QStringLiteral("Show")},
                           {QStringLiteral("hide"), QStringLiteral("Hide")},
                           {QStringLiteral("exit"), QStringLiteral("Exit")}});
    return true;
}

void TrayController::handleEvent(const QString &eventName)
{
    if (eventName == QLatin1String("click")) {
        m_window.show();
        m_window.focus();
    } else if (eventName == QLatin1String("right-click")) {
        m_tray.popUpContextMenu();
    }
}

void TrayController::handleMenuItem(const QString &key)
{
    if (key == QLatin1String("show")) {
        m_window.show();
        m_window.focus();
    } else if (key == QLatin1String("hide")) {
        m_window.hide();
    } else if (key == QLatin1String("exit")) {
        // The returned task is not awaited here; m_exiting stops a second start while this one is
        // still running.
        exitApplication();
    }
}

QCoro::Task<> TrayController::exitApplication()
{
    if (m_exiting)
        co_return;
    // Set before the first wait, so a repeated "Exit" during shutdown returns at once; it is never
    // reset.
    m_exiting = true;
    // The copy lives in the coroutine frame, so it stays valid even if the controller is destroyed
    // during the wait.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        co_await m_tunnels.shutDown();
    } catch (const std::exception &error) {
        qCWarning(lcTrayController) << "stopping the tunnels failed:" << error.what();
    }
    if (!*alive)
        co_return;
    m_window.destroy();
}
