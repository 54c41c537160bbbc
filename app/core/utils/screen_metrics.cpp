/*
 * Keeps the first view size in a static optional. The getters give 312 by 812 until it is set, and
 * reset() empties it again.
 */
#include "core/utils/screen_metrics.h"

std::optional<QSizeF> ScreenMetrics::screenInfo;

bool ScreenMetrics::initialize(const QSizeF &viewSize)
{
    if (screenInfo)
        return false;
    screenInfo = viewSize;
    return true;
}

double ScreenMetrics::getScreenWidth() { return screenInfo ? screenInfo->width() : defaultWidth; }

double ScreenMetrics::getScreenHeight() { return screenInfo ? screenInfo->height() : defaultHeight; }

void ScreenMetrics::reset() { screenInfo.reset(); }
