/*
 * Serves the backend over HTTP. A request is either a handshake that registers a user's keys, or a
 * call sealed for the server that is opened with those keys, run as a named operation, and
 * answered with a sealed reply. Control commands can inject faults for a given listener and
 * function, read or clear a bounded request log, and list or forget registered users; the registry
 * can be saved to a file. m_users, m_faults and m_log are shared and guarded by m_mutex. handle
 * opens bodies outside the lock and then holds it for everything else.
 */
#include "server/backend_service.h"

#include "core/crypto/crypto.h"
#include "core/crypto/crypto_envelope.h"
#include "core/crypto/encoding.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <unistd.h>
#include <utility>

namespace zelvo::backend {

namespace {

// The function name that sends a request down the registration path instead of the call path.
constexpr const char *kHandshake = "handShakeEnc";

// Every reply body has the same {"data", "error"} shape.
std::string replyBody(const Json &data, const Json &error)
{
    Json body = Json::object();
    body["data"] = data;
    body["error"] = error;
    return body.dump();
}

// Errors normally travel in the body with HTTP 200. Only callers that pass a status send something
// else.
HttpReply errorReply(const std::string &error, int status = 200) { return {status, "application/json", errorBody(error)}; }

// Each fault kind by the name that commands and the log use.
constexpr std::pair<const char *, Fault::Kind> kFaultKinds[] = {
    {"status403", Fault::Kind::status403}, {"json500", Fault::Kind::json500}, {"html500", Fault::Kind::html500},
    {"badSignature", Fault::Kind::badSignature}, {"nullData", Fault::Kind::nullData}, {"error", Fault::Kind::error},
    {"delay", Fault::Kind::delay}, {"reply", Fault::Kind::reply},
};

// Looks up kFaultKinds by name. An unknown name gives nullopt, which addFault refuses.
std::optional<Fault::Kind> faultKind(const std::string &name)
{
    for (const auto &[kindName, kind] : kFaultKinds)
        if (name == kindName)
            return kind;
    return std::nullopt;
}

// The reverse lookup, used to name a fault in the log. A kind missing from the table gives an
// empty name.
std::string faultName(Fault::Kind kind)
{
    for (const auto &[name, kindOfName] : kFaultKinds)
        if (kind == kindOfName)
            return name;
    return {};
}

// The shape of every failed control command.
Json failure(const std::string &error) { return Json{{"ok", false}, {"error", error}}; }

// The "|||"-separated parts of a handshake header; none when it is not base64 of UTF-8.
std::optional<QStringList> handshakeParts(const std::string &header)
{
    // Either decoding step can fail and give no parts. Qt's split keeps empty parts, so positions
    // stay fixed.
    const auto bytes = zelvo::crypto::fromBase64(QByteArray::fromStdString(header));
    const auto text = bytes ? zelvo::decodeUtf8(*bytes) : std::nullopt;
    if (!text)
        return std::nullopt;
    return text->split(QStringLiteral("|||"));
}

// The user id inside a handshake header, null when the header does not hold one.
Json handshakeUserID(const std::string &header)
{
    const auto parts = handshakeParts(header);
    // The user id is the second of exactly four parts; any other header logs a null user id.
    return parts && parts->size() == 4 ? Json((*parts)[1].toStdString()) : Json(nullptr);
}

} // namespace

std::string errorBody(const std::string &error) { return replyBody(nullptr, error); }

// Registers the built-in control commands. forgetUser also rewrites the registry file, so the user
// stays forgotten after a reload.
BackendService::BackendService(ServerKeys keys, std::vector<std::string> origins)
    : m_keys(std::move(keys)), m_origins(std::move(origins))
{
    m_controls.add("ping", [](const Json &) { return Json{{"ok", true}}; });
    m_controls.add("fault", [this](const Json &c) { return addFault(c); });
    m_controls.add("clearFaults", [this](const Json &) {
        m_faults.clear();
        return Json{{"ok", true}};
    });
    m_controls.add("log", [this](const Json &) { return Json{{"ok", true}, {"requests", m_log}}; });
    m_controls.add("clearLog", [this](const Json &) {
        m_log = Json::array();
        return Json{{"ok", true}};
    });
    m_controls.add("users", [this](const Json &) { return Json{{"ok", true}, {"users", registryJson()}}; });
    m_controls.add("forgetUser", [this](const Json &c) {
        if (!c.contains("userID") || !c["userID"].is_string())
            return failure("userID missing");
        m_users.erase(c["userID"].get<std::string>());
        saveRegistry();
        return Json{{"ok", true}};
    });
}

// The lock is held for the whole command, including the model's fallback, so controls never
// interleave with request handling.
Json BackendService::control(const Json &command)
{
    std::lock_guard lock(m_mutex);
    if (!command.is_object())
        return failure("a command is a JSON object");
    const ControlCommand *handler = nullptr;
    if (command.contains("cmd")) {
        // A "cmd" that is not a string, or that names no command, fails. Without "cmd", the
        // fallback runs if one is set. Exceptions thrown by handlers become failures.
        if (!command["cmd"].is_string() || !(handler = m_controls.find(command["cmd"].get<std::string>())))
            return failure("unknown command " + command["cmd"].dump());
    } else if (!(handler = m_controls.fallback())) {
        return failure("a command has \"cmd\"");
    }
    try {
        return (*handler)(command);
    } catch (const std::exception &e) {
        return failure(e.what());
    }
}

// Builds a fault from a command. Only kind is required; the other fields are read when present
// with the right type and otherwise keep their defaults.
Json BackendService::addFault(const Json &c)
{
    Fault fault;
    const auto kind = c.contains("kind") && c["kind"].is_string() ? faultKind(c["kind"].get<std::string>())
                                                                  : std::nullopt;
    if (!kind)
        return failure("unknown fault kind");
    fault.kind = *kind;
    if (c.contains("listener") && c["listener"].is_number_integer())
        fault.listener = c["listener"].get<int>();
    if (c.contains("function") && c["function"].is_string())
        fault.function = c["function"].get<std::string>();
    if (c.contains("count") && c["count"].is_number_integer())
        fault.remaining = c["count"].get<int>();
    if (c.contains("text") && c["text"].is_string())
        fault.text = c["text"].get<std::string>();
    else if (fault.kind == Fault::Kind::json500)
        fault.text = "internal error";
    if (c.contains("ms") && c["ms"].is_number_integer())
        fault.ms = c["ms"].get<int>();
    if (c.contains("status") && c["status"].is_number_integer())
        fault.status = c["status"].get<int>();
    // A reply fault keeps its body serialized once and shares it across hits. Its "error" is kept
    // for the log because the log never parses a kept body. The body may be any JSON value.
    if (fault.kind == Fault::Kind::reply) {
        if (!c.contains("body"))
            return failure("a reply fault needs its body");
        const Json &body = c["body"];
        fault.body = std::make_shared<const std::string>(body.dump());
        fault.bodyError = body.is_object() && body.contains("error") ? body["error"] : Json(nullptr);
        fault.chunked = c.contains("chunked") && c["chunked"] == true;
    }
    // A count of 0 is refused. A negative count is stored but never counts down, so that fault
    // stays until clearFaults.
    if (fault.remaining == 0)
        return failure("count 0 injects nothing");
    m_faults.push_back(fault);
    return Json{{"ok", true}};
}

// Returns the first matching fault in the order they were added. A negative listener matches every
// listener, and "*" matches every function.
std::optional<Fault> BackendService::takeFault(const HttpRequest &request)
{
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if ((it->listener >= 0 && it->listener != request.listener)
            || (it->function != "*" && it->function != request.function))
            continue;
        // The copy is taken before the count drops and the entry is erased, since erasing
        // invalidates the iterator. For example, with count 2, the first matching request leaves
        // 1, and the second uses the fault and removes it.
        Fault taken = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

HttpReply BackendService::handle(const HttpRequest &request)
{
    // Reading and opening the body take the longest, so they happen before the lock: one large
    // request must not hold up the other listeners.
    std::optional<RegisteredDevice> caller;
    std::optional<HandshakeOpening> handshakeOpening;
    Json opened = nullptr;
    if (request.function == kHandshake) {
        handshakeOpening = openHandshake(request);
    } else {
        {
            // The registered device is copied under a short lock, so opening runs outside it and a
            // later forgetUser does not affect this request.
            std::lock_guard lock(m_mutex);
            if (const auto user = m_users.find(request.userHeader); user != m_users.end())
                caller = user->second;
        }
        if (caller) {
            auto opening = zelvo::envelope::open(zelvo::json::parse(request.body), m_keys.x25519Private,
                                                 caller->wgPubKey, caller->edPubKey);
            if (opening.opened())
                opened = std::move(opening.map);
        }
    }

    // The rest runs under the lock: choosing a fault, registering or calling the operation, and
    // logging.
    std::lock_guard lock(m_mutex);
    Json entry = Json::object();
    entry["listener"] = request.listener;
    entry["origin"] = request.listener >= 0 && request.listener < static_cast<int>(m_origins.size())
                          ? Json(m_origins[request.listener])
                          : Json(nullptr);
    entry["function"] = request.function;
    entry["header"] = request.userHeader;
    entry["fault"] = nullptr;
    // What the request says, for the log, before any fault decides the answer; a call is answered
    // from the same opening.
    entry["request"] = opened;
    // A handshake header is base64 and holds the user id inside it; for any other call, the header
    // is the user id itself.
    entry["userID"] = handshakeOpening ? handshakeUserID(request.userHeader) : Json(request.userHeader);

    // Faults are taken for handshakes too. A kind that builds its own reply stops registration and
    // the call alike. delay and badSignature fall through to normal handling.
    const auto fault = takeFault(request);
    HttpReply reply;
    if (fault)
        entry["fault"] = faultName(fault->kind);
    if (fault && fault->kind == Fault::Kind::status403) {
        reply = errorReply("forbidden", 403);
    } else if (fault && fault->kind == Fault::Kind::json500) {
        reply = errorReply(fault->text, 500);
    } else if (fault && fault->kind == Fault::Kind::html500) {
        reply = {500, "text/html",
                 "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>"
                 "<body><h1>Internal Server Error</h1></body></html>\n"};
    } else if (fault && fault->kind == Fault::Kind::nullData) {
        reply = {200, "application/json", replyBody(nullptr, nullptr)};
    } else if (fault && fault->kind == Fault::Kind::error) {
        reply = errorReply(fault->text);
    } else if (fault && fault->kind == Fault::Kind::reply) {
        // The status comes from the fault, and the body is the kept shared text, sent chunked if
        // that was asked for.
        reply = {fault->status, "application/json"};
        reply.keptBody = fault->body;
        reply.chunked = fault->chunked;
    } else if (handshakeOpening) {
        reply = registerHandshake(std::move(*handshakeOpening), entry);
    } else {
        reply = call(request, caller ? &*caller : nullptr, opened, fault);
    }
    // A delay fault only adds a delay to whatever reply was produced.
    if (fault && fault->kind == Fault::Kind::delay)
        reply.delayMs = fault->ms;
    entry["status"] = reply.status;
    // The logged error comes from the kept value for reply faults. Otherwise it is parsed from the
    // body and is null unless the body is an object with "error".
    if (reply.keptBody) {
        entry["error"] = fault->bodyError;
    } else {
        const Json body = zelvo::json::parse(reply.body);
        entry["error"] = body.is_object() && body.contains("error") ? body["error"] : Json(nullptr);
    }
    m_log.push_back(std::move(entry));
    // The log is bounded at kLogLimit entries, and the oldest is dropped first.
    if (m_log.size() > kLogLimit)
        m_log.erase(m_log.begin());
    return reply;
}

// Checks the handshake header, then the sealed body, then the device record inside, stopping at
// the first problem. Each refusal is an HTTP 200 error body. The nonce must be exactly 64
// lowercase hex digits.
BackendService::HandshakeOpening BackendService::openHandshake(const HttpRequest &request) const
{
    HandshakeOpening result;
    const auto refuse = [&result](const std::string &error) {
        result.refusal = errorReply(error);
        return result;
    };
    const auto headerParts = handshakeParts(request.userHeader);
    if (!headerParts)
        return refuse("handshake header is not base64 of UTF-8");
    const QStringList &parts = *headerParts;
    if (parts.size() != 4)
        return refuse("handshake header does not have four parts");
    static const QRegularExpression nonce(QStringLiteral("^[0-9a-f]{64}$"));
    if (!nonce.match(parts[0]).hasMatch())
        return refuse("handshake nonce is not 64 hexadecimal digits");
    RegisteredDevice &device = result.device;
    device.userID = parts[1].toStdString();
    device.wgPubKey = zelvo::crypto::keyFromBase64(parts[2]);
    device.edPubKey = zelvo::crypto::keyFromBase64(parts[3]);
    // A key that does not decode comes back empty, so it is caught here along with a missing user
    // id.
    if (device.userID.empty() || device.wgPubKey.isEmpty() || device.edPubKey.isEmpty())
        return refuse("handshake header lacks the user id or a key");

    // The body is opened with the keys the header claims, so only the holder of those keys can
    // register them.
    auto opened = zelvo::envelope::open(zelvo::json::parse(request.body), m_keys.x25519Private, device.wgPubKey,
                                        device.edPubKey);
    if (!opened.opened())
        return refuse(kCannotDecrypt);
    result.request = std::move(opened.map);
    const Json &record = result.request.contains("device") ? result.request["device"] : Json();
    if (!record.is_object())
        return refuse("handshake without a device record");
    // Key fields in the device record are optional, but when present they must decode to exactly
    // the header's keys.
    for (const auto &[key, bytes] : {std::pair{"wgPubKey", &device.wgPubKey}, std::pair{"edPubKey", &device.edPubKey}}) {
        if (record.contains(key) && !(record[key].is_string()
                                      && zelvo::crypto::keyFromBase64(QString::fromStdString(record[key].get<std::string>())) == *bytes))
            return refuse(std::string("the device record's ") + key + " differs from the header");
    }
    device.device = record;
    return result;
}

HttpReply BackendService::registerHandshake(HandshakeOpening opening, Json &entry)
{
    // The opened request is logged even when the handshake is refused after opening.
    if (!opening.request.is_null())
        entry["request"] = std::move(opening.request);
    if (opening.refusal)
        return *opening.refusal;
    const std::string userID = opening.device.userID;
    // One device per user id: a new handshake replaces any earlier registration, and it is saved
    // at once.
    m_users[userID] = std::move(opening.device);
    saveRegistry();
    return {200, "application/json", replyBody(Json{{"status", "success"}}, nullptr)};
}

// Keys are written as base64 so persistRegistryIn can read them back.
Json BackendService::registryJson() const
{
    Json users = Json::object();
    for (const auto &[id, user] : m_users)
        users[id] = Json{{"wgPubKey", user.wgPubKey.toBase64().toStdString()},
                         {"edPubKey", user.edPubKey.toBase64().toStdString()},
                         {"device", user.device}};
    return users;
}

void BackendService::persistRegistryIn(const std::string &path)
{
    std::lock_guard lock(m_mutex);
    // The path is kept even when the file does not exist yet, so the next save creates it.
    m_registryFile = path;
    std::ifstream in(path);
    if (!in)
        return;
    try {
        const Json users = Json::parse(in);
        for (auto it = users.begin(); it != users.end(); ++it) {
            RegisteredDevice device;
            device.userID = it.key();
            device.wgPubKey = QByteArray::fromBase64(QByteArray::fromStdString(it.value().at("wgPubKey").get<std::string>()));
            device.edPubKey = QByteArray::fromBase64(QByteArray::fromStdString(it.value().at("edPubKey").get<std::string>()));
            device.device = it.value().at("device");
            // Entries whose keys do not decode to 32 bytes are skipped.
            if (device.wgPubKey.size() == 32 && device.edPubKey.size() == 32)
                m_users[device.userID] = device;
        }
    } catch (const std::exception &e) {
        // A parse error or a missing field stops the load, but entries already read stay
        // registered.
        std::cerr << "backend: ignoring unreadable registry " << path << ": " << e.what() << "\n";
    }
}

// Writes a temporary file with mode 0600 and renames it over the registry, so a reader sees either
// the whole old file or the whole new one. On any failure, the old file is left as it was.
void BackendService::saveRegistry() const
{
    if (m_registryFile.empty())
        return;
    const std::string temporary = m_registryFile + ".tmp";
    {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const std::string text = registryJson().dump(2);
        // A single write is made, and a short write counts as failure.
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written)
            return;
    }
    std::rename(temporary.c_str(), m_registryFile.c_str());
}

// An unregistered user gets kUserNotFound, and a body that did not open gets kCannotDecrypt; both
// checks come before the function lookup. An unknown function gets HTTP 404.
HttpReply BackendService::call(const HttpRequest &request, const RegisteredDevice *caller, const Json &opened,
                               const std::optional<Fault> &fault)
{
    if (!caller)
        return errorReply(kUserNotFound);
    if (opened.is_null())
        return errorReply(kCannotDecrypt);

    const Operation *operation = m_ops.find(request.function);
    if (!operation)
        return errorReply("unknown function " + request.function, 404);
    OperationResult result;
    try {
        // Exceptions from an operation become a failed result rather than a server error.
        result = (*operation)(opened, CallContext{request.function, *caller, request.listener, request.remoteAddress});
    } catch (const std::exception &e) {
        result = OperationResult::fail(e.what());
    }
    // A result without data is sent unsealed, carrying only its error.
    if (result.data.is_null())
        return {200, "application/json", replyBody(nullptr, result.error)};

    // A forged reply: sealed for the device as usual, but signed by a key that is not the server's.
    const QByteArray signingSeed = fault && fault->kind == Fault::Kind::badSignature
                                       ? zelvo::crypto::randomBytes(32)
                                       : m_keys.ed25519Seed;
    // The data is sealed for the caller's WireGuard key. The error, if any, travels beside it in
    // plain text.
    const auto sealed = zelvo::envelope::seal(result.data, m_keys.x25519Private, signingSeed, caller->wgPubKey);
    if (!sealed)
        return errorReply("cannot seal the reply", 500);
    return {200, "application/json", replyBody(*sealed, result.error)};
}

} // namespace zelvo::backend
