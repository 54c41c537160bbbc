#include "shell/my_app.h"

#include "shell/app_contexts.h"
#include "shell/navigator.h"
#include "shell/route.h"
#include "shell/snack_bar_messenger.h"

MyApp &MyApp::instance()
{
    static MyApp *app = new MyApp;
    return *app;
}

MyApp *MyApp::create(QQmlEngine *, QJSEngine *)
{
    MyApp *app = &instance();
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

QUrl MyApp::rootView() { return viewUrl(QStringLiteral("Zelvomesh"), QStringLiteral("Main")); }

namespace {
std::function<Route *()> &startRoute()
{
    static std::function<Route *()> makeRoute;
    return makeRoute;
}
} // namespace

void MyApp::setStartRoute(std::function<Route *()> makeRoute) { startRoute() = std::move(makeRoute); }

void MyApp::onMounted()
{
    if (Navigator::instance().depth() == 0 && startRoute())
        Navigator::instance().push(startRoute()());
}

void MyApp::built()
{
    AppContexts::setLastBuildContext(this);
    Navigator::instance().attach();
    SnackBarMessenger::instance().attach();
}
