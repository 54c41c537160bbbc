// The overlay the chat builds from the local FAQ configuration: its keys, built once and only
// while there is none; the chips of an FAQ key; a missing asset.
#include "chat_fixture.h"

#include "core/faq/nlu_utils.h"

namespace {

class ChatOverlayTest : public ChatFixture {
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        // The background fetch fails, so that the built overlay stays in place.
        backend.fault({{"kind", "nullData"}, {"function", "listFaqConversations"}, {"count", -1}});
    }
    static FaqConversationsConfigPtr config(const char *json) { return FaqConversationsConfig::fromJson(Json::parse(json)); }
};

TEST_F(ChatOverlayTest, CamelCaseKeysTurnSnakeCase)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"whatIsZelvo", "what_is_zelvo"},
        {"addDeviceDesktopTv", "add_device_desktop_tv"},
        {"v1Key", "v1_key"},
        {"HTTPServer", "httpserver"},
        {"already_snake", "already_snake"},
        {"addDevice_chip_how_do_i?", "add_device_chip_how_do_i?"},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(AvatarChatScreen::camelToSnake(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST_F(ChatOverlayTest, ChipKeyVariationsAreDistinctAndInOrder)
{
    EXPECT_EQ(AvatarChatScreen::generateChipKeyVariations(QStringLiteral("isItSafe"), QStringLiteral("what is zelvo?")),
              (QStringList{"isItSafe_chip_what_is_zelvo?", "is_it_safe_chip_what_is_zelvo?", "isItSafe_what_is_zelvo?",
                           "is_it_safe_what_is_zelvo?", "isItSafe_v1_what_is_zelvo?", "is_it_safe_v1_what_is_zelvo?"}));
    // A key that is snake case already gives each variation once.
    EXPECT_EQ(AvatarChatScreen::generateChipKeyVariations(QStringLiteral("safety"), QStringLiteral("is it safe")),
              (QStringList{"safety_chip_is_it_safe", "safety_is_it_safe", "safety_v1_is_it_safe"}));
    // Device keys also get the desktop and TV forms.
    const QStringList device =
        AvatarChatScreen::generateChipKeyVariations(QStringLiteral("addDevice"), QStringLiteral("pair it"));
    EXPECT_EQ(device.mid(6), (QStringList{"addDevice_desktop_tv_pair_it", "add_device_desktop_tv_pair_it",
                                          "addDevice_desktop_tv_v1_pair_it", "add_device_desktop_tv_v1_pair_it"}));
    EXPECT_EQ(AvatarChatScreen::generateChipKeyVariations(QStringLiteral("device"), QStringLiteral("x")).size(), 5);
}

TEST_F(ChatOverlayTest, TheChatBuildsTheOverlayOnceWithEveryChipAndKeywordKey)
{
    open();
    ASSERT_TRUE(localFaqConfig);
    const FaqConversationsConfigPtr asset = ServerFAQManager::parseLocalAsset();
    EXPECT_EQ(*localFaqConfig, *asset);
    ASSERT_TRUE(serverFaqOverlay);
    const FaqConversationsConfigPtr built = serverFaqOverlay;
    EXPECT_EQ(built->version, QStringLiteral("v1.0.0"));
    EXPECT_EQ(built->ttlSeconds, 86400);

    const auto underscored = [](QString text) { return text.replace(QLatin1Char(' '), QLatin1Char('_')); };
    int chipKeys = 0;
    for (const auto &[key, item] : localFaqConfig->items) {
        SCOPED_TRACE(key.toStdString());
        // Each local key leads the overlay's keys of its item, and keeps its item.
        EXPECT_EQ(built->item(key), item);
        EXPECT_TRUE(built->item(AvatarChatScreen::camelToSnake(key)));
        for (const auto &[language, chips] : item->response.chips)
            for (const QString &chip : chips) {
                const QString normalised = NLUUtils::normalize(chip);
                for (const QString &variation : AvatarChatScreen::generateChipKeyVariations(key, normalised)) {
                    // Only a later item with the same derived key takes it over; none can here.
                    EXPECT_EQ(built->item(variation), item) << variation.toStdString();
                    ++chipKeys;
                }
                EXPECT_TRUE(built->item(underscored(normalised))) << chip.toStdString();
            }
        for (const auto &[language, keywords] : item->keywords)
            for (const QString &keyword : keywords)
                EXPECT_TRUE(built->item(underscored(NLUUtils::normalize(keyword)))) << keyword.toStdString();
    }
    EXPECT_GT(chipKeys, 500);
    // A key made by several items keeps its first place and takes the last of them: this chip is
    // first an answer's chip of whatIsZelvo and last one of the unknown question's.
    const QString shared = QStringLiteral("how_do_i_add_a_device?");
    EXPECT_EQ(built->item(shared), localFaqConfig->item(QStringLiteral("unknownQuestion")));
    EXPECT_LT(built->items.keys().indexOf(shared), built->items.keys().indexOf(QStringLiteral("howConnect")));
    EXPECT_EQ(built->item(QStringLiteral("export_profile")), localFaqConfig->item(QStringLiteral("exportProfile")));
    EXPECT_EQ(built->items.keys().first(), QStringLiteral("whatIsZelvo"));

    // A second chat finds it and builds nothing.
    Navigator::instance().clear();
    spin();
    open();
    EXPECT_EQ(serverFaqOverlay, built);
    EXPECT_EQ(*localFaqConfig, *asset);
}

TEST_F(ChatOverlayTest, AnOverlayThatIsThereAlreadyStays)
{
    backend.control({{"cmd", "clearFaults"}});
    useStandInOverlay();
    const FaqConversationsConfigPtr fetched = serverFaqOverlay;
    const FaqConversationsConfigPtr local = localFaqConfig;
    open();
    runFor(1000);
    EXPECT_EQ(serverFaqOverlay, fetched);
    EXPECT_EQ(localFaqConfig, local);
    EXPECT_FALSE(serverFaqOverlay->item(QStringLiteral("what_is_zelvo"))) << "nothing was added to it";
}

TEST_F(ChatOverlayTest, ChipsOfAnFaqKeyFallBackToEnglishThenToTheDefaults)
{
    serverFaqOverlay = config(R"({"items": {
        "both": {"keywords": {}, "response": {"text": {"en": "b"}, "chips": {"en": ["E1", "E2"], "pt": ["P1"]}}},
        "english": {"keywords": {}, "response": {"text": {"en": "e"}, "chips": {"en": ["E3"]}}},
        "none": {"keywords": {}, "response": {"text": {"en": "n"}, "chips": {"pt": []}}}}})");
    localFaqConfig = config(R"({"items": {
        "localOnly": {"keywords": {}, "response": {"text": {"en": "l"}, "chips": {"es": ["S1"]}}},
        "none": {"keywords": {}, "response": {"text": {"en": "x"}, "chips": {"en": ["never"]}}}}})");
    AvatarChatScreen chat;
    const QStringList defaults = AvatarChatScreen::getDefaultSuggestions();
    ASSERT_EQ(defaults.size(), 4);
    struct Case {
        const char *key;
        const char *language;
        QStringList chips;
    };
    const std::vector<Case> cases = {
        {"both", "pt", {"P1"}},
        {"both", "ru", {"E1", "E2"}},
        {"english", "tr", {"E3"}},
        // The overlay's item decides, even when it has none for the language.
        {"none", "pt", defaults},
        {"localOnly", "es", {"S1"}},
        {"localOnly", "en", defaults},
        {"missing", "en", defaults},
    };
    for (const auto &c : cases)
        EXPECT_EQ(chat.getChipsForFaqKey(QString::fromLatin1(c.key), QString::fromLatin1(c.language)), c.chips)
            << c.key << " " << c.language;
}

TEST_F(ChatOverlayTest, WithoutTheAssetThereIsNoOverlayAndTheChatStillAnswers)
{
    QTemporaryDir empty;
    Utils::setAssetsFolderPath(empty.path());
    open();
    EXPECT_FALSE(localFaqConfig);
    EXPECT_FALSE(serverFaqOverlay);
    runFor(7000);
    send(QStringLiteral("What is Zelvo?"));
    for (int i = 0; i < 300 && screen->isProcessing(); ++i)
        runFor(100);
    EXPECT_FALSE(screen->isProcessing());
    EXPECT_EQ(answers().size(), 1u);
    EXPECT_FALSE(screen->suggestions().isEmpty());
}

} // namespace
