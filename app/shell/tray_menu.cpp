/*
 * Draws the tray icon's menu as a popup window built from a QML view. The window is created on the
 * first popUp() with this object as its menu property; it is then kept and reused. While the menu
 * is open, the mouse and keyboard are grabbed so that eventFilter() can close it on Escape or on a
 * press outside. choose() turns a row index from the view into the item's key and hands it to
 * onChosen.
 */
#include "shell/tray_menu.h"

#include "shell/route.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScreen>

Q_LOGGING_CATEGORY(lcTrayMenu, "zelvo.tray.menu")

TrayMenu::TrayMenu(QQmlEngine &engine) : m_engine(&engine) {}

// Defined here, where QQuickWindow is complete, so the unique_ptr can delete it; the header only
// declares the class.
TrayMenu::~TrayMenu() = default;

void TrayMenu::setItems(const QList<TrayMenuItem> &items)
{
    m_items = items;
    // The view reads its rows from labels; row i matches m_items[i], which is the index choose()
    // expects.
    emit labelsChanged();
}

QStringList TrayMenu::labels() const
{
    QStringList labels;
    for (const TrayMenuItem &item : m_items)
        labels << item.label;
    return labels;
}

bool TrayMenu::ensureWindow()
{
    if (m_window)
        return true;
    // The engine pointer clears itself when the engine is destroyed, and then no window can be
    // made.
    if (!m_engine)
        return false;
    QQmlComponent component(m_engine, viewUrl(QStringLiteral("Zelvomesh"), QStringLiteral("TrayMenuView")));
    // A component that is not ready, whether loading or in error, yields no object, and the error
    // is logged below.
    QObject *object = component.isReady()
                          ? component.createWithInitialProperties({{QStringLiteral("menu"), QVariant::fromValue(this)}})
                          : nullptr;
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        qCWarning(lcTrayMenu).noquote() << "the tray menu cannot be made:" << component.errorString();
        // Removes any object the view did produce that is not a window.
        delete object;
        return false;
    }
    m_window.reset(window);
    m_window->installEventFilter(this);
    return true;
}

void TrayMenu::popUp(QPoint globalPosition)
{
    // With no items nothing opens, not even the window.
    if (m_items.isEmpty() || !ensureWindow())
        return;
    QScreen *screen = QGuiApplication::screenAt(globalPosition);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size = m_window->size();
    QPoint corner = globalPosition;
    if (screen) {
        // Trays sit at an edge: open away from it.
        const QRect area = screen->availableGeometry();
        // Flips to the other side of the pointer when the window would cross the edge; for
        // example, with x 1900, width 200 and right edge 1919, 1900+200 exceeds 1920, so x becomes
        // 1700.
        if (corner.x() + size.width() > area.right() + 1)
            corner.rx() -= size.width();
        if (corner.y() + size.height() > area.bottom() + 1)
            corner.ry() -= size.height();
        // qMax keeps the upper bound at least as large as the lower one, so a window larger than
        // the area is pinned to the area's left or top edge.
        corner.setX(qBound(area.left(), corner.x(), qMax(area.left(), area.right() + 1 - size.width())));
        corner.setY(qBound(area.top(), corner.y(), qMax(area.top(), area.bottom() + 1 - size.height())));
        m_window->setScreen(screen);
    }
    m_window->setPosition(corner);
    m_window->show();
    m_window->requestActivate();
    // Presses anywhere come here while it is open, so that one outside can close it.
    grabInput(true);
}

void TrayMenu::grabInput(bool grab)
{
    // A display drawn off screen has no pointer of its own to grab.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    m_window->setMouseGrabEnabled(grab);
    m_window->setKeyboardGrabEnabled(grab);
}

bool TrayMenu::isOpen() const { return m_window && m_window->isVisible(); }

void TrayMenu::choose(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The key is copied before close(), so onChosen runs with the menu already hidden and can open
    // it again.
    const QString key = m_items.at(index).key;
    close();
    if (onChosen)
        onChosen(key);
}

void TrayMenu::close()
{
    if (!m_window || !m_window->isVisible())
        return;
    // The grab is released before hiding, so input is not left captured by a hidden window.
    grabInput(false);
    m_window->hide();
}

bool TrayMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.get()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *press = static_cast<QMouseEvent *>(event);
            // Press positions are relative to the window; a press outside its own rectangle is one
            // that reached it through the grab.
            if (!QRectF(QPointF(0, 0), m_window->size()).contains(press->position())) {
                close();
                // Consumed, so the press that closes the menu does nothing else.
                return true;
            }
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
