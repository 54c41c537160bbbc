/*
 * Builds fixed sample listings for the benchmarks from integers alone, with no randomness, so
 * equal arguments give equal JSON. sampleListing splits the device indices into one run per hub,
 * deviceJson turns each index into a record whose fields vary with it, and the helpers above make
 * its fixed-shape texts.
 */
#include "sample_listing.h"

#include <QByteArray>

#include <array>

namespace zelvo::bench {

namespace {

QString hex(int n, int width) { return QString::number(n, 16).rightJustified(width, QLatin1Char('0')); }

// The base64 of the decimal digits of n * 7919 + salt, filled with 'A' to 43 characters and ended
// with "=". For n = 1 and salt 'n' (110) the digits are "8029", whose base64 "ODAyOQ==" gets 35
// 'A's after it.
std::string key44(int n, char salt)
{
    std::string k = QByteArray::number(n * 7919 + salt).toBase64().toStdString();
    k.resize(43, 'A');
    return k + "=";
}

std::string hubID(int h) { return QStringLiteral("hub-%1").arg(h, 2, 10, QLatin1Char('0')).toStdString(); }

// Names and models of different lengths, so the cards' texts are not all alike.
constexpr std::array kNames{"Studio laptop", "Pixel 8", "Living-room TV", "Attic NAS", "Office desktop",
                            "Raspberry Pi", "Kitchen speaker", "Build server with a rather long name", "iPad"};
constexpr std::array kModels{"windows - laptop", "android - pixel 8", "android - tv", "linux - nas",
                             "windows - desktop", "linux - pi", "linux - speaker", "linux - server", "ios - ipad"};

Json deviceJson(int n, int hub)
{
    const std::size_t kind = std::size_t(n) % kNames.size();
    Json device{{"deviceID", sampleDeviceID(n).toStdString()},
                {"deviceInfo", {{"name", std::string(kNames[kind]) + " " + std::to_string(n)}, {"model", kModels[kind]}}},
                {"nickname", key44(n, 'n') + key44(n, 'm')},
                // Every tenth entry is another user added to the network.
                {"isUser", n % 10 == 0},
                {"edPubKey", key44(n, 'e')},
                {"wgPubKey", key44(n, 'w')},
                {"ipDevice", "10.8." + std::to_string(n / 250) + "." + std::to_string(n % 250 + 2)},
                {"cert", {{"data", key44(n, 'c') + key44(n, 'd') + key44(n, 'f')},
                          {"dataHash", key44(n, 'h')},
                          {"signature", key44(n, 's') + key44(n, 't')}}},
                {"broadcastedAsExitNode", n % 500 == 7},
                {"isVPN", false},
                {"groupIDs", {{hubID(hub), true}}},
                {"groupAdminIDs", Json::object()},
                {"isNetworkAdmin", n == 0}};
    if (n % 250 == 7)
        device["exitNode"] = {{"listenPort", "51820"}, {"publicIp", "198.51.100." + std::to_string(n % 200 + 1)},
                              {"isInUse", false}};
    // n % 1000 == 3 implies n % 250 == 3, so a VPN server never also took the exit node set just
    // above.
    if (n % 1000 == 3) {
        device["isVPN"] = true;
        device["vmID"] = "vm-" + std::to_string(n);
        device["vmRegion"] = sampleRegion()["regionName"];
        device["exitNode"] = {{"listenPort", "51820"}, {"publicIp", "203.0.113." + std::to_string(n % 200 + 1)},
                              {"isInUse", true}};
    }
    return device;
}

} // namespace

QString sampleDeviceID(int n) { return QStringLiteral("d") + hex(n, 7) + QStringLiteral("-4b1e-9c3a-") + hex(n * 31, 12); }

Json sampleRegion()
{
    return Json{{"country", "Germany"}, {"city", "Frankfurt"}, {"isoCode", "DE"}, {"regionName", "europe-west3"}};
}

Json sampleListing(int devices, int hubs)
{
    Json groups = Json::object();
    for (int h = 0; h < hubs; ++h) {
        Json members = Json::object();
        // Integer division gives runs that cover every index once and differ in size by at most
        // one: 5000 in 50 hubs is 100 each, hub 3 holding 300 to 399. With no hubs the loop never
        // divides.
        for (int n = h * devices / hubs; n < (h + 1) * devices / hubs; ++n) {
            Json d = deviceJson(n, h);
            const std::string id = d["deviceID"].get<std::string>();
            members[id] = std::move(d);
        }
        groups[hubID(h)] = Json{{"groupID", hubID(h)}, {"networkID", "net-1"}, {"groupName", "Hub " + std::to_string(h)},
                                {"createdAt", 1700000000000}, {"updatedAt", 1700000000001},
                                {"admins", {{sampleDeviceID(0).toStdString(), true}}},
                                {"devices", std::move(members)}};
    }
    return Json{{"groups", std::move(groups)}, {"isNetworkAdmin", true}, {"networkData", nullptr}, {"found", true}};
}

} // namespace zelvo::bench
