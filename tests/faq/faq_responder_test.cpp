// The responder's lookups, languages and closing line.

#include "faq_fixture.h"

#include "core/faq/zelvo_nlu.h"
#include "core/faq/zelvo_responder.h"

namespace zelvo::test {
namespace {

// Adds loaded translations and an en_GB system locale to the base fixture. TearDown undoes both
// before the base teardown runs.
class FaqResponder : public FaqTest {
protected:
    void SetUp() override
    {
        FaqTest::SetUp();
        // Translations are needed because the apology answer comes in the language asked for.
        Utils::initTranslations();
        // A fixed locale keeps the answers the same on every machine.
        Utils::overrideSystemLocaleName(QStringLiteral("en_GB"));
    }
    void TearDown() override
    {
        Utils::overrideSystemLocaleName(std::nullopt);
        Utils::setTranslationsMap(std::nullopt);
        FaqTest::TearDown();
    }

    static QString answer(const QString &text)
    {
        // Every answer ends with this closing line after a blank line, so each expectation is
        // wrapped here.
        return text + QStringLiteral("\n\nI'm always here if you have more questions.");
    }
    // The shared responder reads the global configs, which each test sets before asking.
    ZelvoResponder &responder = ZelvoResponder::shared();
};

TEST_F(FaqResponder, FaqKeysThroughEverLooserLookups)
{
    struct Case {
        const char *overlay;
        const char *local;
        const char *key;
        const char *language;
        const char *text;
    };
    // Lookups loosen in turn: the key itself with the overlay over local, then the alias in the
    // overlay, then the overlay key sharing the most with the alias, then the alias and its
    // variations in local. "add_device" finds addDevice_v2 as one of the variations listed in the
    // last test, and "session_end" finds sessionEnd_v1 the same way.
    const Case cases[] = {
        // The key itself: the overlay over the local configuration.
        {R"({"items": {"k": {"response": {"text": {"en": "server"}}}}})",
         R"({"items": {"k": {"response": {"text": {"en": "local"}}}}})", "k", "en", "server"},
        {R"({"items": {"other": {"response": {"text": {"en": "server"}}}}})",
         R"({"items": {"k": {"response": {"text": {"en": "local", "pt": "local pt"}}}}})", "k", "pt", "local pt"},
        // The alias in the overlay.
        {R"({"items": {"whatIsZelvo": {"response": {"text": {"en": "about"}}}}})", nullptr, "what_is_zelvo", "en", "about"},
        // The overlay key sharing most with the alias: "connect" lies inside "howconnect".
        {R"({"items": {"howToConnect": {"response": {"text": {"en": "long"}}},
                       "connect": {"response": {"text": {"en": "short"}}}}})", nullptr, "how_connect", "en", "short"},
        // The alias, then its variations, in the local configuration.
        {nullptr, R"({"items": {"addDeviceDesktopTv": {"response": {"text": {"en": "tv"}}}}})", "add_devices", "en", "tv"},
        {nullptr, R"({"items": {"addDevice_v2": {"response": {"text": {"en": "v2"}}}}})", "add_device", "en", "v2"},
        {R"({"items": {}})", R"({"items": {"sessionEnd_v1": {"response": {"text": {"en": "v1"}}}}})", "session_end", "en", "v1"},
        // English when the language has no text; the apology in the user's language otherwise.
        {nullptr, R"({"items": {"k": {"response": {"text": {"en": "english"}}}}})", "k", "vi", "english"},
        {nullptr, R"({"items": {"k": {"response": {}}}})", "k", "vi",
         "Xin lỗi, tôi không hiểu hoàn toàn. Tôi có thể giúp với Zelvo VPN, thêm thiết bị, tạo khóa Trenvik hoặc giải "
         "thích cách Zelvo bảo vệ quyền riêng tư của bạn."},
        {nullptr, nullptr, "nothing", "ru",
         "Извините, я не совсем понял. Я могу помочь с Zelvo VPN, добавлением устройств, созданием ключей Trenvik или "
         "объяснить, как Zelvo защищает вашу конфиденциальность."},
        {R"({"items": {"zz": {"response": {"text": {"en": "unrelated"}}}}})", nullptr, "nothing", "de",
         "Sorry, I didn't fully understand. I can help with Zelvo VPN, adding devices, creating Trenvik keys, or "
         "explaining how Zelvo protects your privacy."},
    };
    for (const Case &c : cases) {
        // A null entry leaves that config unset for the case, so an earlier case's config never
        // carries over.
        serverFaqOverlay = c.overlay ? config(c.overlay) : nullptr;
        localFaqConfig = c.local ? config(c.local) : nullptr;
        // When nothing matches, vi and ru get their own apology. de has none of its own and gets
        // the English one.
        EXPECT_EQ(responder.faq(QString::fromLatin1(c.key), QString::fromLatin1(c.language)), answer(QString::fromUtf8(c.text)))
            << c.key << " " << c.language;
    }
}

