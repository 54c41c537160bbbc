// The server FAQ manager against the stand-in backend: the fetch with "since", the box-store
// cache and the fallbacks backend -> cache -> asset.

#include "operations_fixture.h"

#include "core/faq/faq_configs.h"
#include "core/faq/server_faq_manager.h"
#include "core/faq/zelvo_nlu.h"
#include "core/security/box_store.h"
#include "core/crypto/encoding.h"
#include "core/utils/folders.h"

#include <QTemporaryDir>

namespace zelvo::test {
namespace {

// Tests how ServerFAQManager fetches listFaqConversations from the backend, caches the result and
// falls back when the fetch fails. A successful fetch is stored in three box-store keys: the rules
// as base64-encoded JSON, a timestamp and a version. The first fetch sends an empty request. A
// fetch made 30 minutes later, or from a new manager, sends the cached timestamp as "since". A
// failed or unreadable fetch answers the cached rules, and when the cache is damaged, initialize
// loads the shipped asset. Each test gets a fresh box store and cleared FAQ globals, so no cache
// or overlay leaks between tests.
constexpr const char *kRules = "serverFAQRules";
constexpr const char *kTimestamp = "serverFAQTimestamp";
constexpr const char *kVersion = "serverFAQVersion";

// Compact JSON text, so a request body can be compared with a literal string such as "{}".
std::string dump(const Json &j) { return j.dump(); }

class ServerFaq : public OperationsTest {
protected:
    void SetUp() override
    {
        OperationsTest::SetUp();
        // The box store lives in a temporary folder made for this fixture, so every test starts
        // with no cache.
        ASSERT_TRUE(BoxStore::shared().open(m_boxFolder.path()));
        // parseLocalAsset reads the shipped FAQ from the assets folder, so this points it at the
        // source tree.
        Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
        // Both globals are cleared here and in TearDown, because a leftover overlay is answered
        // without any fetch.
        localFaqConfig = nullptr;
        serverFaqOverlay = nullptr;
    }
    void TearDown() override
    {
        localFaqConfig = nullptr;
        serverFaqOverlay = nullptr;
        Utils::setAssetsFolderPath(QString());
        // The store is closed before the base fixture tears down, while its temporary folder still
        // exists.
        BoxStore::shared().close();
        OperationsTest::TearDown();
    }

    // Returns nullopt when nothing is stored under the key, which the tests read as "not cached".
    static std::optional<QString> box(const char *key) { return Utils::getFromBoxStore(QLatin1String(key)); }
    static FaqConversationsConfigPtr cached()
    {
        // A missing key decodes an empty string. The result is nullptr only when the base64
        // decoding itself yields nothing.
        const auto text = Utils::base64DecodeString(box(kRules).value_or(QString()));
        return text ? FaqConversationsConfig::fromJson(Json::parse(text->toStdString())) : nullptr;
    }
    // Counts every recorded listFaqConversations request, whichever manager sent it.
    int fetches() { return int(requests("listFaqConversations").size()); }
    // Builds a reply whose items are named item0, item1 and so on, each mapping the English
    // keyword "server item" to connectVpn, with a TTL of 600. For example, smallFaq(2) gives item0
    // and item1.
    static Json smallFaq(int items, const char *version = "s-2")
    {
        Json all = Json::object();
        for (int i = 0; i < items; ++i)
            all["item" + std::to_string(i)] = {{"keywords", {{"en", {"server item"}}}}, {"response", {{"intent", "connectVpn"}}}};
        return Json{{"faqConversations", {{"version", version}, {"ttl_seconds", 600}, {"items", all}}}};
    }

    ServerFAQManager manager; // a fresh manager, as after a start of the process

private:
    QTemporaryDir m_boxFolder;
};

// The asset, the stand-in's answer and the cache are one format and read into the same models.
TEST_F(ServerFaq, TheAssetTheBackendsAnswerAndTheCacheReadAlike)
{
    const FaqConversationsConfigPtr shipped = ServerFAQManager::parseLocalAsset();
    ASSERT_TRUE(shipped && shipped->ttlSeconds);
    // With no cache, the request is sent with an empty body, as the check below shows.
    const FaqConversationsConfigPtr fetched = runTask(manager.getServerFAQ());
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, *shipped);
    EXPECT_EQ(dump(lastRequest("listFaqConversations")), "{}");
    EXPECT_EQ(serverFaqOverlay, fetched);
    ASSERT_TRUE(localFaqConfig);
    EXPECT_EQ(*localFaqConfig, *shipped);

    ASSERT_TRUE(cached());
    EXPECT_EQ(*cached(), *shipped);
    // The timestamp key holds the configuration's ttlSeconds, and that value is later sent back as
    // "since".
    EXPECT_EQ(box(kTimestamp), QString::number(*shipped->ttlSeconds));
    EXPECT_EQ(box(kVersion), shipped->version);

