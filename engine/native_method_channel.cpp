/*
 * MethodResult holds the messenger's reply callback and passes on only the first answer; its
 * destructor answers "not implemented" when nothing did. MethodChannel installs a message handler
 * that wraps each reply in a heap MethodResult, which the call handler owns and may keep to answer
 * later. With a null messenger every channel method does nothing.
 */
#include "engine/native_method_channel.h"

namespace engine::native {

MethodResult::~MethodResult()
{
    if (!m_answered)
        notImplemented();
}

void MethodResult::success(const EncodableValue &result) { answer(codec::encodeSuccessEnvelope(result)); }

void MethodResult::error(const std::string &code, const std::string &message, const EncodableValue &details)
{
    answer(codec::encodeErrorEnvelope(code, message, details));
}

// The empty buffer is the messenger's "not implemented" reply.
void MethodResult::notImplemented() { answer({}); }

void MethodResult::answer(ByteBuffer reply)
{
    // Later answers, and the destructor's fallback after any answer, are ignored.
    if (m_answered)
        return;
    m_answered = true;
    if (m_reply)
        m_reply(std::move(reply));
}

MethodChannel::MethodChannel(BinaryMessenger *messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name))
{
}

MethodChannel::~MethodChannel()
{
    if (m_messenger)
        m_messenger->setMessageHandler(m_name, {});
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler)
{
    if (!m_messenger)
        return;
    if (!handler) {
        m_messenger->setMessageHandler(m_name, {});
        return;
    }
    m_messenger->setMessageHandler(
        m_name, [handler = std::move(handler)](std::vector<std::uint8_t> message, BinaryReply reply) {
            auto result = std::make_unique<MethodResult>(std::move(reply));
            MethodCall call;
            std::string problem;
            if (!codec::decodeMethodCall(message, call, &problem)) {
                // The result is destroyed on return, but it is already answered, so no second
                // reply goes out.
                result->error("MALFORMED_MESSAGE", problem);
                return;
            }
            handler(call, std::move(result));
        });
}

void MethodChannel::invokeMethod(const std::string &method, const EncodableValue &arguments,
                                 std::function<void(const MethodReply &reply)> onReply)
{
    if (!m_messenger)
        return;
    BinaryReply reply;
    // Without onReply the send carries an empty callback, which the messenger allows.
    if (onReply) {
        reply = [onReply = std::move(onReply)](std::vector<std::uint8_t> bytes) {
            MethodReply decoded;
            std::string problem;
            // An undecodable reply is turned into MALFORMED_MESSAGE with the decoder's problem
            // text.
            if (!codec::decodeReply(bytes, decoded, &problem))
                decoded = MethodReply::error("MALFORMED_MESSAGE", problem);
            onReply(decoded);
        };
    }
    m_messenger->send(m_name, codec::encodeMethodCall({method, arguments}), std::move(reply));
}

} // namespace engine::native
