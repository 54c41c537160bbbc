// A large network's group listing read into AppState: 5,000 devices in 50 hubs, each device as
// the stand-in lists it (keys, certificate, hub memberships), this device with its full mesh
// configuration. Not part of the test suite; run it by hand.
#include "core/state/app_state.h"
#include "core/network/api_caller_operations_group_listing.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// 5,000 devices over 50 hubs; the listing loop puts device i in hub i % kHubs, so each hub holds
// 100.
constexpr int kDevices = 5000;
constexpr int kHubs = 50;

// SHA-256 of the decimal text of i, in base64: a 44-character key that is the same on every run
// and differs for different i.
std::string fakeKey(int i)
{
    return QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha256).toBase64().toStdString();
}

std::string address(int i) { return "10.1." + std::to_string((i + 2) / 256) + "." + std::to_string((i + 2) % 256); }

Json listing()
{
    Json groups = Json::object();
    for (int h = 0; h < kHubs; ++h) {
        const std::string hubID = "grp_" + std::to_string(h);
        Json devices = Json::object();
        // Stepping by kHubs from h puts each device in exactly one hub, so the reply lists each
        // device once.
        for (int i = h; i < kDevices; i += kHubs) {
            const std::string id = "device" + std::to_string(i);
            Json wgConfig = nullptr;
            // Only device0, the device the listing is read for, carries a mesh configuration, with
            // one peer for each of the other 4,999 devices, making it by far the largest record.
            if (i == 0) {
                Json peers = Json::array();
                for (int p = 1; p < kDevices; ++p)
                    peers.push_back({{"publicKey", fakeKey(p)}, {"endpoint", "127.0.0.1:51820"},
                                     {"allowedIPs", address(p) + "/32"}, {"preSharedKey", nullptr}});
                wgConfig = {{"interface", {{"privateKey", nullptr}, {"address", address(0) + "/32"}, {"listenPort", 51820}, {"dns", nullptr}}},
                            {"peers", peers}};
            }
            // 300 bytes of 'c' in base64, 400 characters, identical for every device.
            const std::string certData = QByteArray(300, 'c').toBase64().toStdString();
            devices[id] = Json{
                {"deviceID", id},
                {"deviceInfo", {{"name", "Linux"}, {"model", "linux - node " + std::to_string(i)}}},
                {"nickname", "device " + std::to_string(i)},
                {"decryptedNickname", nullptr},
                {"isUser", false},
                {"edPubKey", fakeKey(-i)},
                {"wgPubKey", fakeKey(i)},
                {"ipDevice", address(i)},
                {"cert", {{"data", certData}, {"dataHash", std::string(64, 'a')}, {"signature", std::string(88, 's')}}},
                {"exitNode", nullptr},
                {"broadcastedAsExitNode", false},
                {"isVPN", false},
                {"vmID", nullptr},
                {"vmRegion", nullptr},
                {"wgConfig", wgConfig},
                {"groupIDs", {{hubID, true}}},
                {"groupAdminIDs", Json::object()},
                {"isNetworkAdmin", i == 0},
            };
        }
        groups[hubID] = Json{{"groupID", hubID}, {"networkID", "net_1"}, {"groupName", "Hub " + std::to_string(h)},
                             {"createdAt", 1767603600000}, {"updatedAt", 1767603600000},
                             {"admins", {{"owner", true}}}, {"devices", devices}};
    }
    // found true and deviceID device0 match the device passed to applyGroupListing below, and
    // networkData supplies the plan fields.
    return Json{{"found", true}, {"deviceID", "device0"}, {"isNetworkAdmin", true},
                {"networkData", {{"planExpiration", 1770195600000}, {"networkID", "net_1"}, {"vpnStartedAt", nullptr}}},
                {"groups", groups}};
}

void setUpCurrentNetwork()
{
    // The ids match the reply, so AppState's current network is net_1 with device0, and owner is
    // both the setup's ownerID and AppState::userID.
    auto setup = NetworkSetupResponse::fromJson(Json{{"deviceID", "device0"}, {"networkID", "net_1"}, {"ownerID", "owner"}});
    auto network = std::make_shared<ZelvoNetworkModel>();
    network->networkID = QStringLiteral("net_1");
    network->deviceID = QStringLiteral("device0");
    network->networkSetupResponse = setup;
    AppState::userCurrentNetwork = network;
    AppState::userID = QStringLiteral("owner");
}

void BM_ReadListingIntoAppState(benchmark::State &state)
{
    setUpCurrentNetwork();
    // Built once outside the timed loop, so only reading the reply into AppState is measured.
    const Json reply = listing();
    for (auto _ : state) {
        auto hubs = zelvo::applyGroupListing(reply, QStringLiteral("device0"));
        benchmark::DoNotOptimize(hubs);
        // Each iteration checks that all 5,000 devices reached AppState, so a listing that fails
        // to read ends the run with an error instead of timing nothing.
        if (!hubs || AppState::userDevices->devices.size() != kDevices)
            state.SkipWithError("listing not read");
    }
    state.counters["devices"] = kDevices;
}
BENCHMARK(BM_ReadListingIntoAppState)->Unit(benchmark::kMillisecond);

// The same with the JSON text parsed first, as the reply arrives from the envelope.
void BM_ParseAndReadListing(benchmark::State &state)
{
    setUpCurrentNetwork();
    // Serialized once; each iteration then pays for parsing the text as well as reading it.
    const std::string text = listing().dump();
    state.counters["bytes"] = double(text.size());
    for (auto _ : state) {
        auto hubs = zelvo::applyGroupListing(Json::parse(text), QStringLiteral("device0"));
        benchmark::DoNotOptimize(hubs);
    }
}
BENCHMARK(BM_ParseAndReadListing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The Qt application object is created before any benchmark runs and lives until main returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
