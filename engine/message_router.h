#pragma once
// Joins the application's messenger and the plugins' messenger. A message the application sends
// is handled on the platform thread and its reply comes back on the application's event loop;
// a message a plugin sends goes the other way.

#include "engine/binary_messenger.h"
#include "engine/platform_thread.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class QObject;

namespace engine {

class MessageRouter {
public:
    // Must be made on the application's thread, which must run a Qt event loop.
    MessageRouter();
    ~MessageRouter();
    MessageRouter(const MessageRouter &) = delete;
    MessageRouter &operator=(const MessageRouter &) = delete;

    BinaryMessenger &appMessenger() { return m_appSide; }
    BinaryMessenger &nativeMessenger() { return m_nativeSide; }
    // Stops the platform thread (after its running task) and delivers nothing from then on;
    // the messengers stay usable as no-ops. The destructor calls it too.
    void shutdown();

private:
    using HandlerPtr = std::shared_ptr<const BinaryMessageHandler>;
    struct Side : BinaryMessenger {
        Side(MessageRouter &router, bool app) : router(router), app(app) {}
        void send(const std::string &channel, std::vector<std::uint8_t> message, BinaryReply reply) override;
        void setMessageHandler(const std::string &channel, BinaryMessageHandler handler) override;

        MessageRouter &router;
        bool app;
        std::mutex mutex;
        std::map<std::string, HandlerPtr> handlers;
    };

    void runOnApp(std::function<void()> task);
    void runOnPlatform(std::function<void()> task);
    BinaryReply replyVia(bool toApp, BinaryReply reply);
    static void dispatch(Side &side, const std::string &channel, std::vector<std::uint8_t> message,
                         BinaryReply reply);

    // Cleared first on shutdown: nothing crosses between the threads after that.
    std::shared_ptr<std::atomic<bool>> m_open;
    std::unique_ptr<QObject> m_appContext;
    Side m_appSide{*this, true};
    Side m_nativeSide{*this, false};
    std::unique_ptr<PlatformThread> m_platform;
};

} // namespace engine
