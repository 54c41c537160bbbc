#include "shell/x11_tray_icon.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace {

constexpr int kIconSize = 22; // the size trays lay out for an icon

QPlatformNativeInterface *xcbInterface()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

} // namespace

X11TrayIcon::X11TrayIcon(const QIcon &icon) : m_icon(icon)
{
    // The name by which the xcb platform knows a tray icon's window.
    setObjectName(QStringLiteral("QSystemTrayIconSysWindow"));
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    QSurfaceFormat format = this->format();
    format.setAlphaBufferSize(8);
    setFormat(format);
    resize(kIconSize, kIconSize);
    // Trays that size icons by their minimum (GTK's) would leave one pixel otherwise.
    setMinimumSize(QSize(kIconSize, kIconSize));
    if (QPlatformNativeInterface *native = xcbInterface())
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen *)), this, SLOT(trayChanged(QScreen *)));
}

X11TrayIcon::~X11TrayIcon() = default;

bool X11TrayIcon::trayAvailable()
{
    QPlatformNativeInterface *native = xcbInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    return native && screen && native->nativeResourceForScreen(QByteArrayLiteral("traywindow"), screen);
}

bool X11TrayIcon::dock()
{
    if (!trayAvailable())
        return false;
    // The platform asks the tray to dock a window of this name as it makes its native window.
    create();
    // Mapped by the platform only once the tray has embedded it.
    show();
    return true;
}

void X11TrayIcon::trayChanged(QScreen *)
{
    // A tray that went takes its embedding with it: a new native window docks into the next one.
    if (!trayAvailable()) {
        hide();
        destroy();
    } else if (!handle()) {
        dock();
    }
}

void X11TrayIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area(QPoint(0, 0), size());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_icon.paint(&painter, area);
}

void X11TrayIcon::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->globalPosition().toPoint());
    event->accept();
}

void X11TrayIcon::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    event->accept();
}
