/*
 * Test doubles for the engine's messaging. A TestRegistrar hands out its one DirectMessenger and
 * keeps every plugin added to it, so a plugin registered through it sets its handler on that
 * messenger. Tests then drive that handler with call. Handlers are kept per channel name, and
 * nothing reaches a real engine.
 */
#pragma once
// An engine messenger for tests of the tunnel channel's native end: each message goes straight
// to the handler, encoded as the engine encodes it, and the reply is decoded back.

#include "windows_vpn_plugin.h"

#include "engine/standard_codec.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelvo::test {

class DirectMessenger : public engine::BinaryMessenger {
public:
    // Outgoing messages are only counted, so a test can check that the plugin under test sent
    // none.
    void send(const std::string &, std::vector<std::uint8_t>, engine::BinaryReply) override { ++sent; }
    void setMessageHandler(const std::string &channel, engine::BinaryMessageHandler handler) override
    {
        // An empty handler removes the channel's entry, so a plugin going away shows as its
        // channel disappearing from the map.
        if (handler)
            handlers[channel] = std::move(handler);
        else
            handlers.erase(channel);
    }

    engine::MethodReply call(const std::string &method, const engine::EncodableValue &arguments)
    {
        // Filler bytes that stay only if the handler never replies; the reply count check then
        // reports that.
        engine::ByteBuffer reply{0xee};
        int replies = 0;
        // std::map::at throws if no handler is registered for the tunnel channel, instead of
        // inventing an empty one.
        handlers.at(zelvomesh::kWindowsVpnChannel)(engine::codec::encodeMethodCall({method, arguments}),
                                                   [&](engine::ByteBuffer bytes) {
                                                       reply = std::move(bytes);
                                                       ++replies;
                                                   });
        EXPECT_EQ(replies, 1) << method;
        // Overwritten by decodeReply when decoding works; this placeholder only shows when it
        // fails.
        engine::MethodReply decoded = engine::MethodReply::success("not decoded");
        std::string error;
        EXPECT_TRUE(engine::codec::decodeReply(reply, decoded, &error)) << error;
        return decoded;
    }

    std::map<std::string, engine::BinaryMessageHandler> handlers;
    int sent = 0;
};

class TestRegistrar : public engine::native::PluginRegistrar {
public:
    engine::BinaryMessenger *messenger() override { return &messengerImpl; }
    void addPlugin(std::unique_ptr<engine::native::Plugin> plugin) override { plugins.push_back(std::move(plugin)); }

    DirectMessenger messengerImpl;
    std::vector<std::unique_ptr<engine::native::Plugin>> plugins;
};

} // namespace zelvo::test
