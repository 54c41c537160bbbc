/*
 * Gives TabPreferences its default: a function-local static that forwards each call to the Utils
 * stored-preference helpers and returns their result from a coroutine with no suspension point.
 */
#include "screens/main_page/tab_preferences.h"

#include "core/security/stored_preferences.h"

namespace {

class StoredTabPreferences final : public TabPreferences {
public:
    QCoro::Task<TabsEnum> getCurrentTab() override { co_return Utils::getCurrentTab(); }
    QCoro::Task<bool> saveTab(TabsEnum tab) override { co_return Utils::saveTab(tab); }
    QCoro::Task<VpnTypeEnum> getCurrentVpnType() override { co_return Utils::getCurrentVpnType(); }
};

} // namespace

template <>
TabPreferences &zelvo::Seam<TabPreferences>::fallback()
{
    static StoredTabPreferences stored;
    return stored;
}
