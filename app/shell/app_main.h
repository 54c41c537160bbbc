#pragma once
// The application's start-up, in order: translations, the application-data folder and the box
// store, the window (set up once it is ready, not awaited), the tray, desktop notifications, the
// account, the root view, and the fonts once the window has drawn its first frame.

#include "shell/desktop_notifier.h"
#include "shell/startup_steps.h"
#include "shell/system_tray.h"
#include "shell/tray_controller.h"
#include "shell/tunnel_control.h"
#include "shell/window_control.h"
#include "shell/window_setup.h"

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

struct AppPlatform {
    WindowControl &window;
    SystemTray &tray;
    DesktopNotifier &notifier;
    TunnelControl &tunnels;
    StartupSteps &steps;
    // Loads the fonts shipped with the application.
    std::function<void()> loadFonts;
    // Shows the root view; false when it could not be loaded.
    std::function<bool()> showRoot;
    // The tray icon's file.
    QString trayIconPath;
};

class AppMain {
public:
    explicit AppMain(AppPlatform platform);
    ~AppMain();

    // The whole start-up, to the fonts loaded after the first frame; true when the root view is shown.
    QCoro::Task<bool> run();

    // The application-data folder found at start-up.
    QString appDataFolderPath() const { return m_appDataFolderPath; }
    TrayController &tray() { return m_tray; }
    WindowSetup &windowSetup() { return m_windowSetup; }

private:
    AppPlatform m_platform;
    WindowSetup m_windowSetup;
    TrayController m_tray;
    QString m_appDataFolderPath;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
