/*
 * Routes messages between two Side messengers: a Side's send wraps the sender's reply with
 * replyVia, then posts a dispatch to the other side's handler on the opposite thread. Application
 * sends go to the platform thread; native sends go to the application's Qt event loop through
 * m_appContext. The shared m_open flag gates every crossing. It is checked when a task is posted
 * and again when it runs, so shutdown also silences tasks already queued. Every reply passes
 * through once, so at most one answer is delivered.
 */
#include "engine/message_router.h"

#include <QMetaObject>
#include <QObject>

namespace engine {

namespace {

// Delivers at most one reply; when the last copy goes unanswered it delivers the empty reply
// ("not implemented"), so a sender never waits forever for a dropped call.
BinaryReply once(BinaryReply deliver)
{
    struct Guard {
        explicit Guard(BinaryReply d) : deliver(std::move(d)) {}
        // Runs when the last copy of the returned callback is destroyed; the atomic exchange lets
        // only one of the callback and this destructor deliver, even across threads.
        ~Guard()
        {
            if (!sent.exchange(true) && deliver)
                deliver({});
        }
        BinaryReply deliver;
        std::atomic<bool> sent{false};
    };
    auto guard = std::make_shared<Guard>(std::move(deliver));
    return [guard](std::vector<std::uint8_t> bytes) {
        if (!guard->sent.exchange(true) && guard->deliver)
            guard->deliver(std::move(bytes));
    };
}

} // namespace

MessageRouter::MessageRouter()
    : m_open(std::make_shared<std::atomic<bool>>(true)),
      m_appContext(std::make_unique<QObject>()),
      m_platform(std::make_unique<PlatformThread>())
{
}

MessageRouter::~MessageRouter() { shutdown(); }

void MessageRouter::shutdown()
{
    // Cleared before the thread stops so that tasks already queued see the router closed and do
    // nothing.
    m_open->store(false);
    m_platform->stop();
    // Deleting the context object discards the app-loop events still posted to it, and the null
    // check in runOnApp then stops new posts.
    m_appContext.reset();
}

void MessageRouter::runOnApp(std::function<void()> task)
{
    if (!m_open->load() || !m_appContext)
        return;
    QMetaObject::invokeMethod(
        m_appContext.get(), [open = m_open, task = std::move(task)] {
            // Checked again here because shutdown may happen between posting and running.
            if (open->load())
                task();
        },
        Qt::QueuedConnection);
}

void MessageRouter::runOnPlatform(std::function<void()> task)
{
    if (!m_open->load())
        return;
    m_platform->post([open = m_open, task = std::move(task)] {
        if (open->load())
            task();
    });
}

BinaryReply MessageRouter::replyVia(bool toApp, BinaryReply reply)
{
    // Without a caller callback the handler still gets a once wrapper that delivers nothing, so it
    // may answer or drop it.
    if (!reply)
        return once({});
    // The answer is posted back to the sender's thread: toApp is true for application sends, so
    // their replies run on the app loop.
    return once([this, open = m_open, toApp, reply = std::move(reply)](std::vector<std::uint8_t> bytes) {
        if (!open->load())
            return;
        auto deliver = [reply, bytes = std::move(bytes)] { reply(bytes); };
        if (toApp)
            runOnApp(std::move(deliver));
        else
            runOnPlatform(std::move(deliver));
    });
}

void MessageRouter::dispatch(Side &side, const std::string &channel, std::vector<std::uint8_t> message,
                             BinaryReply reply)
{
    HandlerPtr handler;
    {
        std::lock_guard lock(side.mutex);
        // The handler is copied as a shared pointer under the lock and called outside it, so a
        // handler may replace or remove handlers without deadlocking on this mutex.
        if (auto it = side.handlers.find(channel); it != side.handlers.end())
            handler = it->second;
    }
    if (!handler) {
        // The empty reply is what senders read as "not implemented".
        reply({});
        return;
    }
    (*handler)(std::move(message), std::move(reply));
}

void MessageRouter::Side::send(const std::string &channel, std::vector<std::uint8_t> message, BinaryReply reply)
{
    // The application's messages go to the plugins' handlers on the platform thread, and back.
    Side &target = app ? router.m_nativeSide : router.m_appSide;
    auto task = [&target, channel, message = std::move(message),
                 reply = router.replyVia(app, std::move(reply))] { dispatch(target, channel, message, reply); };
    if (app)
        router.runOnPlatform(std::move(task));
    else
        router.runOnApp(std::move(task));
}

void MessageRouter::Side::setMessageHandler(const std::string &channel, BinaryMessageHandler handler)
{
    std::lock_guard lock(mutex);
    // Each install makes a new shared handler, so a dispatch already holding the old one finishes
    // with it.
    if (handler)
        handlers[channel] = std::make_shared<const BinaryMessageHandler>(std::move(handler));
    else
        handlers.erase(channel);
}

} // namespace engine
