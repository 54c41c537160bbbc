#pragma once
// The accessibility tree's interfaces for Qt Quick items.

namespace Shell {

// Installs, once, the interface that also reports an item's disabled state: Qt Quick's own gives
// plain items none, so a disabled button read as enabled.
void installAccessibleItems();

} // namespace Shell
