#pragma once
// What the stand-in backend remembers. Each record lists its fields once (visit), which gives both
// its snapshot writer and reader.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zelvo::backend {

using Json = nlohmann::ordered_json;

struct DeviceRec {
    std::string deviceID;
    std::string userID; // the account that registered it; empty for devices the stand-in runs
    Json deviceInfo;
    std::string nickname;
    bool isUser = false;
    std::string edPubKey;
    std::string wgPubKey;
    std::string ip;
    std::int64_t host = 0;
    std::int64_t listenPort = 51820;
    std::string publicIp;
    Json cert;
    std::string role = "Device";
    bool isNetworkAdmin = false;
    bool broadcastedAsExitNode = false;
    bool hasExitNode = false;
    std::string exitListenPort = "51820";
    std::vector<std::string> exitPeers; // devices using this one as exit node, in order
    // Of those, the ones that have listed their configuration since: their traffic leaves here.
    // Not kept across restarts; the next listing routes them again.
    std::vector<std::string> exitPeersRouted;
    bool isVPN = false;
    std::string vmID;
    std::string vmRegion;
    std::vector<std::string> groupIDs;
    std::vector<std::string> groupAdminIDs;
    std::int64_t createdAt = 0;

    template<class V> void visit(V &v)
    {
        v("deviceID", deviceID); v("userID", userID); v("deviceInfo", deviceInfo);
        v("nickname", nickname); v("isUser", isUser); v("edPubKey", edPubKey);
        v("wgPubKey", wgPubKey); v("ip", ip); v("host", host);
        v("listenPort", listenPort); v("publicIp", publicIp); v("cert", cert); v("role", role);
        v("isNetworkAdmin", isNetworkAdmin); v("broadcastedAsExitNode", broadcastedAsExitNode);
        v("hasExitNode", hasExitNode); v("exitListenPort", exitListenPort); v("exitPeers", exitPeers);
        v("isVPN", isVPN); v("vmID", vmID); v("vmRegion", vmRegion); v("groupIDs", groupIDs);
        v("groupAdminIDs", groupAdminIDs); v("createdAt", createdAt);
    }
};

struct HubRec {
    std::string groupID;
    std::string name;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    Json admins = Json::object(); // id → true
    std::vector<std::string> devices;

    template<class V> void visit(V &v)
    {
        v("groupID", groupID); v("name", name); v("createdAt", createdAt); v("updatedAt", updatedAt);
        v("admins", admins); v("devices", devices);
    }
};

struct NetworkRec {
    std::string networkID;
    std::string name;
    std::string ownerID;
    std::string prefix; // "10.7": the range 10.7.0.0/16, gateway 10.7.0.1
    std::int64_t nextHost = 2;
    std::int64_t createdAt = 0;
    std::int64_t planExpiration = 0;
    std::int64_t vpnStartedAt = 0; // 0: no private server
    std::vector<DeviceRec> devices;
    std::vector<HubRec> hubs;
    Json certificates = Json::object(); // enrolment keys by id

    template<class V> void visit(V &v)
    {
        v("networkID", networkID); v("name", name); v("ownerID", ownerID); v("prefix", prefix);
        v("nextHost", nextHost); v("createdAt", createdAt); v("planExpiration", planExpiration);
        v("vpnStartedAt", vpnStartedAt); v("devices", devices); v("hubs", hubs);
        v("certificates", certificates);
    }

    DeviceRec *device(const std::string &id);
    HubRec *hub(const std::string &id);
    std::string gateway() const { return prefix + ".0.1"; }
};

struct PendingRec {
    std::string pendingID;
    std::string codeHash;
    std::string deviceID;
    std::string userID;
    std::string wgPubKey;
    std::string edPubKey;
    Json deviceInfo;
    std::string publicIp;
    std::string status = "pending";
    std::int64_t createdAt = 0;
    std::string networkID;        // set once an administrator added it
    std::string assignedDeviceID; // its id in that network

    template<class V> void visit(V &v)
    {
        v("pendingID", pendingID); v("codeHash", codeHash); v("deviceID", deviceID);
        v("userID", userID); v("wgPubKey", wgPubKey); v("edPubKey", edPubKey);
        v("deviceInfo", deviceInfo); v("publicIp", publicIp); v("status", status);
        v("createdAt", createdAt); v("networkID", networkID); v("assignedDeviceID", assignedDeviceID);
    }
};

struct ServerRec {
    std::string vmID;
    std::string networkID;
    std::string deviceID;
    std::string ownerID; // the user who started it
    std::string region;
    std::string country;
    std::string zone;
    std::string publicIP;
    std::string status = "creating";
    std::int64_t createdAt = 0;
    std::int64_t readyAt = 0;
    bool listed = false; // its device is in the network
    std::string starterDeviceID; // the device that asked for it

    template<class V> void visit(V &v)
    {
        v("vmID", vmID); v("networkID", networkID); v("deviceID", deviceID); v("ownerID", ownerID);
        v("region", region); v("country", country); v("zone", zone); v("publicIP", publicIP);
        v("status", status); v("createdAt", createdAt); v("readyAt", readyAt); v("listed", listed);
        v("starterDeviceID", starterDeviceID);
    }
};

// Join pass: admits up to maxDevices devices of any network to the servers of an administrator's
// network.
struct PassRec {
    std::string code;
    std::string adminNetworkName;
    std::int64_t maxDevices = 1;
    std::int64_t remaining = 1;
    std::int64_t expiresAt = 0; // 0: never
    Json hubDevices = Json::object(); // id → {"deviceName"}
    Json redemptions = Json::array();

    template<class V> void visit(V &v)
    {
        v("code", code); v("adminNetworkName", adminNetworkName); v("maxDevices", maxDevices);
        v("remaining", remaining); v("expiresAt", expiresAt); v("hubDevices", hubDevices);
        v("redemptions", redemptions);
    }
};

// Snapshot writer and reader for any record with visit(); absent keys keep their defaults.
template<class T> Json recordToJson(const T &record);
template<class T> T recordFromJson(const Json &json);

namespace detail {

// A list of records (not of texts): written and read record by record.
template<class T> struct IsRecordList : std::false_type {};
template<class T> struct IsRecordList<std::vector<T>> : std::bool_constant<!std::is_same_v<T, std::string>> {};

struct Writer {
    Json &out;
    template<class F> void operator()(const char *key, const F &field)
    {
        if constexpr (IsRecordList<F>::value) {
            Json list = Json::array();
            for (const auto &item : field)
                list.push_back(recordToJson(item));
            out[key] = std::move(list);
        } else {
            out[key] = field;
        }
    }
};

struct Reader {
    const Json &in;
    template<class F> void operator()(const char *key, F &field)
    {
        auto it = in.find(key);
        if (it == in.end() || it->is_null())
            return;
        if constexpr (IsRecordList<F>::value) {
            field.clear();
            for (const auto &item : *it)
                field.push_back(recordFromJson<typename F::value_type>(item));
        } else if constexpr (std::is_same_v<F, Json>) {
            field = *it;
        } else {
            it->get_to(field);
        }
    }
};

} // namespace detail

template<class T> Json recordToJson(const T &record)
{
    Json out = Json::object();
    detail::Writer w{out};
    const_cast<T &>(record).visit(w);
    return out;
}

template<class T> T recordFromJson(const Json &json)
{
    T record;
    detail::Reader r{json};
    record.visit(r);
    return record;
}

} // namespace zelvo::backend
