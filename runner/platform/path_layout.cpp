/*
 * Windows layout: backslash separator, C:\Temp fallback, both program folders, no tunnel folder.
 */
#include "platform/environment.h"

namespace zelvo::platform {

PathLayout windowsPathLayout()
{
    return {'\\', "C:\\Temp", {"C:\\Program Files", "C:\\Program Files (x86)"}};
}

} // namespace zelvo::platform
