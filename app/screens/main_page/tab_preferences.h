#pragma once
// The stored preferences the tab container reads and writes: the start tab and the VPN mode.

#include "core/base/seam.h"
#include "models/enums.h"

#include <qcoro/qcorotask.h>

// The process's preferences; tests install a fake (not owned), nullptr restores the default.
class TabPreferences : public zelvo::Seam<TabPreferences> {
public:
    virtual ~TabPreferences() = default;

    // The process's current tab when one was set, else the stored start tab (vpn when none).
    virtual QCoro::Task<TabsEnum> getCurrentTab() = 0;
    virtual QCoro::Task<bool> saveTab(TabsEnum tab) = 0;
    // The stored VPN mode; the classic mode when none is stored.
    virtual QCoro::Task<VpnTypeEnum> getCurrentVpnType() = 0;
};

template <>
TabPreferences &zelvo::Seam<TabPreferences>::fallback();
