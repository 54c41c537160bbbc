/*
 * Both getters first let ScreenMetrics take the current view size, then read the value it keeps.
 */
#include "theme/ds_sizes.h"

#include "core/utils/screen_metrics.h"
#include "theme/size_utils.h"

namespace {

void initialize(const ScreenContext &context)
{
    // A screen's view is the application window.
    const QSizeF viewSize = size_utils::currentViewSize();
    // An empty view size, as before a view source is installed, is skipped, which leaves the
    // metrics to a later call.
    if (isMounted(context) && !viewSize.isEmpty())
        ScreenMetrics::initialize(viewSize);
}

} // namespace

double DSSizes::getScreenWidth(const ScreenContext &context)
{
    initialize(context);
    return ScreenMetrics::getScreenWidth();
}

double DSSizes::getScreenHeight(const ScreenContext &context)
{
    initialize(context);
    return ScreenMetrics::getScreenHeight();
}
