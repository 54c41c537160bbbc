#pragma once
// Carries encoded messages between the application and the runner's plugins by channel name.
// Plain C++ (no Qt). Each side has its own messenger: the application's delivers handlers and
// replies on the application's event loop, the plugins' on the engine's platform thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Answers one message; called at most once. The empty message means "not implemented".
using BinaryReply = std::function<void(std::vector<std::uint8_t> reply)>;
using BinaryMessageHandler = std::function<void(std::vector<std::uint8_t> message, BinaryReply reply)>;

class BinaryMessenger {
public:
    virtual ~BinaryMessenger() = default;

    // Sends a message to the other side's handler of the channel. Without a handler there the
    // reply is the empty message. The reply callback may be empty.
    virtual void send(const std::string &channel, std::vector<std::uint8_t> message, BinaryReply reply) = 0;
    // Installs (or, with an empty handler, removes) this side's handler of a channel.
    virtual void setMessageHandler(const std::string &channel, BinaryMessageHandler handler) = 0;
};

} // namespace engine
