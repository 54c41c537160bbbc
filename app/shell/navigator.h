#pragma once
// The application's one navigator: a stack of routes (pages, dialogs, bottom sheets) that the
// root view shows bottom to top. State classes push, replace and pop; views only forward the
// back key and barrier taps.

#include "shell/route.h"

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariant>
#include <functional>
#include <vector>

class Navigator : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY existsChanged)

public:
    enum Roles { RouteRole = Qt::UserRole + 1 };

    static Navigator &instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The root view shows the navigator; until then dialogs and overlays wait or drop.
    bool exists() const { return m_exists; }
    void setExists(bool exists);

    int depth() const { return int(m_routes.size()); }
    Route *top() const { return m_routes.empty() ? nullptr : m_routes.back(); }
    bool contains(const Route *route) const;

    // Takes ownership; the route's screen mounts now.
    Route *push(Route *route);
    // Pushes the new route, then removes the top one as it was before.
    Route *pushReplacement(Route *route, const QVariant &result = {});
    // Puts the new route in the place of `old` (wherever it is), which leaves with a null result.
    Route *replace(Route *old, Route *route);
    // Removes the top route; false when there is none.
    bool pop(const QVariant &result = {});
    // Removes the route wherever it is; false when it is not in the navigator.
    bool remove(Route *route, const QVariant &result = {});
    // Removes every route (tests; a new root).
    void clear();

    // The back key: closes the top route when it allows it and is not the last page.
    Q_INVOKABLE bool maybePop();
    // A tap on a route's barrier.
    Q_INVOKABLE bool barrierTapped(Route *route);
    Q_INVOKABLE void attach() { setExists(true); }

signals:
    void depthChanged();
    void existsChanged();

private:
    Navigator() = default;
    void insertAt(std::size_t row, Route *route);
    void takeAt(std::size_t row, const QVariant &result);
    void updateCovered();

    std::vector<Route *> m_routes;
    bool m_exists = false;
};
