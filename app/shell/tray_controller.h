#pragma once
// The tray's behaviour: a click shows and focuses the window, a right click opens the menu
// "Show", "Hide", "Exit"; "Exit" stops every tunnel and waits for it before the window goes.

#include "shell/system_tray.h"
#include "shell/tunnel_control.h"
#include "shell/window_control.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class TrayController {
public:
    TrayController(SystemTray &tray, WindowControl &window, TunnelControl &tunnels);
    ~TrayController();

    // Creates the icon (a new time-based id, the title "system tray", no tooltip) and its menu.
    bool initSystemTray(const QString &iconPath);

    void handleEvent(const QString &eventName);
    void handleMenuItem(const QString &key);
    // Whether an exit is under way (the window goes once the tunnels stopped).
    bool exiting() const { return m_exiting; }

private:
    QCoro::Task<> exitApplication();

    SystemTray &m_tray;
    WindowControl &m_window;
    TunnelControl &m_tunnels;
    bool m_exiting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
