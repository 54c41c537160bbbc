/*
 * Keeps the most recently built screen in a file-local variable, and gives the root as context
 * only while the navigator exists and the root is mounted.
 */
#include "shell/app_contexts.h"

#include "shell/my_app.h"
#include "shell/navigator.h"

namespace AppContexts {

namespace {
ScreenContext g_lastBuildContext;
}

ScreenContext lastBuildContext() { return g_lastBuildContext; }

void setLastBuildContext(ScreenState *screen) { g_lastBuildContext = screen; }

ScreenContext getNavigatorContext()
{
    if (!Navigator::instance().exists() || !MyApp::instance().mounted())
        return {};
    return &MyApp::instance();
}

} // namespace AppContexts
