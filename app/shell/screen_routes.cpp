#include "shell/screen_routes.h"

namespace ScreenRoutes {

// Nothing opens while a screen's factory is not set.
Route *makeJoinPass(const QString &code) { return joinPass ? joinPass(code) : nullptr; }
Route *makeSettingsPage() { return settingsPage ? settingsPage() : nullptr; }
Route *makeFaqVideos() { return faqVideos ? faqVideos() : nullptr; }

} // namespace ScreenRoutes