    // Within 30 minutes nothing is fetched; after them, or in a new process, the cached TTL goes
    // back as "since".
    clock.advanceBy(29 * 60 * 1000);
    // Checked at 29 minutes, one minute inside the 30-minute window.
    EXPECT_EQ(runTask(manager.getServerFAQ()), fetched) << "the overlay is answered";
    serverFaqOverlay = nullptr;
    EXPECT_EQ(runTask(manager.getServerFAQ()), fetched);
    // Even with the overlay cleared, the manager remembers its last fetch and answers without a
    // request, so only one fetch has been sent.
    EXPECT_EQ(fetches(), 1);
    // 29 + 1 = 30 minutes, so this call fetches again.
    clock.advanceBy(60 * 1000);
    ASSERT_TRUE(runTask(manager.getServerFAQ()));
    EXPECT_EQ(dump(lastRequest("listFaqConversations")), dump(Json{{"since", *shipped->ttlSeconds}}));
    serverFaqOverlay = nullptr;
    ServerFAQManager restarted;
    ASSERT_TRUE(runTask(restarted.getServerFAQ()));
    // A new manager has no memory of the earlier fetch, so it sends the third request.
    EXPECT_EQ(fetches(), 3);
}

TEST_F(ServerFaq, AFetchWithoutItemsIsCachedButSetsNoOverlay)
{
    model("seed", Json{{"faq", smallFaq(2)}});
    // A throwaway manager fills the cache with two items before the fixture's manager is tested.
    ASSERT_TRUE(runTask(ServerFAQManager().getServerFAQ()));
    serverFaqOverlay = nullptr;
    model("seed", Json{{"faq", smallFaq(0, "empty-1")}});
    const FaqConversationsConfigPtr fetched = runTask(manager.getServerFAQ());
    ASSERT_TRUE(fetched);
    EXPECT_TRUE(fetched->items.isEmpty());
    // The empty configuration is still loaded and cached, but it does not become the overlay.
    EXPECT_FALSE(serverFaqOverlay);
    EXPECT_EQ(manager.loadedConfig(), fetched);
    EXPECT_EQ(box(kVersion), QStringLiteral("empty-1"));
    EXPECT_EQ(box(kTimestamp), QStringLiteral("600"));
    EXPECT_TRUE(cached()->items.isEmpty());
}

TEST_F(ServerFaq, AFailedFetchFallsBackToTheCacheAndElseAnswersNone)
{
    // No cache: none, and nothing changes but the local configuration from the asset.
    backend.fault({{"kind", "nullData"}, {"function", "listFaqConversations"}, {"count", -1}});
    // With the backend returning null data and nothing cached, the result is nullptr and no
    // box-store key is written.
    EXPECT_FALSE(runTask(manager.getServerFAQ()));
    EXPECT_FALSE(serverFaqOverlay);
    EXPECT_FALSE(manager.loadedConfig());
    EXPECT_FALSE(box(kRules));
    EXPECT_FALSE(box(kTimestamp));
    // The asset is still parsed into the local configuration when the fetch fails.
    EXPECT_TRUE(localFaqConfig);

    // An unreadable answer is a failed fetch too.
    backend.control({{"cmd", "clearFaults"}});
    // Items without a "response" cannot be read, so nothing is cached.
    overrideReply("listFaqConversations", {{"items", {{"a", {{"weight", 1}}}}}});
    EXPECT_FALSE(runTask(manager.getServerFAQ()));
    EXPECT_FALSE(box(kRules));

    // With a cache: the cached configuration, the entries untouched.
    model("seed", Json{{"faq", smallFaq(2)}});
    ASSERT_TRUE(runTask(ServerFAQManager().getServerFAQ()));
    const auto rules = box(kRules);
    serverFaqOverlay = nullptr;
    // After a 403 the cached two-item configuration is answered, and its stored rules and version
    // stay as they were.
    backend.fault({{"kind", "status403"}, {"function", "listFaqConversations"}, {"count", -1}});
    const FaqConversationsConfigPtr fallback = runTask(manager.getServerFAQ());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->items.keys(), (QStringList{"item0", "item1"}));
    EXPECT_EQ(box(kRules), rules);
    EXPECT_EQ(box(kVersion), QStringLiteral("s-2"));
    EXPECT_FALSE(serverFaqOverlay);
}

TEST_F(ServerFaq, ADamagedCacheFallsBackToTheAsset)
{
    const FaqConversationsConfigPtr shipped = ServerFAQManager::parseLocalAsset();
    ASSERT_TRUE(shipped);
    // Valid base64 and valid JSON, but the item lacks its response.
    const QString noResponse = Utils::base64EncodeString(QStringLiteral(R"({"items": {"a": {"weight": 1}}})"));
    // The three damaged forms are bad base64, bad JSON and a missing response. Each one must leave
    // the asset loaded.
    for (const QString &damaged : {QStringLiteral("%%% not base64"), Utils::base64EncodeString("{not json"), noResponse}) {
        Utils::saveToBoxStore(QLatin1String(kRules), damaged);
        // A new manager for each case, so that initialize reads the damaged cache again.
        ServerFAQManager started;
        runTask(started.initialize());
        ASSERT_TRUE(started.loadedConfig()) << damaged.toStdString();
        EXPECT_EQ(*started.loadedConfig(), *shipped);
        EXPECT_EQ(*localFaqConfig, *shipped);
    }
    // A readable cache is what initialize loads; the intent detection initialises first.
    Utils::saveToBoxStore(QLatin1String(kRules), Utils::base64EncodeString(QString::fromStdString(smallFaq(1).dump())));
    ZelvoNLU nlu(manager);
    const IntentResult r = runTask(nlu.detectWithServer(QStringLiteral("add a device"), QStringLiteral("en")));
    // "add a device" is detected as addDevice even though the only cached item maps its keyword to
    // connectVpn.
    EXPECT_EQ(r.intent, ZelvoIntent::addDevice);
    EXPECT_EQ(manager.loadedConfig()->items.keys(), (QStringList{"item0"}));
    EXPECT_EQ(nlu.getServerAction(ZelvoIntent::connectVPN), std::nullopt);
    EXPECT_EQ(manager.getCacheStats()["items_count"], 1);
    // No fetch has run in this test, so last_fetch is null while the cached item is counted.
    EXPECT_EQ(manager.getCacheStats()["last_fetch"], nullptr);
}

} // namespace
} // namespace zelvo::test
