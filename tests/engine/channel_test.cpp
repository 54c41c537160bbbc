// Method channels across the engine's two threads: the application's calls are handled on the
// platform thread one at a time while the application's loop keeps running, replies come back
// on the loop, and calls from the native side reach the application's handler.
#include "engine/message_router.h"
#include "engine/method_channel.h"
#include "engine/native_call_answers.h"
#include "engine/native_method_channel.h"
#include "engine/qt_values.h"

#include "core/base/scheduler.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace engine;
using zelvo::test::runTask;

namespace {

// The name both ends register on; a call on any other name finds no handler.
const std::string kChannel = "zelvomesh/windows_vpn";

// Runs the application's loop until the condition holds (or five seconds pass).
bool spinUntil(const std::function<bool()> &condition)
{
    // The condition is checked once more after the deadline, so a success at the last moment still
    // counts.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace

TEST(MethodChannelTest, CallsRunOnThePlatformThreadAndRepliesComeBackOnTheLoop)
{
    MessageRouter router;
    native::MethodChannel nativeSide(&router.nativeMessenger(), kChannel);
    // Starts true, so the check passes only if the handler really ran off the main thread.
    std::atomic<bool> onMainThread{true};
    nativeSide.setMethodCallHandler([&](const MethodCall &call, std::unique_ptr<native::MethodResult> result) {
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        // Each method tests one outcome: echo returns its arguments, fail an error, drop leaves
        // the result unanswered, anything else is not implemented.
        if (call.method == "echo")
            result->success(call.arguments);
        else if (call.method == "fail")
            result->error("CODE", "message text");
        else if (call.method == "drop")
            return; // dropped unanswered
        else
            result->notImplemented();
    });

    MethodChannel channel(router.appMessenger(), QString::fromStdString(kChannel));
    const EncodableValue arguments = EncodableMap{{"networkId", "abc"}, {"list", EncodableList{1.5, true}}};
    const MethodReply echo = runTask(channel.invokeMethod("echo", arguments));
    EXPECT_FALSE(onMainThread);
    ASSERT_TRUE(echo.isSuccess());
    EXPECT_EQ(echo.value(), arguments);

    const MethodReply fail = runTask(channel.invokeMethod("fail"));
    ASSERT_TRUE(fail.isError());
    EXPECT_EQ(fail.error().code, "CODE");
    EXPECT_EQ(fail.error().message, std::optional<std::string>("message text"));
    EXPECT_TRUE(fail.error().details.isNull());

    EXPECT_TRUE(runTask(channel.invokeMethod("other")).isNotImplemented());
    // A result dropped without an answer reaches the caller as not implemented, the same as an
    // unknown method.
    EXPECT_TRUE(runTask(channel.invokeMethod("drop")).isNotImplemented());

    MethodChannel nobody(router.appMessenger(), "nobody/listens");
    // A channel with no registered handler also answers not implemented instead of leaving the
    // call hanging.
    EXPECT_TRUE(runTask(nobody.invokeMethod("startTunnel")).isNotImplemented());
}

TEST(MethodChannelTest, MalformedMessagesGetAnErrorOnBothEnds)
{
    MessageRouter router;
    native::MethodChannel nativeSide(&router.nativeMessenger(), kChannel);
    bool handled = false;
    nativeSide.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<native::MethodResult> result) {
        handled = true;
        result->success(true);
    });
    // 0xee is a sentinel; the wait ends once the reply callback has replaced it.
    ByteBuffer reply{0xee};
    // Raw bytes that do not decode as a method call are sent past the codec, straight through the
    // messenger.
    router.appMessenger().send(kChannel, {7, 9, 'x'}, [&](ByteBuffer bytes) { reply = std::move(bytes); });
    ASSERT_TRUE(spinUntil([&] { return reply != ByteBuffer{0xee}; }));
    MethodReply decoded;
    ASSERT_TRUE(codec::decodeReply(reply, decoded));
    ASSERT_TRUE(decoded.isError());
    EXPECT_EQ(decoded.error().code, "MALFORMED_MESSAGE");
    EXPECT_FALSE(handled);

