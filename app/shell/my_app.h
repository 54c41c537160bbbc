#pragma once
// The root of the application: owns the navigator's first page (the splash) and attaches the
// navigator and the snack-bar messenger when its view is built. Deep links, the start-up
// reachability check and the server-warning overlay join it with the root's own issue.

#include "shell/screen_state.h"

#include <QQmlEngine>

#include <functional>

class Route;

class MyApp : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MyApp &instance();
    static MyApp *create(QQmlEngine *, QJSEngine *);

    // The root view file.
    static QUrl rootView();

    // Makes the first page (the splash). Given by the application, which links the screens:
    // the shell depends on none of them.
    static void setStartRoute(std::function<Route *()> makeRoute);

    // The root view was built.
    Q_INVOKABLE void built();

protected:
    void onMounted() override;

private:
    MyApp() = default;
};
