/*
 * Keeps the application's route stack as a list model with one row per route, which QML reads
 * through the single `route` role. Every change goes through insertAt and takeAt. Each wraps the
 * vector edit in the model's insert or remove notifications, recomputes which routes are covered,
 * signals the new depth and only then tells the route it entered or left. push, replace, pop,
 * remove and clear are built on those two. maybePop and barrierTapped use the top route's kind and
 * options to decide whether the back key or a barrier tap may pop it.
 */
#include "shell/navigator.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcNavigator, "zelvo.navigator")

Navigator &Navigator::instance()
{
    // A static pointer rather than a static object, so no destructor runs for the navigator at
    // program exit.
    static Navigator *navigator = new Navigator;
    return *navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    Navigator *navigator = &instance();
    // Without this, QML would take ownership of an object returned from a singleton factory and
    // could delete the shared instance.
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

int Navigator::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : depth();
}

QVariant Navigator::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= depth() || role != RouteRole)
        return {};
    return QVariant::fromValue(m_routes[index.row()]);
}

QHash<int, QByteArray> Navigator::roleNames() const
{
    return {{RouteRole, "route"}};
}

void Navigator::setExists(bool exists)
{
    if (m_exists == exists)
        return;
    m_exists = exists;
    emit existsChanged();
}

bool Navigator::contains(const Route *route) const
{
    return route && std::find(m_routes.begin(), m_routes.end(), route) != m_routes.end();
}

Route *Navigator::push(Route *route)
{
    if (!route || contains(route))
        return route;
    insertAt(m_routes.size(), route);
    return route;
}

// The new route is pushed before the old top is removed, so the depth never drops to zero in
// between.
Route *Navigator::pushReplacement(Route *route, const QVariant &result)
{
    Route *old = top();
    push(route);
    if (old)
        remove(old, result);
    return route;
}

Route *Navigator::replace(Route *old, Route *route)
{
    const auto it = std::find(m_routes.begin(), m_routes.end(), old);
    if (it == m_routes.end() || !route)
        return nullptr;
    // Inserting at row + 1 before taking row leaves the new route at old's index. For example,
    // with [A, B, C] and old = B, the vector becomes [A, B, N, C] and then [A, N, C].
    const std::size_t row = std::size_t(it - m_routes.begin());
    insertAt(row + 1, route);
    takeAt(row, {});
    return route;
}

bool Navigator::pop(const QVariant &result)
{
    if (m_routes.empty())
        return false;
    takeAt(m_routes.size() - 1, result);
    return true;
}

bool Navigator::remove(Route *route, const QVariant &result)
{
    const auto it = std::find(m_routes.begin(), m_routes.end(), route);
    if (it == m_routes.end())
        return false;
    takeAt(std::size_t(it - m_routes.begin()), result);
    return true;
}

void Navigator::clear()
{
    while (!m_routes.empty())
        takeAt(m_routes.size() - 1, {});
    setExists(false);
}

bool Navigator::maybePop()
{
    Route *route = top();
    if (!route || !route->backDismissible())
        return false;
    // A page that is the only route stays, so the back key never empties the stack.
    if (route->kind() == Route::Kind::Page && depth() == 1)
        return false;
    return pop();
}

bool Navigator::barrierTapped(Route *route)
{
    // Only the top route can be closed this way, and a page never can.
    if (!route || route != top() || route->kind() == Route::Kind::Page || !route->barrierDismissible())
        return false;
    return pop();
}

void Navigator::insertAt(std::size_t row, Route *route)
{
    route->setParent(this);
    beginInsertRows({}, int(row), int(row));
    m_routes.insert(m_routes.begin() + std::ptrdiff_t(row), route);
    endInsertRows();
    updateCovered();
    emit depthChanged();
    route->entered();
}

void Navigator::takeAt(std::size_t row, const QVariant &result)
{
    Route *route = m_routes[row];
    beginRemoveRows({}, int(row), int(row));
    m_routes.erase(m_routes.begin() + std::ptrdiff_t(row));
    endRemoveRows();
    updateCovered();
    emit depthChanged();
    // left runs after the model and depth already reflect the removal, so a popped callback sees
    // the stack without this route.
    route->left(result);
    // The view of the route goes first; the screen must outlive its bindings.
    route->deleteLater();
}

void Navigator::updateCovered()
{
    bool opaqueAbove = false;
    // Walks from top to bottom, and a route is covered once a page lies above it. For [P1 page, P2
    // page, D dialog], D and P2 stay uncovered and P1 becomes covered.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        (*it)->setCovered(opaqueAbove);
        if ((*it)->kind() == Route::Kind::Page)
            opaqueAbove = true;
    }
}