TEST_F(FaqResponder, IntentAnswersComeFromTheMatchedItemFirst)
{
    // The exit-node item's intent names no known intent: without its key the answer would come
    // from the earlier item whose intent is "unknown".
    localFaqConfig = config(R"({"items": {
        "general": {"response": {"text": {"en": "general"}}},
        "exit_help": {"keywords": {"en": ["exit node help"]}, "response": {"intent": "exit_node", "text": {"en": "exit", "tr": "çıkış"}}},
        "pairing": {"response": {"intent": "adddevice", "text": {"en": "pairing"}}},
        "silent": {"keywords": {"en": ["silent"]}, "response": {"intent": "ADDDEVICE"}}}})");
    // "exit_help" is found by its keyword, so the tr text of that item answers even though its
    // intent "exit_node" names no known intent.
    ZelvoNLU &nlu = ZelvoNLU::shared();
    EXPECT_EQ(responder.respond(nlu.detect(QStringLiteral("Exit node help"), QStringLiteral("tr")), QStringLiteral("tr")),
              answer(QStringLiteral("çıkış")));
    // A matched item without text leaves the answer to its intent.
    EXPECT_EQ(responder.respond(nlu.detect(QStringLiteral("silent"), QStringLiteral("en")), QStringLiteral("en")),
              answer(QStringLiteral("pairing")));
    // Without a key, addDevice is answered by "pairing", the first item whose "adddevice" matches
    // case aside. "silent" comes later and has no text.
    EXPECT_EQ(responder.respond(detected(ZelvoIntent::addDevice), QStringLiteral("en")), answer(QStringLiteral("pairing")));
    // "general" answers unknown: its intent defaults to "unknown" and it is the first item.
    EXPECT_EQ(responder.respond(detected(ZelvoIntent::unknown), QStringLiteral("en")), answer(QStringLiteral("general")));
    // No item has the intent latencyTest, so the pt apology comes back.
    EXPECT_EQ(responder.respond(detected(ZelvoIntent::latencyTest), QStringLiteral("pt")),
              answer(ZelvoResponder::_fallbackUnknown(QStringLiteral("pt"))));

    // The overlay's item under the matched key stands over the local one.
    serverFaqOverlay = config(R"({"items": {"exit_help": {"response": {"text": {"en": "server exit"}}}}})");
    // The result names exit_help with intent unknown, and the overlay's exit_help answers over the
    // local one.
    IntentResult fromLocal{ZelvoIntent::unknown, 1.0, Json::object(), QStringLiteral("exit_help")};
    EXPECT_EQ(responder.respond(fromLocal, QStringLiteral("en")), answer(QStringLiteral("server exit")));
}

TEST(FaqResponderText, KeyVariationsAndTerms)
{
    // Each underscore is dropped and the next letter capitalised. Repeated underscores act as one,
    // and the empty string stays empty.
    EXPECT_EQ(ZelvoResponder::_snakeToCamel(QStringLiteral("add_device_v1")), QStringLiteral("addDeviceV1"));
    EXPECT_EQ(ZelvoResponder::_snakeToCamel(QStringLiteral("a__b")), QStringLiteral("aB"));
    EXPECT_EQ(ZelvoResponder::_snakeToCamel(QString()), QString());
    // Splits on underscores, hyphens and blanks and lowercases the parts. A camel-case run such as
    // "addDevice" stays one term, and the trailing blank adds no empty term.
    EXPECT_EQ(ZelvoResponder::_extractSearchTerms(QStringLiteral("addDevice_Desktop-TV ")),
              (QStringList{"adddevice", "desktop", "tv"}));
    // A spaced key gives spaced, snake and camel forms, each also with _v1 to _v3, then desktop_tv
    // forms. A snake key gives snake, camel and spaced forms with _v1 to _v3 and no desktop_tv
    // forms.
    EXPECT_EQ(ZelvoResponder::_generateKeyVariations(QStringLiteral("add device")),
              (QStringList{"add device", "add_device", "addDevice", "add device_v1", "add_device_v1", "addDevice_v1",
                           "add device_v2", "add_device_v2", "addDevice_v2", "add device_v3", "add_device_v3",
                           "addDevice_v3", "add device_desktop_tv", "add device_desktop_tv_v1", "add_device_desktop_tv",
                           "add_device_desktop_tv_v1", "add deviceDesktopTv", "add deviceDesktopTvV1"}));
    EXPECT_EQ(ZelvoResponder::_generateKeyVariations(QStringLiteral("my_key")),
              (QStringList{"my_key", "myKey", "my key", "my_key_v1", "myKey_v1", "my key_v1", "my_key_v2",
                           "myKey_v2", "my key_v2", "my_key_v3", "myKey_v3", "my key_v3"}));
}

} // namespace
} // namespace zelvo::test
