// Backend operations of the private VPN server: the regions and the start.
#include "core/network/api_caller.h"

#include "core/base/log_excerpt.h"
#include "core/state/app_state.h"
#include "core/network/api_caller_operations_support.h"
#include "models/json_fields.h"
#include "core/security/crypto_device.h"

using namespace zelvo::operations;

// Another name for getAllVMPRegions.
QCoro::Task<std::shared_ptr<RegionList>> ApiCaller::getGCPRegions()
{
    co_return co_await getAllVMPRegions();
}

QCoro::Task<std::shared_ptr<RegionList>> ApiCaller::getAllVMPRegions()
{
    // The request is a fixed map, built from no state.
    Json request = Json{{"nothing", "nothing"}};
    const std::optional<Json> reply = co_await callRemote("getAllVMRegions", std::move(request));
    if (!reply)
        co_return std::shared_ptr<RegionList>();
    try {
        auto regions = std::make_shared<RegionList>();
        for (const auto &region : *reply) // keys are ignored
            regions->append(CountryRegionModel::fromJson(region));
        // AppState::allVMRegions is replaced only when every region reads. A failure leaves the
        // previous list in place.
        AppState::allVMRegions = regions;
        co_return regions;
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "getAllVMRegions: unreadable reply:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return std::shared_ptr<RegionList>();
    }
}

QCoro::Task<VirtualMachinePtr> ApiCaller::startZelvoVPNServer(QString region)
{
    const auto networkID = AppState::currentNetworkID();
    const auto deviceID = AppState::currentDeviceID();
    // A current network, a current device and a non-empty user id are all required before anything
    // is sealed.
    if (!networkID || !deviceID || !has(AppState::userID))
        co_return VirtualMachinePtr();
    const auto &data = AppState::currentNetworkData;
    // "expireAt" is JSON null when there is no network data or no plan expiration.
    const Json expireAt = data && data->planExpiration ? Json(*data->planExpiration) : Json(nullptr);
    const EncryptedObjectPtr sealed = Utils::encryptMapUsingTheServerKeyObject(
        Json{{"networkID", zelvo::json::write(*networkID)},
             {"ownerID", zelvo::json::write(*AppState::userID)},
             {"expireAt", expireAt}});
    // A map that can't be sealed with the server key ends in null with no remote call.
    if (!sealed)
        co_return VirtualMachinePtr();
    Json request = Json{{"cert", sealed->toJson()},
                        {"deviceID", zelvo::json::write(*deviceID)},
                        {"region", zelvo::json::write(region)},
                        {"networkID", zelvo::json::write(*networkID)}};
    co_return co_await callForRecord<VirtualMachine>("startZelvoVPNServer", std::move(request));
}