    // A reply that cannot be decoded reaches the application's caller as an error.
    router.nativeMessenger().setMessageHandler(kChannel, [](ByteBuffer, BinaryReply r) { r({0, 99}); });
    MethodChannel channel(router.appMessenger(), QString::fromStdString(kChannel));
    const MethodReply broken = runTask(channel.invokeMethod("isConnected"));
    ASSERT_TRUE(broken.isError());
    EXPECT_EQ(broken.error().code, "MALFORMED_MESSAGE");
}

TEST(MethodChannelTest, TheLoopKeepsRunningWhileSlowCallsRunOneAtATime)
{
    MessageRouter router;
    native::MethodChannel nativeSide(&router.nativeMessenger(), kChannel);
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    nativeSide.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<native::MethodResult> result) {
        // mostAtOnce keeps the highest number of handlers running together; it stays 1 only if
        // calls are handled one after another.
        mostAtOnce = std::max(mostAtOnce.load(), ++running);
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // a tunnel step waiting for a child
        --running;
        result->success(true);
    });

    int ticks = 0;
    // A 10 ms periodic timer on the application's loop counts how often the loop ran during the
    // calls.
    const zelvo::TimerId timer = zelvo::scheduler().periodic(10, [&] { ++ticks; });
    MethodChannel channel(router.appMessenger(), QString::fromStdString(kChannel));
    // Both tasks exist before either is run to completion, giving the platform thread the chance
    // to run them together.
    QCoro::Task<MethodReply> first = channel.invokeMethod("startTunnel");
    QCoro::Task<MethodReply> second = channel.invokeMethod("stopTunnel");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(runTask(std::move(first)).value() == EncodableValue(true));
    EXPECT_TRUE(runTask(std::move(second)).value() == EncodableValue(true));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    zelvo::scheduler().cancel(timer);

    EXPECT_EQ(mostAtOnce.load(), 1);
    // Two 150 ms handlers run one after the other take at least 300 ms; 290 leaves slack for clock
    // rounding.
    EXPECT_GE(elapsed, std::chrono::milliseconds(290));
    // About 30 ticks of 10 ms fit in the two calls; the loop ran all along.
    EXPECT_GE(ticks, 10);
}

TEST(MethodChannelTest, CallsFromTheNativeSideReachTheApplicationsHandler)
{
    MessageRouter router;
    MethodChannel channel(router.appMessenger(), QString::fromStdString(kChannel));
    native::MethodChannel nativeSide(&router.nativeMessenger(), kChannel);

    std::vector<MethodReply> replies;
    std::atomic<int> answered{0};
    // Replies are pushed on the platform thread, and answered is atomic so the loop can poll it
    // safely while they arrive.
    const auto call = [&](const std::string &method) {
        nativeSide.invokeMethod(method, {}, [&](const MethodReply &reply) {
            replies.push_back(reply); // on the platform thread, one at a time
            ++answered;
        });
    };
    call("getPlatformVersion"); // before a handler: not implemented
    ASSERT_TRUE(spinUntil([&] { return answered == 1; }));
    EXPECT_TRUE(replies[0].isNotImplemented());

    // From here the application side answers calls from the native side.
    channel.setMethodCallHandler(&answerNativeCall);
    call("getPlatformVersion");
    call("reboot");
    ASSERT_TRUE(spinUntil([&] { return answered == 3; }));
    ASSERT_TRUE(replies[1].isSuccess());
    const auto *version = replies[1].value().getIf<std::string>();
    ASSERT_NE(version, nullptr);
    // rfind at position 0 tests for the prefix "Windows "; a size above 8 means something follows
    // it.
    EXPECT_EQ(version->rfind("Windows ", 0), 0u) << *version;
    EXPECT_GT(version->size(), 8u);
    ASSERT_TRUE(replies[2].isError());
    // An unknown method now comes back as an error coded Unimplemented with the method named in
    // details, not as the not-implemented reply seen before a handler was set.
    EXPECT_EQ(replies[2].error().code, "Unimplemented");
    EXPECT_EQ(replies[2].error().details, EncodableValue("Method reboot not implemented"));
}

