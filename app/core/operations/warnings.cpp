/*
 * Picks the warning to show: the newest one that is active and not dismissed. Warnings that are
 * null, not yet started, expired or dismissed are skipped. The largest updatedAt wins, and a tie
 * goes to the one met later in the map. Any exception is logged and gives null.
 */
#include "core/operations/warnings.h"

#include "core/state/app_state.h"
#include "core/network/api_caller.h"
#include "core/network/api_caller_operations_support.h"
#include "core/base/scheduler.h"

QCoro::Task<WarningModelPtr> Utils::checkForWarnings()
{
    try {
        const auto warnings = co_await ApiCaller::shared().getWarnings();
        if (!warnings || warnings->isEmpty())
            co_return WarningModelPtr();
        const qint64 now = zelvo::nowMsSinceEpoch();
        WarningModelPtr newest;
        for (const auto &[id, warning] : *warnings) {
            // A warning is active when startsAt ≤ now < expiresAt. Example: with startsAt 100 and
            // expiresAt 200, now = 200 skips it while now = 199 keeps it.
            if (!warning || warning->startsAt > now || now >= warning->expiresAt
                || AppState::dismissedWarningIds.contains(id))
                continue;
            // Because the comparison is >=, an equal updatedAt replaces the earlier pick.
            if (!newest || warning->updatedAt >= newest->updatedAt)
                newest = warning;
        }
        co_return newest;
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "warning check failed:" << e.what();
        co_return WarningModelPtr();
    }
}
