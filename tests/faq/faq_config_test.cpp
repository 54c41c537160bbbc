// The FAQ document's format: what it reads, what fails it as a whole, and the written form.

#include "faq_fixture.h"

#include "models/model_error.h"

namespace zelvo::test {
namespace {

using FaqConfig = FaqTest;

// A document reads the same bare or wrapped under "faqConversations", and the fields it leaves out
// take defaults.
TEST_F(FaqConfig, WrappedAndBareDocumentsReadAlikeWithTheirDefaults)
{
    const char *bare = R"({"version": "7", "ttl_seconds": 86400, "items": {
        "b": {"keywords": {"en": ["hi"]}, "response": {}},
        "a": {"weight": 2, "response": {"intent": "addDevice", "response_boost": 0.5}}}})";
    const auto fromBare = config(bare);
    // The same text, nested under the wrapper key, must give an equal config.
    const auto fromWrapped = FaqConversationsConfig::fromJson(Json{{"faqConversations", Json::parse(bare)}});
    ASSERT_TRUE(fromBare && fromWrapped);
    EXPECT_EQ(*fromBare, *fromWrapped);
    EXPECT_EQ(fromBare->version, QStringLiteral("7"));
    EXPECT_EQ(fromBare->ttlSeconds, 86400);
    // Items keep document order, "b" before "a", rather than sorted order.
    EXPECT_EQ(fromBare->items.keys(), (QStringList{"b", "a"}));
    const FaqItem &b = *fromBare->item("b");
    // An item missing these fields gets weight 1.0, intent "unknown", an empty id and no action.
    EXPECT_EQ(b.weight, 1.0);
    EXPECT_EQ(b.response.intent, QStringLiteral("unknown"));
    EXPECT_EQ(b.response.id, QString());
    EXPECT_FALSE(b.response.action);
    EXPECT_EQ(fromBare->item("a")->weight, 2.0);
    EXPECT_EQ(fromBare->item("a")->response.responseBoost, 0.5);

    // A null wrapper is no wrapper; "ttlSeconds" wins over "ttl_seconds".
    const auto nullWrapper = config(R"({"faqConversations": null, "ttlSeconds": 5, "ttl_seconds": 6})");
    // The camel-case key wins, so ttlSeconds is 5. With no items key the map is empty.
    EXPECT_EQ(nullWrapper->ttlSeconds, 5);
    EXPECT_TRUE(nullWrapper->items.isEmpty());
}

TEST_F(FaqConfig, AnyValueOfTheWrongKindFailsTheWholeDocument)
{
    // Each document breaks one rule. Examples are a missing or null response, a fractional or
    // string ttl, a numeric version, and a string weight. Others are keywords that are not a
    // language map of string lists, text or chips not shaped as language maps, an action given as
    // a string, metadata given as a list, an item that is not a map, and a list given for items,
    // for the wrapper or at the top.
    const char *broken[] = {
        R"({"items": {"a": {"weight": 1}}})",                                 // no response
        R"({"items": {"a": {"response": null}}})",
        R"({"ttlSeconds": 1.5, "items": {}})",
        R"({"ttlSeconds": "60"})",
        R"({"version": 3})",
        R"({"items": {"a": {"weight": "1", "response": {}}}})",
        R"({"items": {"a": {"keywords": {"en": ["ok", 3]}, "response": {}}}})",
        R"({"items": {"a": {"keywords": {"en": "ok"}, "response": {}}}})",
        R"({"items": {"a": {"response": {"text": {"en": 1}}}}})",
        R"({"items": {"a": {"response": {"chips": ["x"]}}}})",
        R"({"items": {"a": {"response": {"action": "go"}}}})",
        R"({"items": {"a": {"metadata": [], "response": {}}}})",
        R"({"items": {"ok": {"response": {}}, "a": 1}})",                     // an item not a map
        R"({"items": []})",
        R"({"faqConversations": []})",
        R"([])",
    };
    for (const char *doc : broken)
        EXPECT_THROW(config(doc), ModelReadError) << doc;
}

TEST_F(FaqConfig, WritesTheWrappedFormInMemberOrderAndReadsItBack)
{
    // Members appear in scrambled order, and responseBoost is given as the integer 1.
    const auto original = config(R"({"items": {"z": {"metadata": {"m": 1}, "negatives": {"en": ["no"]},
        "keywords": {"pt": ["olá"]}, "weight": 0.5,
        "response": {"responseBoost": 1, "action": {"type": "open"}, "chips": {"en": ["c"]},
                     "text": {"en": "t"}, "intent": "i", "id": "z1"}}}})");
    const Json written = original->toJson();
    // The written form is always wrapped and follows member order: weight, keywords, negatives,
    // response, metadata. responseBoost comes out as 1.0, and absent top-level fields such as
    // version and ttl are not written.
    EXPECT_EQ(written.dump(),
              R"({"faqConversations":{"items":{"z":{"weight":0.5,"keywords":{"pt":["olá"]},"negatives":{"en":["no"]},)"
              R"("response":{"id":"z1","intent":"i","text":{"en":"t"},"chips":{"en":["c"]},"action":{"type":"open"},)"
              R"("responseBoost":1.0},"metadata":{"m":1}}}}})");
    // Reading the written form back gives a config equal to the one parsed.
    EXPECT_EQ(*FaqConversationsConfig::fromJson(written), *original);

    const auto shipped = asset();
    ASSERT_TRUE(shipped);
    // The shipped asset must survive the same round trip.
    EXPECT_EQ(*FaqConversationsConfig::fromJson(shipped->toJson()), *shipped);
}

} // namespace
} // namespace zelvo::test
