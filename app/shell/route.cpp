/*
 * Binds a QML view URL to a ScreenState the route owns. It relays the navigator's entered and left
 * calls to the screen's mount and dispose, and passes the result to the route's single popped
 * callback.
 */
#include "shell/route.h"

#include "shell/screen_state.h"

Route::Route(const QUrl &view, ScreenState *screen, Options options)
    : m_view(view), m_screen(screen), m_options(options)
{
    if (m_screen) {
        m_screen->setParent(this);
        m_screen->m_route = this;
    }
}

Route::Route(const QUrl &view, ScreenState *screen) : Route(view, screen, Options{}) {}

Route::~Route()
{
    if (m_screen)
        m_screen->dispose();
}

void Route::setCovered(bool covered)
{
    if (m_covered == covered)
        return;
    m_covered = covered;
    emit coveredChanged();
}

void Route::entered()
{
    if (m_screen)
        m_screen->mount();
}

void Route::left(const QVariant &result)
{
    if (m_screen)
        m_screen->dispose();
    // The callback is moved out and cleared before it runs, so it fires once and may install a new
    // one.
    if (auto callback = std::move(m_onPopped)) {
        m_onPopped = nullptr;
        callback(result);
    }
}

QUrl viewUrl(const QString &module, const QString &view)
{
    QString path = module;
    path.replace(QLatin1Char('.'), QLatin1Char('/'));
    return QUrl(QStringLiteral("qrc:/") + path + QLatin1Char('/') + view + QStringLiteral(".qml"));
}
