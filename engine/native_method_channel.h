#pragma once
// The runner's end of a method channel: decodes calls with the standard method codec, hands them
// to one handler and encodes its answer. Plain C++ (no Qt).

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::native {

// The answer to one call. Only the first answer counts; a result dropped unanswered answers
// "not implemented", so the caller never waits forever.
class MethodResult {
public:
    explicit MethodResult(BinaryReply reply) : m_reply(std::move(reply)) {}
    ~MethodResult();
    MethodResult(const MethodResult &) = delete;
    MethodResult &operator=(const MethodResult &) = delete;

    void success(const EncodableValue &result = {});
    void error(const std::string &code, const std::string &message, const EncodableValue &details = {});
    void notImplemented();
    bool answered() const { return m_answered; }

private:
    void answer(ByteBuffer reply);

    BinaryReply m_reply;
    bool m_answered = false;
};

using MethodCallHandler = std::function<void(const MethodCall &call, std::unique_ptr<MethodResult> result)>;

class MethodChannel {
public:
    MethodChannel(BinaryMessenger *messenger, std::string name);
    ~MethodChannel();
    MethodChannel(const MethodChannel &) = delete;
    MethodChannel &operator=(const MethodChannel &) = delete;

    const std::string &name() const { return m_name; }

    // A call that cannot be decoded is answered with the error "MALFORMED_MESSAGE".
    void setMethodCallHandler(MethodCallHandler handler);
    // Calls the application's handler of this channel; the reply may be left out.
    void invokeMethod(const std::string &method, const EncodableValue &arguments,
                      std::function<void(const MethodReply &reply)> onReply = {});

private:
    BinaryMessenger *m_messenger;
    std::string m_name;
};

} // namespace engine::native
