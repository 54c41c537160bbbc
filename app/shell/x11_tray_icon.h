#pragma once
// An icon in an X11 system tray (the freedesktop XEmbed tray protocol): a small window that the
// tray embeds. The xcb platform knows such a window by its object name: it gives it the tray's
// visual, asks the tray to dock it when it makes its native window, and maps it once embedded.

#include <QIcon>
#include <QPoint>
#include <QRasterWindow>

class QScreen;

class X11TrayIcon final : public QRasterWindow {
    Q_OBJECT

public:
    explicit X11TrayIcon(const QIcon &icon);
    ~X11TrayIcon() override;

    // True on X11 while a tray owns the display's tray selection.
    static bool trayAvailable();
    // Asks the tray to embed the icon; false without a tray.
    bool dock();

signals:
    void pressed(Qt::MouseButton button, QPoint globalPosition);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    // A tray came, went or was replaced: dock again into the new one.
    void trayChanged(QScreen *screen);

private:
    QIcon m_icon;
};
