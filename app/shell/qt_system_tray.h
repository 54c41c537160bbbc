#pragma once
// The tray without a widget toolkit: the platform's own tray icon where it has one (Windows, the
// status notifier items of Linux desktops, macOS), else an icon in an X11 XEmbed tray. Its menu
// is the platform's where it offers one, else a popup of our own. Without either tray there is
// no icon and the window alone remains.

#include "shell/system_tray.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPlatformMenu;
class QPlatformMenuItem;
class QPlatformSystemTrayIcon;
class QQmlEngine;
class TrayMenu;
class X11TrayIcon;

class QtSystemTray final : public QObject, public SystemTray {
    Q_OBJECT

public:
    // Makes the platform's tray icon, or null where it has none.
    using PlatformIconFactory = std::function<QPlatformSystemTrayIcon *()>;

    // The engine makes the popup menu; the factory defaults to the platform theme's.
    explicit QtSystemTray(QQmlEngine *engine, PlatformIconFactory makePlatformIcon = {});
    ~QtSystemTray() override;

    bool initSystemTray(const QString &identifier, const QString &title, const QString &iconPath,
                        const QString &toolTip) override;
    void setContextMenu(const QList<TrayMenuItem> &items) override;
    void popUpContextMenu() override;
    // A desktop notification from the tray icon, where the platform's icon can show one.
    void showMessage(const QString &title, const QString &body);

    enum class Kind { none, platform, x11 };
    Kind kind() const;
    // The popup menu, once the menu is our own.
    TrayMenu *popupMenu() const { return m_popup.get(); }
    X11TrayIcon *x11Icon() const { return m_x11Icon.get(); }

private:
    void report(const QString &eventName);
    void pressed(Qt::MouseButton button, QPoint globalPosition);

    QQmlEngine *m_engine;
    PlatformIconFactory m_makePlatformIcon;
    std::unique_ptr<QPlatformSystemTrayIcon> m_platformIcon;
    std::unique_ptr<QPlatformMenu> m_platformMenu;
    std::vector<std::unique_ptr<QPlatformMenuItem>> m_platformItems;
    std::unique_ptr<X11TrayIcon> m_x11Icon;
    std::unique_ptr<TrayMenu> m_popup;
    // Where the icon was last pressed: the popup opens there.
    std::optional<QPoint> m_lastPress;
};
