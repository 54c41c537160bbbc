#pragma once
// The stand-in backend's in-memory model: every remote function the client calls, answered from
// one coherent state (networks with address ranges, devices with real WireGuard keys and
// configurations, hubs, exit nodes, private servers, pairing, join passes, enrolment keys,
// notifications, warnings, FAQ). No HTTP here: the server hands each opened request map to
// handle() and seals what it returns.

#include "model/crypto.h"
#include "model/entities.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::backend {

// The application's FAQ asset, built in: the FAQ listFaqConversations answers unless a file or a
// seed gives another.
extern const char *const kDefaultFaqText;

// Who called: the identity the handshake registered for the request's user id.
struct Caller {
    std::string userID;
    std::string wgPubKey;
    std::string edPubKey;
    Json device;               // the handshake's device record, or null
    std::string remoteAddress; // the peer address of the HTTP request
};

// What goes back: "data" (sealed by the server) and "error".
struct Reply {
    Json data;  // null: no data
    Json error; // text or null

    static Reply ok(Json data) { return {std::move(data), nullptr}; }
    static Reply fail(std::string error) { return {nullptr, std::move(error)}; }
    bool failed() const { return !error.is_null(); }
};

// The stand-in's switches. The environment may set five of them for a whole run:
// ZELVO_BACKEND_STATE_FILE, ZELVO_BACKEND_NETWORK_BASE, ZELVO_BACKEND_SERVER_DELAY_MS,
// ZELVO_BACKEND_FAQ_FILE and ZELVO_BACKEND_SERVER_ROUTES_STARTER (1).
struct ModelOptions {
    std::string networkBase = "10";        // networks get <base>.<n>.0.0/16
    std::string serverAddressBase = "127.0.10"; // public IPs of private servers: <base>.<n>
    std::int64_t serverReadyDelayMs = 15000; // a started private server lists its device after this
    // A private server that comes up serves the device that asked for it as its exit node at
    // once (the assistant's start relies on it; the classic screen asks for the use itself).
    bool serverRoutesStarter = false;
    std::int64_t pendingLifetimeMs = 600000; // a pairing request can be completed this long
    std::string faqFile;                   // FAQ document of listFaqConversations; the app's asset when empty
    std::string stateFile;                 // the state survives restarts here; memory only when empty
    std::function<std::int64_t()> clock;   // ms since 1970; the system clock when empty
    // Signs with the server's Ed25519 key (base64); the model's own key when empty.
    std::function<std::string(const std::string &)> sign;
    // Opens an envelope that a client sealed for the server inside a request map.
    std::function<std::optional<Json>(const Json &envelope, const Caller &caller)> openEnvelope;
};

class BackendModel {
public:
    explicit BackendModel(ModelOptions options = {});

    // The remote function names this model answers.
    std::vector<std::string> functions() const;
    // Never throws: a malformed request gives an error reply.
    Reply handle(const std::string &function, const Json &request, const Caller &caller);

    // Test and tooling commands, {"op": ...}; see control.cpp for the list.
    Json control(const Json &command);

    std::int64_t now() const;
    // The request log keeps the newest entries only, so a long run does not grow without bound.
    static constexpr std::size_t kRequestLogLimit = 1000;
    Json snapshot() const;
    void restore(const Json &snapshot);

private:
    using Handler = Reply (BackendModel::*)(const Json &, const Caller &);
    static const std::map<std::string, Handler> &handlers();
    static Json defaultRegions();
    static Json defaultFaq();

