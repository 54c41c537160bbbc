#pragma once
// The pages that the root opens from links. The application sets each factory (the shell links
// no screen); a marked placeholder page stands in for a screen that does not exist yet.

#include <QString>
#include <functional>

class Route;

namespace ScreenRoutes {

// The join-pass screen with its initial code.
inline std::function<Route *(const QString &code)> joinPass;
// The settings screen as a page of its own, with its back arrow.
inline std::function<Route *()> settingsPage;
// The help-video list.
inline std::function<Route *()> faqVideos;

// The enrolment-key list.
inline std::function<Route *()> certificateList;
// The profile transfer screen; `importOnly` for the start screen's recovery.
inline std::function<Route *(bool importOnly)> profileTransfer;
// The notification list.
inline std::function<Route *()> notifications;
// The assistant's chat, pushed by the assistant home screen, which waits until it is popped.
inline std::function<Route *()> avatarChat;

Route *makeJoinPass(const QString &code);
Route *makeSettingsPage();
Route *makeFaqVideos();

} // namespace ScreenRoutes
