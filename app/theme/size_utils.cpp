/*
 * Scales design measures by the ratio of the window's logical size to the 390 × 801 design frame.
 * The source is a pair of callbacks held in file-level state. size() caches the first non-empty
 * answer, while height() subtracts insets that it reads at each call.
 */
#include "theme/size_utils.h"

#include <cmath>

namespace size_utils {

namespace {

ViewSource g_source;
std::optional<QSizeF> g_size;

} // namespace

void setViewSource(ViewSource source) { g_source = std::move(source); }

void reset()
{
    g_source = {};
    g_size.reset();
}

QSizeF size()
{
    if (g_size)
        return *g_size;
    const QSizeF measured = currentViewSize();
    // Until a size has been measured, the design size itself is returned, so every scale factor is
    // 1 and nothing is cached.
    if (measured.isEmpty())
        return {designWidth, designHeight};
    g_size = measured;
    return measured;
}

QSizeF currentViewSize() { return g_source.logicalSize ? g_source.logicalSize() : QSizeF(); }

double width() { return size().width(); }

double height()
{
    const QMarginsF insets = g_source.insets ? g_source.insets() : QMarginsF();
    // Example: a view 780 tall with top and bottom insets of 24 and 36 gives a usable height of
    // 720.
    return size().height() - insets.top() - insets.bottom();
}

// Example: in a view 780 wide, 100 design px become 100 × 780 / 390 = 200.
double getHorizontalSize(double px) { return px * width() / designWidth; }

double getVerticalSize(double px) { return px * height() / designHeight; }

double getSize(double px)
{
    const double vertical = getVerticalSize(px);
    const double horizontal = getHorizontalSize(px);
    // When either scale is NaN, the horizontal one is used without any comparison.
    const double smaller = (std::isnan(vertical) || std::isnan(horizontal)) ? horizontal
                                                                             : std::min(vertical, horizontal);
    // The result is cut toward zero, so 20.9 gives 20 and −3.7 gives −3.
    return std::trunc(smaller);
}

QMarginsF getMarginOrPadding(std::optional<double> left, std::optional<double> top,
                             std::optional<double> right, std::optional<double> bottom)
{
    return {getHorizontalSize(left.value_or(0)), getVerticalSize(top.value_or(0)),
            getHorizontalSize(right.value_or(0)), getVerticalSize(bottom.value_or(0))};
}

// Takes its arguments in the order left, right, top, bottom and reorders them for
// getMarginOrPadding.
QMarginsF getPadding(std::optional<double> left, std::optional<double> right, std::optional<double> top,
                     std::optional<double> bottom)
{
    return getMarginOrPadding(left, top, right, bottom);
}

// Takes right first and has no bottom parameter, so the bottom margin is always zero.
QMarginsF getMargin(std::optional<double> right, std::optional<double> left, std::optional<double> top)
{
    return getMarginOrPadding(left, top, right, {});
}

} // namespace size_utils
