#pragma once
// The tray on Qt's QSystemTrayIcon. It needs a QApplication (the runner makes one); without it,
// or without a tray on the desktop, there is no icon and the window alone remains.

#include "shell/system_tray.h"

#include <QObject>
#include <memory>

class QMenu;
class QSystemTrayIcon;

class QtSystemTray final : public QObject, public SystemTray {
    Q_OBJECT

public:
    QtSystemTray();
    ~QtSystemTray() override;

    bool initSystemTray(const QString &identifier, const QString &title, const QString &iconPath,
                        const QString &toolTip) override;
    void setContextMenu(const QList<TrayMenuItem> &items) override;
    void popUpContextMenu() override;
    // A desktop notification from the tray icon; nothing without one.
    void showMessage(const QString &title, const QString &body);

private:
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};
