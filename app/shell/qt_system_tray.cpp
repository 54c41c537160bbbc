#include "shell/qt_system_tray.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcTray, "zelvo.tray")

QtSystemTray::QtSystemTray() = default;

QtSystemTray::~QtSystemTray()
{
    if (m_icon)
        m_icon->setContextMenu(nullptr);
}

bool QtSystemTray::initSystemTray(const QString &identifier, const QString &title, const QString &iconPath,
                                  const QString &toolTip)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qCWarning(lcTray) << "no QApplication: running without a tray icon";
        return false;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(lcTray) << "the desktop has no system tray";
        return false;
    }
    m_icon = std::make_unique<QSystemTrayIcon>(QIcon(iconPath));
    m_icon->setObjectName(identifier);
    m_icon->setToolTip(toolTip);
    Q_UNUSED(title) // Qt's tray icons carry no title of their own.
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (!onEvent)
            return;
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            onEvent(QStringLiteral("click"));
            break;
        case QSystemTrayIcon::Context:
            onEvent(QStringLiteral("right-click"));
            break;
        case QSystemTrayIcon::DoubleClick:
            onEvent(QStringLiteral("double-click"));
            break;
        case QSystemTrayIcon::MiddleClick:
            onEvent(QStringLiteral("middle-click"));
            break;
        default:
            break;
        }
    });
    m_icon->show();
    return true;
}

void QtSystemTray::setContextMenu(const QList<TrayMenuItem> &items)
{
    if (!m_icon)
        return;
    m_menu = std::make_unique<QMenu>();
    for (const TrayMenuItem &item : items) {
        QAction *action = m_menu->addAction(item.label);
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] {
            if (onMenuItem)
                onMenuItem(key);
        });
    }
    m_icon->setContextMenu(m_menu.get());
}

void QtSystemTray::popUpContextMenu()
{
    // Where the platform opens the menu itself on a right click, it is open already.
    if (m_menu && !m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}

void QtSystemTray::showMessage(const QString &title, const QString &body)
{
    if (m_icon)
        m_icon->showMessage(title, body);
}
