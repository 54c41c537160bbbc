#include "screens/main_page/tab_preferences.h"

#include "core/security/stored_preferences.h"

namespace {

class StoredTabPreferences final : public TabPreferences {
public:
    QCoro::Task<TabsEnum> getCurrentTab() override { co_return Utils::getCurrentTab(); }
    QCoro::Task<bool> saveTab(TabsEnum tab) override { co_return Utils::saveTab(tab); }
    QCoro::Task<VpnTypeEnum> getCurrentVpnType() override { co_return Utils::getCurrentVpnType(); }
};

TabPreferences *g_installed = nullptr;

} // namespace

TabPreferences &TabPreferences::instance()
{
    static StoredTabPreferences stored;
    return g_installed ? *g_installed : stored;
}

void TabPreferences::setInstance(TabPreferences *preferences) { g_installed = preferences; }
