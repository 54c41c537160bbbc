#pragma once
// Screen sizes for layouts: the size the first screen saw (ScreenMetrics).

#include "shell/screen_state.h"

class DSSizes {
public:
    DSSizes() = delete;

    // Lets the screen metrics take the size from the context's view (the first one wins), then
    // reads it; without a mounted context the metrics stay as they are.
    static double getScreenWidth(const ScreenContext &context = {});
    static double getScreenHeight(const ScreenContext &context = {});
};
