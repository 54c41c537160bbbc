// Normalisation, the FAQ router and intent detection over the two configurations.

#include "faq_fixture.h"

#include "core/faq/faq_router.h"
#include "core/faq/faq_rules.h"
#include "core/faq/nlu_utils.h"
#include "core/faq/zelvo_nlu.h"

namespace zelvo::test {
namespace {

using FaqMatching = FaqTest;

TEST(NluNormalize, FoldsCaseAccentsAndBlanks)
{
    // Each pair is the input and the expected output of normalize. It trims, turns runs of blanks
    // (including no-break and em spaces) into one space, lowercases, strips accents and turns œ
    // into oe. Turkish ş stays while ğ, ü, ç lose their marks and ı becomes i. Cyrillic Ё and Й
    // become y and j while other Cyrillic letters are only lowercased, and emoji pass through.
    const std::pair<const char *, const char *> cases[] = {
        {"  Olá,   ZELVO \t", "ola, zelvo"}, {"Ñandú", "nandu"}, {"cœur", "coeur"}, {"l'été", "l'ete"},
        {"Şişli ĞÜÇ ı", "şişli guc i"},     {"Ёлка Йод", "yлка jод"}, {"ăâș ț č ž ý", "aas t c z y"},
        {"a\u00a0\u2003b", "a b"},          {"😀 É", "😀 e"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(NLUUtils::normalize(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// Typed questions, in each language, against the shipped FAQ as the local configuration.
TEST_F(FaqMatching, TypedQuestionsFindTheirItemInEveryLanguage)
{
    // Runs against the shipped FAQ with exact scores, so a change of keywords or weights in the
    // asset shows up here.
    localFaqConfig = asset();
    ASSERT_TRUE(localFaqConfig);
    struct Case {
        const char *language;
        const char *message;
        const char *key;
        double score;
    };
    // The messages differ from keywords in case, spacing, accents and punctuation, so each match
    // depends on normalize first.
    const Case cases[] = {
        {"en", "  HOW do I   ADD a device?  ", "addDevice", 1.0},
        {"en", "can I use an exit node from my laptop", "exitNode", 0.7},
        {"pt", "Como eu uso um NÓ DE SAÍDA?", "exitNode", 0.7},
        {"pt", "o que é zelvo", "whatIsZelvo", 0.9},
        {"es", "¿qué es ZELVO?", "whatIsZelvo", 0.9},
        {"es", "quiero exportar mi perfil ahora", "exportProfile", 0.7},
        {"hi", "मुझे नया डिवाइस जोड़ना है", "addDevice", 0.7},
        {"hi", "Trenvik कुंजी क्या है?", "trenvikKey", 1.0},
        {"vi", "Làm sao để thêm thiết bị?", "addDevice", 1.0},
        {"vi", "tôi muốn xuất hồ sơ", "exportProfile", 0.7},
        {"tr", "ÇIKIŞ DÜĞÜMÜ nedir?", "exitNode", 1.0},
        {"tr", "zelvo guvenli mi", "isItSafe", 1.0},
        {"ru", "Как добавить устройство в сеть?", "addDevice", 0.7},
        {"ru", "ВЫХОДНОЙ узел", "exitNode", 1.0},
    };
    for (const Case &c : cases) {
        const FAQResult r = FAQRouter::shared().detect(QString::fromUtf8(c.message), QString::fromLatin1(c.language));
        EXPECT_EQ(r.key, QString::fromLatin1(c.key)) << c.language << " " << c.message;
        EXPECT_DOUBLE_EQ(r.score, c.score) << c.language << " " << c.message;
    }
}

TEST_F(FaqMatching, RouterScoresTiesAndLanguages)
{
    // "blank" has the highest weight but a keyword of blanks only, and no case below gets it.
    localFaqConfig = config(R"({"items": {
        "partialFirst": {"weight": 1.0, "keywords": {"en": ["reset password please"]}, "response": {}},
        "first":  {"weight": 0.9, "keywords": {"en": ["reset password"], "pt": ["redefinir senha"]}, "response": {}},
        "second": {"weight": 0.9, "keywords": {"en": ["reset password"]}, "response": {}},
        "blank":  {"weight": 5, "keywords": {"en": ["   "]}, "response": {}}}})");
    struct Case {
        const char *language;
        const char *message;
        std::optional<QString> key;
        double score;
    };
    // An exact match scores the item's weight, and a partial one scores 0.7 times the weight.
    // "Reset password" is exact for first and second at 0.9, which beats partialFirst's 0.7, and
    // the tie goes to the earlier item. "reset" lies inside partialFirst's keyword, giving 1.0 ×
    // 0.7 = 0.7 over 0.9 × 0.7 = 0.63. "please reset password now" holds "reset password" but not
    // "reset password please", so first wins with 0.63.
    const Case cases[] = {
        {"en", "Reset password", "first", 0.9},                 // exact beats a higher partial; first of a tie
        {"en", "reset", "partialFirst", 0.7},                   // partial: the keyword holds the message
        {"en", "please reset password now", "first", 0.63},     // partial: the message holds the keyword
        {"pt", "redefinir senha", "first", 0.9},
        {"pt", "reset password", "first", 0.9},                 // English keywords count for other languages
        {"en", "redefinir senha", std::nullopt, 0.0},           // but not the other way round
        {"vi", "reset password", "first", 0.9},
    };
    for (const Case &c : cases) {
        // The message is normalised inside detect, so "Reset password" and "reset password" score
        // alike.
        const FAQResult r = FAQRouter::shared().detect(QString::fromUtf8(c.message), QString::fromLatin1(c.language));
        EXPECT_EQ(r.key, c.key) << c.language << " " << c.message;
        EXPECT_NEAR(r.score, c.score, 1e-9) << c.language << " " << c.message;
    }

    // Any match in the overlay ends the search, even a partial one over a local exact one.
    serverFaqOverlay = config(R"({"items": {"server": {"keywords": {"en": ["password"]}, "response": {}}}})");
    // The overlay's "password" lies inside the message, a partial 1.0 × 0.7 = 0.7. It still wins
    // over the local exact 0.9 because the overlay is searched first.
    const FAQResult overlay = FAQRouter::shared().detect(QStringLiteral("reset password"), QStringLiteral("en"));
    EXPECT_EQ(overlay.key, QStringLiteral("server"));
    EXPECT_NEAR(overlay.score, 0.7, 1e-9);
}

TEST_F(FaqMatching, LegacyRulesWhenNoKeywordMatches)
{
    // The only keyword matches none of the messages below, so every result comes from FAQRules.
    localFaqConfig = config(R"({"items": {"x": {"keywords": {"en": ["zzz"]}, "response": {}}}})");
    struct Case {
        const char *language;
        const char *message;
        std::optional<QString> key;
        double score;
    };
    // Rule keys are snake-case, unlike the asset's camel-case keys. A message that no rule
    // accepts, such as "connecting", gives no key and 0.0.
    const Case cases[] = {
        {"en", "how to connect my laptop", "how_connect", 0.85},
        {"en", "is it secure", "is_zelvo_safe", 0.95},
        {"en", "connecting", std::nullopt, 0.0},
        {"en", "my smart tv", "smart_tv", 0.95},
        {"en", "add my tablet", "add_devices", 0.4 * 0.9},       // one word of two
        {"pt", "O que é Zelvo?", "what_is_zelvo", 0.9},
        {"es", "¿Es seguro usarlo?", "is_zelvo_safe", 0.95},
        {"tr", "Zelvo güvenli mi?", "is_zelvo_safe", 0.95},
        {"ru", "Как подключиться к сети", "how_connect", 0.85},
        {"vi", "wifi công cộng có nguy hiểm không", "public_wifi", 0.9},
        {"hi", "zelvo kya hai", "what_is_zelvo", 0.9},
        {"de", "televisão", "smart_tv", 0.95},                   // unknown hint: all seven in order
    };
    for (const Case &c : cases) {
        // Rules apply whatever the language hint: Hindi is written in Latin letters and Vietnamese
        // mixes in "wifi".
        const FAQResult r = FAQRouter::shared().detect(QString::fromUtf8(c.message), QString::fromLatin1(c.language));
        EXPECT_EQ(r.key, c.key) << c.language << " " << c.message;
        EXPECT_NEAR(r.score, c.score, 1e-9) << c.language << " " << c.message;
    }
    EXPECT_EQ(FAQRules::rules().front().score(QStringLiteral("zelvomesh"), 7), 0.0);
}

TEST_F(FaqMatching, IntentsFromWholeKeywordsAndChips)
{
    // Intent detection runs against the shipped FAQ.
    localFaqConfig = asset();
    ASSERT_TRUE(localFaqConfig);
    // Each tuple holds language, message, the expected intent and the expected FAQ key. A whole
    // keyword or chip gives confidence 1.0 and nothing extracted.
    const std::tuple<const char *, const char *, ZelvoIntent, const char *> cases[] = {
        {"en", "Add a device", ZelvoIntent::addDevice, "addDevice"},
        {"pt", "IMPORTAR UM PERFIL", ZelvoIntent::importProfile, "importProfile"},
        {"es", "clave trenvik", ZelvoIntent::createTrenvikKey, "trenvikKey"},
        {"hi", "प्रोफ़ाइल एक्सपोर्ट", ZelvoIntent::exportProfile, "exportProfile"},
        {"vi", "Máy chủ VPN", ZelvoIntent::connectVPN, "privateServer"},
        {"tr", "güvenli mi", ZelvoIntent::safety, "isItSafe"},
        {"ru", "выходной узел", ZelvoIntent::unknown, "exitNode"},       // an intent of its own
        {"en", "What is Zelvo?", ZelvoIntent::unknown, "whatIsZelvo"},
    };
    for (const auto &[language, message, intent, key] : cases) {
        const IntentResult r = ZelvoNLU::shared().detect(QString::fromUtf8(message), QString::fromLatin1(language));
        EXPECT_EQ(r.intent, intent) << language << " " << message;
        EXPECT_EQ(r.confidence, 1.0) << message;
        EXPECT_EQ(r.faqKey, QString::fromLatin1(key)) << message;
        EXPECT_TRUE(r.extracted.empty());
    }
    // A message that only contains a keyword gives no intent, zero confidence and no key. The NLU
    // takes whole matches where the router also scores partial ones.
    const IntentResult partial = ZelvoNLU::shared().detect(QStringLiteral("please add a device now"), QStringLiteral("en"));
    EXPECT_EQ(partial.intent, ZelvoIntent::unknown);
    EXPECT_EQ(partial.confidence, 0.0);
    EXPECT_FALSE(partial.faqKey);

    // The overlay first; a snake-case intent name is understood; a chip matches like a keyword.
    serverFaqOverlay = config(R"({"items": {"srv": {"keywords": {"en": ["add a device"]},
        "response": {"intent": "Add_Device", "chips": {"pt": ["Mostrar hubs"]}}}}})");
    const IntentResult overlay = ZelvoNLU::shared().detect(QStringLiteral("add a device"), QStringLiteral("en"));
    // "Add_Device" maps to addDevice, and the overlay's "srv" is chosen over the local addDevice
    // item.
    EXPECT_EQ(overlay.intent, ZelvoIntent::addDevice);
    EXPECT_EQ(overlay.faqKey, QStringLiteral("srv"));
    // The overlay's pt chip "Mostrar hubs" matches the lowercase message after normalising.
    EXPECT_EQ(ZelvoNLU::shared().detect(QStringLiteral("mostrar hubs"), QStringLiteral("pt")).faqKey, QStringLiteral("srv"));
}

TEST_F(FaqMatching, SuggestionsAndActionsComeFromTheFirstItemWithTheIntent)
{
    localFaqConfig = asset();
    ASSERT_TRUE(localFaqConfig);
    const auto chipsOf = [](const char *key, const char *language) {
        // The expected values are read from the local config itself, so they follow any edit to
        // the asset.
        return localFaqConfig->item(QString::fromLatin1(key))->response.chips.value(QString::fromLatin1(language));
    };
    ZelvoNLU &nlu = ZelvoNLU::shared();
    // The pt chips of the addDevice item are returned as they stand.
    EXPECT_EQ(nlu.suggestReplies(detected(ZelvoIntent::addDevice), QStringLiteral("pt")), chipsOf("addDevice", "pt"));
    // The chips of a question the FAQ does not cover, from the item of the intent "unknown".
    EXPECT_EQ(nlu.suggestReplies(detected(ZelvoIntent::unknown), QStringLiteral("de")), chipsOf("unknownQuestion", "en"));
    // deviceLimit gets an empty list, not the chips of the unknown item.
    EXPECT_TRUE(nlu.suggestReplies(detected(ZelvoIntent::deviceLimit), QStringLiteral("en")).isEmpty());

    // An overlay item without chips for the intent hands over to the local configuration; a
    // snake-case intent is not found by its whole name.
    serverFaqOverlay = config(R"({"items": {
        "snake": {"response": {"intent": "add_device", "chips": {"en": ["snake chip"]}}},
        "empty": {"response": {"intent": "ADDDEVICE", "action": {"type": "pair"}}},
        "vpn":   {"response": {"intent": "connectVpn"}}}})");
    // For es, "snake" does not match because "add_device" does not name addDevice in whole.
    // "empty" matches (case aside) but has no chips, so the local addDevice chips come back.
    EXPECT_EQ(nlu.suggestReplies(detected(ZelvoIntent::addDevice), QStringLiteral("es")), chipsOf("addDevice", "es"));
    // The action comes from "empty", the first overlay item whose intent names addDevice, since
    // "snake" is passed over.
    EXPECT_EQ(nlu.getServerAction(ZelvoIntent::addDevice), (Json{{"type", "pair"}}));
    EXPECT_FALSE(nlu.getServerAction(ZelvoIntent::connectVPN)); // its first item has none
    // No item names deviceLimit, so there is no action.
    EXPECT_FALSE(nlu.getServerAction(ZelvoIntent::deviceLimit));
}

} // namespace
} // namespace zelvo::test
