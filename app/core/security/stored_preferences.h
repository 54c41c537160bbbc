#pragma once
// Accessors of the stored choices (start tab, VPN mode, assistant onboarding and choices, the
// connected-video flag, recent regions) and of the user's data in the secure store (full name,
// local device nicknames).

#include "models/enums.h"
#include "models/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace Utils {

// The save accessors give the store's result.
bool saveTab(TabsEnum tab);
// AppState::currentTab when it is known, else the stored tab (vpn when none or not a tab name);
// the result becomes AppState::currentTab.
TabsEnum getCurrentTab();
// The stored start tab alone (vpn when none or not a tab name), whatever tab is current now.
TabsEnum getStoredTab();

bool saveVpnType(VpnTypeEnum type);
VpnTypeEnum getCurrentVpnType();

bool saveOnboardingState(OnboardingState state);
OnboardingState getCurrentOnboardingState();

bool saveAvatarExperienceChoice(const QString &choice);
// The stored choice when it is a non-empty text.
std::optional<QString> getAvatarExperienceChoice();
bool clearAvatarExperienceChoice();

bool saveProtectionChoiceSkipped(bool skipped);
bool getProtectionChoiceSkipped();

// True the first time ever (the flag is then stored), false once it is stored.
bool markConnectedVideoSeen();
// Whether the flag is stored; the connected video is marked seen only once it was shown.
bool connectedVideoSeen();

// {"regionName", "timestamp"} maps, newest first; empty on anything unreadable.
QList<Json> getRecentVpnRegions();
// Puts the region first (once) and keeps the three newest.
bool saveRecentVpnRegion(const QString &regionName);
bool clearRecentVpnRegions();

// AppState::userFullNameCache, else the stored full name (then cached).
std::optional<QString> getUserFullName();
// Replaces AppState::userSavedDeviceNamesMap by the stored nicknames; leaves it as it is when
// none are stored or they cannot be read.
void loadUserDeviceNames();
// Stores AppState::userSavedDeviceNamesMap unless it is empty (then nothing is written).
bool saveUserDeviceNames();

} // namespace Utils
