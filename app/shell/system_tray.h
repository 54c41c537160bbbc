#pragma once
// The tray icon with its context menu. Events arrive by name ("click", "right-click", ...);
// menu items by their key.

#include <QList>
#include <QString>
#include <functional>

struct TrayMenuItem {
    QString key;
    QString label;
};

class SystemTray {
public:
    virtual ~SystemTray() = default;

    // False when the platform has no tray; the application then runs without one.
    virtual bool initSystemTray(const QString &identifier, const QString &title, const QString &iconPath,
                                const QString &toolTip) = 0;
    virtual void setContextMenu(const QList<TrayMenuItem> &items) = 0;
    virtual void popUpContextMenu() = 0;

    std::function<void(const QString &eventName)> onEvent;
    std::function<void(const QString &key)> onMenuItem;
};
