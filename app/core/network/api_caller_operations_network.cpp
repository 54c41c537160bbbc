// Backend operations on the network: its hubs and devices, and its creation.
#include "core/network/api_caller.h"

#include "core/base/log_excerpt.h"
#include "core/base/off_thread.h"
#include "core/state/app_state.h"
#include "core/state/network_generation.h"
#include "core/network/setup_request.h"
#include "core/network/api_caller_operations_support.h"
#include "core/network/api_caller_operations_group_listing.h"
#include "models/json_fields.h"

using namespace zelvo::operations;

namespace {

// Thousands of devices are read off the event loop's thread; a few stay where they are.
bool isLargeListing(const Json &reply)
{
    // Example: two hubs listing 150 and 60 devices give 210, which is at least 200, so the listing
    // is read off the thread. A device listed in two hubs counts twice.
    constexpr std::size_t kDevicesOffThread = 200;
    const auto groups = reply.find("groups");
    if (groups == reply.end() || !groups->is_object())
        return false;
    std::size_t devices = 0;
    // Hubs that are not maps, or that lack "devices", add nothing to the count.
    for (const auto &hub : *groups)
        if (const auto listed = hub.find("devices"); hub.is_object() && listed != hub.end())
            devices += listed->size();
    return devices >= kDevicesOffThread;
}

} // namespace

// Returns null with no call when there is no current network or device. The listing is read by one
// of three paths, and the generation is checked after each await. Failures in applying are logged
// and give null, though hubs installed before a network-data failure stay installed.
QCoro::Task<std::shared_ptr<GroupList>> ApiCaller::listGroups()
{
    const auto networkID = AppState::currentNetworkID();
    const auto deviceID = AppState::currentDeviceID();
    if (!networkID || !deviceID)
        co_return std::shared_ptr<GroupList>();
    // A listing of a network left meanwhile must not install its hubs and role in the one now
    // current, nor (answering "found": false) make the page leave it.
    const zelvo::NetworkGeneration generation = zelvo::NetworkGeneration::current();
    const char *const what = "listNetworkGroups";
    Json request = Json{{"networkID", zelvo::json::write(*networkID)},
                        {"deviceID", zelvo::json::write(*deviceID)}};
    std::optional<zelvo::json::Document> reply = co_await callRemoteForDocument("listNetworkGroups", std::move(request));
    // The call's await can span a switch of network, so the generation is checked before anything
    // is read.
    if (!reply || !generation.stillCurrent(what))
        co_return std::shared_ptr<GroupList>();
    zelvo::GroupListing listing;
    // A non-null root means the transport kept the reply parsed. Otherwise the plain values are
    // taken out for the other two paths.
    const bool keptParsed = reply->root() != nullptr;
    Json values = keptParsed ? Json() : reply->takeJson();
    if (keptParsed) {
        // A large listing, kept parsed: read straight into its records, off the thread.
        auto read = [reply = std::move(*reply), id = *deviceID]() mutable {
            zelvo::json::Document listed = std::move(reply); // freed on the worker
            return zelvo::readGroupListing(listed, id);
        };
        listing = co_await zelvo::offThread(std::move(read));
    } else if (isLargeListing(values)) {
        auto read = [values = std::move(values), id = *deviceID]() mutable {
            const Json listed = std::move(values); // freed on the worker
            return zelvo::readGroupListing(listed, id);
        };
        listing = co_await zelvo::offThread(std::move(read));
    } else {
        // A small listing is read inline, since moving it to a worker gains nothing.
        listing = zelvo::readGroupListing(values, *deviceID);
    }
    // The off-thread read is a second await, so the generation is checked again before anything is
    // applied.
    if (!generation.stillCurrent(what))
        co_return std::shared_ptr<GroupList>();
    try {
        co_return zelvo::applyGroupListing(std::move(listing));
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "listNetworkGroups: unreadable reply:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return std::shared_ptr<GroupList>();
    }
}

// True means only that the transport returned a map reply. The reply's contents are not checked.
QCoro::Task<bool> ApiCaller::editDeviceNameAndGroups(QString deviceID, QString deviceName,
                                                     OrderedMap<bool> groupAdminIDs, OrderedMap<bool> groupIDs,
                                                     bool shouldBeAdmin)
{
    const auto networkID = AppState::currentNetworkID();
    if (!networkID)
        co_return false;
    Json request = Json{{"deviceID", zelvo::json::write(deviceID)},
                        {"networkID", zelvo::json::write(*networkID)},
                        {"deviceName", zelvo::json::write(deviceName)},
                        {"groupIDs", zelvo::json::write(groupIDs)},
                        {"shouldBeAdmin", shouldBeAdmin},
                        {"groupAdminIDs", zelvo::json::write(groupAdminIDs)}};
    const std::optional<Json> reply = co_await callRemote("editDevice", std::move(request));
    co_return reply.has_value();
}