TEST(MethodChannelTest, ShutdownWithACallInProgressDeliversNothingAndDoesNotHang)
{
    // Kept on the heap so it can be shut down first and destroyed later.
    auto router = std::make_unique<MessageRouter>();
    native::MethodChannel nativeSide(&router->nativeMessenger(), kChannel);
    std::atomic<bool> inCall{false};
    nativeSide.setMethodCallHandler([&](const MethodCall &, std::unique_ptr<native::MethodResult> result) {
        inCall = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        result->success(true);
    });
    bool replied = false;
    router->appMessenger().send(kChannel, codec::encodeMethodCall({"startTunnel", {}}),
                                [&](ByteBuffer) { replied = true; });
    // Sent while the first call runs, so it waits in the queue behind it.
    router->appMessenger().send(kChannel, codec::encodeMethodCall({"queued", {}}), [&](ByteBuffer) { replied = true; });
    // Waits until the first call is inside its handler, so shutdown meets a call in progress.
    ASSERT_TRUE(spinUntil([&] { return inCall.load(); }));
    router->shutdown(); // waits for the running call, drops the queued one
    // Processes events so any reply posted to the loop would have been delivered by now.
    QCoreApplication::processEvents();
    EXPECT_FALSE(replied);
    // The messengers stay harmless after shutdown.
    router->appMessenger().send(kChannel, {}, [&](ByteBuffer) { replied = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(replied);
    // Destroyed after shutdown; reaching the end of the test shows that neither step hangs.
    router.reset();
}

TEST(QtValuesTest, ValuesConvertBothWays)
{
    // Covers each kind of value: empty text, 32-bit and 64-bit integers, a double, bytes and a
    // list holding a null.
    const EncodableValue value = EncodableMap{{"networkId", ""},
                                              {"port", std::int32_t(51820)},
                                              {"big", std::int64_t(1) << 40},
                                              {"ratio", 0.5},
                                              {"raw", std::vector<std::uint8_t>{1, 2}},
                                              {"peers", EncodableList{EncodableValue(), true}}};
    const QVariant qt = toQVariant(value);
    const QVariantMap map = qt.toMap();
    EXPECT_EQ(map.value("networkId").toString(), QString(""));
    EXPECT_EQ(map.value("port").toInt(), 51820);
    // 1 << 40 needs more than 32 bits, so it comes back as a 64-bit integer, while 51820 fits in
    // 32.
    EXPECT_EQ(map.value("big").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(map.value("raw").toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_EQ(map.value("peers").toList().size(), 2);

    const EncodableValue back = fromQVariant(qt);
    const auto *backMap = back.getIf<EncodableMap>();
    ASSERT_NE(backMap, nullptr);
    // Each original entry must be found with an equal value after the round trip; the order of
    // backMap is not checked.
    for (const auto &entry : value.get<EncodableMap>().entries()) {
        const auto *found = backMap->find(entry.key);
        ASSERT_NE(found, nullptr) << entry.key.get<std::string>();
        EXPECT_EQ(*found, entry.value) << entry.key.get<std::string>();
    }
    // A null QString stays a text; small 64-bit integers become 32-bit ones.
    EXPECT_EQ(fromQVariant(QVariant(QString())), EncodableValue(""));
    // 7 fits in 32 bits, so the 64-bit Qt integer narrows, while 1 << 40 above stays 64-bit.
    EXPECT_EQ(fromQVariant(QVariant(qint64(7))), EncodableValue(std::int32_t(7)));
    EXPECT_TRUE(fromQVariant(QVariant()).isNull());
    // Typed lists convert as well: 32-bit integers into a QList and doubles back into a typed
    // vector.
    EXPECT_EQ(toQVariant(std::vector<std::int32_t>{1, 2}).value<QList<qint32>>(), (QList<qint32>{1, 2}));
    EXPECT_EQ(fromQVariant(QVariant::fromValue(QList<double>{0.5})), EncodableValue(std::vector<double>{0.5}));
}
