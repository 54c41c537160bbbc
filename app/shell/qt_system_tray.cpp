/*
 * Implements the tray on one of two back ends, chosen in initSystemTray. The first is the icon
 * from the platform factory, used when it reports a tray; otherwise an X11 icon is used, which
 * must dock. Both turn clicks into event names for report, which forwards them to onEvent, and
 * both record where the icon was pressed. setContextMenu builds a platform menu when the platform
 * icon can make one; otherwise it hands the items to a QML popup that popUpContextMenu opens at
 * the last press. kind() tells which back end is live from which pointer is set.
 */
#include "shell/qt_system_tray.h"

#include "shell/tray_menu.h"
#include "shell/x11_tray_icon.h"

#include <QCursor>
#include <QIcon>
#include <QLoggingCategory>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>

Q_LOGGING_CATEGORY(lcTray, "zelvo.tray")

namespace {

// Null when there is no platform theme or the theme makes no tray icon. This is the factory used
// when the constructor is given none.
QPlatformSystemTrayIcon *themeTrayIcon()
{
    QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    return theme ? theme->createPlatformSystemTrayIcon() : nullptr;
}

} // namespace

QtSystemTray::QtSystemTray(QQmlEngine *engine, PlatformIconFactory makePlatformIcon)
    : m_engine(engine), m_makePlatformIcon(makePlatformIcon ? std::move(makePlatformIcon) : themeTrayIcon)
{
}

QtSystemTray::~QtSystemTray()
{
    // The menu is detached before cleanup so that the icon no longer points at m_platformMenu,
    // which is destroyed with the other members after this body runs.
    if (m_platformIcon) {
        m_platformIcon->updateMenu(nullptr);
        m_platformIcon->cleanup();
    }
}

QtSystemTray::Kind QtSystemTray::kind() const
{
    if (m_platformIcon)
        return Kind::platform;
    return m_x11Icon ? Kind::x11 : Kind::none;
}

bool QtSystemTray::initSystemTray(const QString &identifier, const QString &title, const QString &iconPath,
                                  const QString &toolTip)
{
    Q_UNUSED(title) // tray icons carry no title of their own
    // Read only once there is a tray to show it: an icon file decodes all its sizes.
    m_platformIcon.reset(m_makePlatformIcon());
    if (m_platformIcon && m_platformIcon->isSystemTrayAvailable()) {
        m_platformIcon->setObjectName(identifier);
        m_platformIcon->init();
        m_platformIcon->updateIcon(QIcon(iconPath));
        m_platformIcon->updateToolTip(toolTip);
        connect(m_platformIcon.get(), &QPlatformSystemTrayIcon::contextMenuRequested, this,
                [this](QPoint globalPosition, const QPlatformScreen *) {
                    // Only records where the menu was asked for. The click itself arrives through
                    // activated as Context.
                    m_lastPress = globalPosition;
                });
        connect(m_platformIcon.get(), &QPlatformSystemTrayIcon::activated, this,
                [this](QPlatformSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                    case QPlatformSystemTrayIcon::Trigger:
                        report(QStringLiteral("click"));
                        break;
                    case QPlatformSystemTrayIcon::Context:
                        report(QStringLiteral("right-click"));
                        break;
                    case QPlatformSystemTrayIcon::DoubleClick:
                        report(QStringLiteral("double-click"));
                        break;
                    case QPlatformSystemTrayIcon::MiddleClick:
                        report(QStringLiteral("middle-click"));
                        break;
                    default:
                        break;
                    }
                });
        return true;
    }
    // An icon made without an available tray is dropped, so kind() does not report it.
    m_platformIcon.reset();

    if (!X11TrayIcon::trayAvailable()) {
        qCWarning(lcTray) << "the desktop has no system tray";
        return false;
    }
    m_x11Icon = std::make_unique<X11TrayIcon>(QIcon(iconPath));
    m_x11Icon->setTitle(identifier);
    connect(m_x11Icon.get(), &X11TrayIcon::pressed, this, &QtSystemTray::pressed);
    connect(m_x11Icon.get(), &X11TrayIcon::doubleClicked, this, [this] { report(QStringLiteral("double-click")); });
    // Docking can fail even after a tray was found. The icon is then dropped, and kind() stays
    // none.
    if (!m_x11Icon->dock()) {
        m_x11Icon.reset();
        return false;
    }
    return true;
}

void QtSystemTray::pressed(Qt::MouseButton button, QPoint globalPosition)
{
    m_lastPress = globalPosition;
    if (button == Qt::LeftButton)
        report(QStringLiteral("click"));
    else if (button == Qt::RightButton)
        report(QStringLiteral("right-click"));
    else if (button == Qt::MiddleButton)
        report(QStringLiteral("middle-click"));
}

void QtSystemTray::report(const QString &eventName)
{
    if (onEvent)
        onEvent(eventName);
}

void QtSystemTray::setContextMenu(const QList<TrayMenuItem> &items)
{
    if (kind() == Kind::none)
        return;
    if (m_platformIcon) {
        // Each call rebuilds the whole menu. The old menu is detached from the icon, and its items
        // are freed before the menu that holds them is replaced.
        m_platformIcon->updateMenu(nullptr);
        m_platformItems.clear();
        m_platformMenu.reset(m_platformIcon->createMenu());
    }
    if (m_platformMenu) {
        for (const TrayMenuItem &item : items) {
            // An item the menu cannot create is skipped, so the menu may end up with fewer entries
            // than items.
            std::unique_ptr<QPlatformMenuItem> entry(m_platformMenu->createMenuItem());
            if (!entry)
                continue;
            entry->setText(item.label);
            entry->setEnabled(true);
            entry->setVisible(true);
            // The key is captured by value, so the handler does not depend on items outliving this
            // call.
            connect(entry.get(), &QPlatformMenuItem::activated, this, [this, key = item.key] {
                if (onMenuItem)
                    onMenuItem(key);
            });
            // The menu receives a raw pointer while m_platformItems keeps ownership. A null
            // `before` appends the item at the end.
            m_platformMenu->insertMenuItem(entry.get(), nullptr);
            m_platformItems.push_back(std::move(entry));
        }
        m_platformIcon->updateMenu(m_platformMenu.get());
        return;
    }
    // Reached with the X11 icon, or with a platform icon that made no menu. Without an engine no
    // popup can be made, and the icon has no menu.
    if (!m_engine)
        return;
    if (!m_popup) {
        // Made on the first call and reused afterwards, so later calls only replace its items.
        m_popup = std::make_unique<TrayMenu>(*m_engine);
        m_popup->onChosen = [this](const QString &key) {
            if (onMenuItem)
                onMenuItem(key);
        };
    }
    m_popup->setItems(items);
}

void QtSystemTray::popUpContextMenu()
{
    // A platform menu is opened by the platform itself on a right click.
    if (!m_popup || m_popup->isOpen())
        return;
    // Opens where the icon was last pressed, or at the cursor when no press has been recorded yet.
    m_popup->popUp(m_lastPress.value_or(QCursor::pos()));
}

void QtSystemTray::showMessage(const QString &title, const QString &body)
{
    // Shown for 10,000 ms with the information icon. Without message support, only a log line
    // records the title.
    if (m_platformIcon && m_platformIcon->supportsMessages())
        m_platformIcon->showMessage(title, body, QIcon(), QPlatformSystemTrayIcon::Information, 10'000);
    else
        qCInfo(lcTray).noquote() << "no desktop notification without the platform's tray:" << title;
}