QCoro::Task<bool> ApiCaller::removeGroup(GroupModelPtr hub)
{
    // A hub that still lists devices is refused without a call. A hub whose devices map is null or
    // empty may be removed.
    if (!hub || (hub->devices && !hub->devices->isEmpty()))
        co_return false;
    Json request = Json{{"networkID", zelvo::json::write(hub->networkID)},
                        {"groupID", zelvo::json::write(hub->groupID)}};
    const std::optional<Json> reply = co_await callRemote("removeGroupFromNetwork", std::move(request));
    co_return reply.has_value();
}

QCoro::Task<bool> ApiCaller::createGroup(GroupModelPtr hub)
{
    if (!hub)
        co_return false;
    Json request = Json{{"networkID", zelvo::json::write(hub->networkID)},
                        {"groupName", zelvo::json::write(hub->groupName)},
                        {"admins", zelvo::json::write(hub->admins)},
                        {"devices", hub->devices ? zelvo::json::writeRecordMap(*hub->devices) : Json(nullptr)}};
    const std::optional<Json> reply = co_await callRemote("createGroupForNetwork", std::move(request));
    co_return reply.has_value();
}

QCoro::Task<NetworkSetupResponsePtr> ApiCaller::addUserOrDevice(QString codeToAdd, QString nickname,
                                                                NetworkSetupResponsePtr setup)
{
    if (!setup)
        co_return NetworkSetupResponsePtr();
    // The owner named by the network's certificate, else by the membership record, else this user.
    std::optional<QString> ownerID;
    // Decoding the certificate may throw. That is logged, and the owner is then taken from the
    // fallbacks below.
    try {
        if (const ZelvoCertificatePtr cert = setup->zelvoCertificate(); cert && !cert->ownerID.isEmpty())
            ownerID = cert->ownerID;
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "addDevice: certificate does not decode:" << zelvo::logExcerpt(std::string_view(e.what()));
    }
    // has() treats an empty text like an absent one, so an empty ownerID falls through to
    // AppState::userID.
    if (!ownerID && has(setup->ownerID))
        ownerID = setup->ownerID;
    if (!ownerID)
        ownerID = AppState::userID;
    Json request = Json{{"deviceID", zelvo::json::write(setup->deviceID)},
                        {"ownerID", zelvo::json::write(ownerID)},
                        {"networkID", zelvo::json::write(setup->networkID)},
                        {"codeToAdd", zelvo::json::write(codeToAdd)},
                        {"nickname", zelvo::json::write(nickname)}};
    co_return co_await callForRecord<NetworkSetupResponse>("addDevice", std::move(request));
}

QCoro::Task<bool> ApiCaller::removeDevice(QString deviceID, NetworkSetupResponsePtr setup)
{
    if (!setup)
        co_return false;
    Json request = Json{{"networkID", zelvo::json::write(setup->networkID)},
                        {"deviceID", zelvo::json::write(deviceID)}};
    const std::optional<Json> reply = co_await callRemote("deviceRemove", std::move(request));
    if (!reply)
        co_return false;
    const auto removed = reply->find("removed");
    // Only the boolean true counts; a text "true" is no confirmation.
    co_return removed != reply->end() && removed->is_boolean() && removed->get<bool>();
}

QCoro::Task<bool> ApiCaller::removeDeviceSelf(ZelvoNetworkModelPtr network)
{
    if (!network || !network->networkSetupResponse)
        co_return false;
    const NetworkSetupResponsePtr setup = network->networkSetupResponse;
    co_return co_await removeDevice(setup->deviceID, setup);
}

// The setup request is built inside the try, so a missing key pair or device record ends in null
// before any remote call.
QCoro::Task<NetworkSetupResponsePtr> ApiCaller::createNetwork()
{
    Json request;
    try {
        const NetworkSetupRequest setup = co_await Utils::getSetupRequestData(QStringLiteral("myZelvoNetwork"));
        request = setup.toJson();
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "setupNetwork failed:" << zelvo::logExcerpt(std::string_view(e.what()));
        co_return NetworkSetupResponsePtr();
    }
    co_return co_await callForRecord<NetworkSetupResponse>("setupNetwork", std::move(request));
}