    // Network, hubs and devices.
    Reply setupNetwork(const Json &rq, const Caller &c);
    Reply listNetworkGroups(const Json &rq, const Caller &c);
    Reply editDevice(const Json &rq, const Caller &c);
    Reply createGroupForNetwork(const Json &rq, const Caller &c);
    Reply removeGroupFromNetwork(const Json &rq, const Caller &c);
    Reply deviceRemove(const Json &rq, const Caller &c);
    // Pairing.
    Reply devicePending(const Json &rq, const Caller &c);
    Reply devicePendingCheck(const Json &rq, const Caller &c);
    Reply addDevice(const Json &rq, const Caller &c);
    // What an administrator's entry of a pairing code does: adds the waiting device to the
    // network and marks its request processed. Throws when no device waits with the code.
    DeviceRec &acceptPending(NetworkRec &net, const std::string &code, const std::string &nickname);
    // Exit nodes.
    Reply useExitNode(const Json &rq, const Caller &c);
    Reply removeExitNode(const Json &rq, const Caller &c);
    Reply broadcastAsExitNode(const Json &rq, const Caller &c);
    Reply stopBroadcastAsExitNode(const Json &rq, const Caller &c);
    Reply getDevicePublicIP(const Json &rq, const Caller &c);
    // Private servers.
    Reply getAllVMRegions(const Json &rq, const Caller &c);
    Reply startZelvoVPNServer(const Json &rq, const Caller &c);
    // Enrolment keys.
    Reply listCertificates(const Json &rq, const Caller &c);
    Reply saveCertificate(const Json &rq, const Caller &c);
    Reply deleteCertificate(const Json &rq, const Caller &c);
    // Control: machines enrolled with a key ({"networkID", "certificateID", "devicesInUse"}).
    Json useCertificate(const Json &cmd);
    // Join passes.
    Reply validatePass(const Json &rq, const Caller &c);
    Reply redeemPass(const Json &rq, const Caller &c);
    // Account-wide.
    Reply getUserNotifications(const Json &rq, const Caller &c);
    Reply markNotificationsAsRead(const Json &rq, const Caller &c);
    Reply getWarnings(const Json &rq, const Caller &c);
    Reply listFaqConversations(const Json &rq, const Caller &c);

    // Shared pieces (backend_model.cpp).
    NetworkRec *network(const std::string &id);
    NetworkRec &networkOrThrow(const Json &rq, const char *key = "networkID");
    // A new network of the owner with its main hub; no device yet.
    NetworkRec &newNetwork(const std::string &name, const std::string &ownerID);
    bool isNetworkAdmin(const NetworkRec &net, const std::string &userID) const;
    void requireAdmin(const NetworkRec &net, const Caller &c) const;
    bool ownsDevice(const NetworkRec &net, const std::string &deviceID, const std::string &userID) const;
    std::string newNetworkPrefix() const;
    DeviceRec &addDeviceRecord(NetworkRec &net, DeviceRec device, const std::vector<std::string> &hubs);
    void removeDeviceRecord(NetworkRec &net, const std::string &deviceID);
    // Adds hubs and devices to a network (control.cpp, "populate"); the ids of the new hubs.
    Json populateNetwork(NetworkRec &net, const Json &spec);
    Json issueCertificate(const NetworkRec &net, const DeviceRec &device);
    Json deviceJson(const NetworkRec &net, const DeviceRec &device, bool withConfig) const;
    Json wgConfigJson(const NetworkRec &net, const DeviceRec &device) const;
    Json setupResponseJson(const NetworkRec &net, const DeviceRec &device, const std::string &msg) const;
    Json pendingJson(const PendingRec &pending);
    Json serverJson(const ServerRec &server) const;
    const DeviceRec *exitNodeServing(const NetworkRec &net, const std::string &deviceID) const;
    void notify(const std::string &userID, const std::string &title, const std::string &body, Json data);
    void completeDueServers();
    // The device that started the server uses it as exit node (serverRoutesStarter).
    void routeThroughServer(NetworkRec &net, const ServerRec &s);
    std::string sign(const std::string &text) const;
    void persist() const;

    ModelOptions m_options;
    Ed25519Signer m_ownSigner;
    std::int64_t m_clockOffsetMs = 0;
    // Set by {"op": "set", "clockFrozen": true}: the clock then moves only by advanceClock, as
    // a test's virtual clock does, and not with the real time its loopback traffic takes.
    std::optional<std::int64_t> m_frozenClockMs;

    std::vector<NetworkRec> m_networks;
    std::vector<PendingRec> m_pendings;
    std::vector<ServerRec> m_servers;
    std::vector<PassRec> m_passes;
    Json m_notifications = Json::object(); // user id → {notification id → record}
    Json m_warnings = Json::object();
    Json m_regions;
    Json m_faq;
    // What every network made from now on is populated with (a seed's "newNetworks").
    Json m_newNetworkSpec;

    struct Override {
        Reply reply;
        int times = 1; // < 0: until cleared
    };
    std::map<std::string, std::deque<Override>> m_overrides;
    Json m_requests = Json::array();

    friend struct ControlOps;
};

// A request value of the wrong kind or a refused operation: becomes the reply's "error".
struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace zelvo::backend
