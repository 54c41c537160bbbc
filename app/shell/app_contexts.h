#pragma once
// App-wide contexts for code that shows something without a screen of its own: the screen
// built most recently among the root, the tab container and the start screen.

#include "shell/screen_state.h"

namespace AppContexts {

ScreenContext lastBuildContext();
void setLastBuildContext(ScreenState *screen);

} // namespace AppContexts
