/*
 * Implements the application's channel over a BinaryMessenger. invokeMethod encodes the call and
 * suspends on a ReplyAwaitable until the messenger's reply callback resumes it, then decodes the
 * envelope. setMethodCallHandler wraps a synchronous handler into a message handler that decodes
 * the call, runs the handler and encodes its answer. The destructor removes the channel's handler.
 */
#include "engine/method_channel.h"

#include <coroutine>
#include <memory>

namespace engine {

namespace {

// Resumes the waiting coroutine when the messenger delivers the reply on the event loop.
class ReplyAwaitable {
public:
    ReplyAwaitable(BinaryMessenger &messenger, std::string channel, ByteBuffer message)
        : m_messenger(messenger), m_channel(std::move(channel)), m_message(std::move(message)),
          m_state(std::make_shared<State>())
    {
    }

    // Never ready: the message is only sent in await_suspend.
    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> handle)
    {
        // The callback may run inside send or later; the shared State keeps the reply and handle
        // alive even after the awaitable is gone.
        m_messenger.send(m_channel, std::move(m_message), [state = m_state](std::vector<std::uint8_t> reply) {
            state->reply = std::move(reply);
            state->done = true;
            // Taking the handle out means the coroutine is resumed only here and only when it
            // actually suspended.
            if (auto waiting = std::exchange(state->handle, {}))
                waiting.resume();
        });
        // If the reply already arrived during send, returning false continues at once instead of
        // storing a handle that nothing would resume.
        if (m_state->done)
            return false;
        m_state->handle = handle;
        return true;
    }

    ByteBuffer await_resume() { return std::move(m_state->reply); }

private:
    struct State {
        ByteBuffer reply;
        bool done = false;
        std::coroutine_handle<> handle;
    };

    BinaryMessenger &m_messenger;
    std::string m_channel;
    ByteBuffer m_message;
    std::shared_ptr<State> m_state;
};

} // namespace

MethodChannel::MethodChannel(BinaryMessenger &messenger, const QString &name, QObject *parent)
    : QObject(parent), m_messenger(messenger), m_name(name), m_channel(name.toStdString())
{
}

MethodChannel::~MethodChannel() { m_messenger.setMessageHandler(m_channel, {}); }

QCoro::Task<MethodReply> MethodChannel::invokeMethod(const QString &method, EncodableValue arguments)
{
    // Only locals after the wait: the channel may be gone when the reply arrives.
    ByteBuffer message = codec::encodeMethodCall({method.toStdString(), std::move(arguments)});
    const ByteBuffer reply = co_await ReplyAwaitable(m_messenger, m_channel, std::move(message));
    MethodReply decoded;
    std::string problem;
    // A reply that fails to decode becomes an error carrying the decoder's problem text.
    if (!codec::decodeReply(reply, decoded, &problem))
        co_return MethodReply::error("MALFORMED_MESSAGE", problem);
    co_return decoded;
}

void MethodChannel::setMethodCallHandler(Handler handler)
{
    if (!handler) {
        m_messenger.setMessageHandler(m_channel, {});
        return;
    }
    m_messenger.setMessageHandler(
        m_channel, [handler = std::move(handler)](std::vector<std::uint8_t> message, BinaryReply reply) {
            MethodCall call;
            std::string problem;
            if (!codec::decodeMethodCall(message, call, &problem)) {
                // An undecodable call is answered with an error envelope and never reaches the
                // handler.
                reply(codec::encodeErrorEnvelope("MALFORMED_MESSAGE", problem));
                return;
            }
            MethodReply answer;
            // An exception from the handler becomes a HANDLER_ERROR reply instead of escaping into
            // the messenger.
            try {
                answer = handler(call);
            } catch (const std::exception &e) {
                answer = MethodReply::error("HANDLER_ERROR", std::string(e.what()));
            }
            reply(codec::encodeReply(answer));
        });
}

} // namespace engine
