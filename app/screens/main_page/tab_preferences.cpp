#include "screens/main_page/tab_preferences.h"

#include "core/helpers/app_state.h"

namespace {

// Until the stored preferences are in, the start tab and the VPN mode live for the process.
class ProcessTabPreferences final : public TabPreferences {
public:
    QCoro::Task<TabsEnum> getCurrentTab() override
    {
        if (AppState::currentTab == TabsEnum::unknown)
            AppState::currentTab = m_stored;
        co_return AppState::currentTab;
    }
    QCoro::Task<bool> saveTab(TabsEnum tab) override
    {
        AppState::currentTab = tab;
        m_stored = tab;
        co_return true;
    }
    QCoro::Task<VpnTypeEnum> getCurrentVpnType() override { co_return VpnTypeEnum::zelvo; }

private:
    TabsEnum m_stored = TabsEnum::vpn;
};

TabPreferences *g_installed = nullptr;

} // namespace

TabPreferences &TabPreferences::instance()
{
    static ProcessTabPreferences fallback;
    return g_installed ? *g_installed : fallback;
}

void TabPreferences::setInstance(TabPreferences *preferences) { g_installed = preferences; }
