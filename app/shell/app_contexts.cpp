#include "shell/app_contexts.h"

namespace AppContexts {

namespace {
ScreenContext g_lastBuildContext;
}

ScreenContext lastBuildContext() { return g_lastBuildContext; }

void setLastBuildContext(ScreenState *screen) { g_lastBuildContext = screen; }

} // namespace AppContexts
