#pragma once
// The protocol side of the stand-in: the handshake, opening and verifying every request with the
// device key registered for its user id, dispatch to the operation table, sealed replies, the
// request log and injected faults. No sockets here; the listeners hand each request in.

#include "server/operations.h"
#include "server/server_keys.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelvo::backend {

struct HttpRequest {
    int listener = 0;      // 0 main, 1.. relays
    std::string function;  // the path after the endpoint and "/"
    std::string userHeader; // "x-zelvo-userid"
    std::string body;
    std::string remoteAddress;
};

struct HttpReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // A body kept by a fault, sent without a copy (it can be hundreds of megabytes); used in
    // place of `body` when set.
    std::shared_ptr<const std::string> keptBody;
    bool chunked = false; // sent without a Content-Length, in chunks
    int delayMs = 0;      // wait this long before answering
};

// One injected fault; see README.md for the command that adds it.
struct Fault {
    enum class Kind { status403, json500, html500, badSignature, nullData, error, delay, reply };
    Kind kind = Kind::json500;
    int listener = -1;          // -1 any
    std::string function = "*"; // "*" any
    int remaining = 1;          // < 0: until cleared
    std::string text;           // the error text of json500 and error
    int ms = 0;                 // delay
    int status = 200;           // reply
    // reply: the whole body as it is, written out once when the fault is added, and its
    // "error" for the log
    std::shared_ptr<const std::string> body;
    Json bodyError;
    bool chunked = false;       // reply: sent without a Content-Length
};

class BackendService {
public:
    explicit BackendService(ServerKeys keys, std::vector<std::string> origins);

    OperationTable &operations() { return m_ops; }
    ControlTable &controls() { return m_controls; }
    const ServerKeys &keys() const { return m_keys; }

    // Keeps the handshake registry in this file across restarts (written 0600 on every change);
    // without it the registry lives in memory only.
    void persistRegistryIn(const std::string &path);

    HttpReply handle(const HttpRequest &request);
    // One control command ({"cmd": ...}); answers {"ok": true, ...} or {"ok": false, "error"}.
    Json control(const Json &command);

    // The log keeps the newest entries only, so a long run does not grow without bound.
    static constexpr std::size_t kLogLimit = 1000;

    static constexpr const char *kUserNotFound = "user not found";
    static constexpr const char *kCannotDecrypt = "error while decrypting data for userID";

private:
    // A handshake read and opened before the lock: the device to register, or why not.
    struct HandshakeOpening {
        RegisteredDevice device;
        Json request;                   // the opened request map, null when it did not open
        std::optional<HttpReply> refusal;
    };
    HandshakeOpening openHandshake(const HttpRequest &request) const;
    HttpReply registerHandshake(HandshakeOpening opening, Json &logEntry);
    // `opened` is the request map the log entry holds, null when the body did not open.
    HttpReply call(const HttpRequest &request, const RegisteredDevice *caller, const Json &opened,
                   const std::optional<Fault> &fault);
    std::optional<Fault> takeFault(const HttpRequest &request);
    Json addFault(const Json &command);
    Json registryJson() const;
    void saveRegistry() const;

    ServerKeys m_keys;
    std::vector<std::string> m_origins;
    OperationTable m_ops;
    ControlTable m_controls;
    std::map<std::string, RegisteredDevice> m_users;
    std::string m_registryFile;
    std::deque<Fault> m_faults;
    Json m_log = Json::array();
    std::recursive_mutex m_mutex;
};

// {"data": null, "error": text}
std::string errorBody(const std::string &error);

} // namespace zelvo::backend
