#include "models/enums.h"
#include "models/ordered_map.h"

#include <gtest/gtest.h>

TEST(ZelvomeshRoleNames, FromNameStringTakesOnlyTheKnownSpellings)
{
    const struct {
        const char *text;
        ZelvomeshRole role;
    } table[] = {
        {"Owner", ZelvomeshRole::owner},     {"owner", ZelvomeshRole::owner},
        {"Admin", ZelvomeshRole::admin},     {"admin", ZelvomeshRole::admin},
        {"HubAdmin", ZelvomeshRole::hubAdmin}, {"hubadmin", ZelvomeshRole::hubAdmin},
        {"Device", ZelvomeshRole::device},   {"device", ZelvomeshRole::device},
        {"Hub Admin", ZelvomeshRole::device}, {"hubAdmin", ZelvomeshRole::device},
        {"ADMIN", ZelvomeshRole::device},    {"OWNER", ZelvomeshRole::device},
        {"", ZelvomeshRole::device},
    };
    for (const auto &row : table)
        EXPECT_EQ(ZelvomeshRole::fromNameString(row.text), row.role) << row.text;
}

TEST(ZelvomeshRoleNames, DisplayTextsAndStoredNames)
{
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::owner).toString(), "Owner");
    EXPECT_EQ(ZelvomeshRole::toString(ZelvomeshRole::hubAdmin), "Hub Admin");
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::device).toString(), "Device");
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::admin).toString(), "Admin");
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::hubAdmin).name(), "hubAdmin");
}

TEST(EnumNames, StoredNamesReadBackExactly)
{
    for (auto tab : {TabsEnum::home, TabsEnum::vpn, TabsEnum::settings, TabsEnum::unknown})
        EXPECT_EQ(enumFromName<TabsEnum>(enumName(tab)), tab);
    EXPECT_EQ(enumName(OnboardingState::protectMeIntroduced), "protectMeIntroduced");
    EXPECT_EQ(enumName(VpnManagerState::creatingTunnel), "creatingTunnel");
    EXPECT_EQ(enumFromName<TabsEnum>("Home"), std::nullopt);
}

TEST(EnumNames, AbsentOrUnknownNamesFallBack)
{
    EXPECT_EQ(enumFromName(std::optional<QString>("avatar"), VpnTypeEnum::zelvo), VpnTypeEnum::avatar);
    EXPECT_EQ(enumFromName(std::optional<QString>(), VpnTypeEnum::zelvo), VpnTypeEnum::zelvo);
    EXPECT_EQ(enumFromName(std::optional<QString>("Avatar"), VpnTypeEnum::zelvo), VpnTypeEnum::zelvo);
    EXPECT_EQ(enumFromName(std::optional<QString>("chatDone"), OnboardingState::firstTime),
              OnboardingState::firstTime);
    EXPECT_EQ(enumFromName(std::optional<QString>("chatCompleted"), OnboardingState::firstTime),
              OnboardingState::chatCompleted);
}

TEST(OrderedMapOrder, ReplacingKeepsThePlaceAndErasingCloses)
{
    OrderedMap<bool> map{{"b", true}, {"a", false}, {"c", true}};
    map.insert("a", true);
    map.insert("d", false);
    map.erase("b");
    EXPECT_EQ(map.keys(), (QStringList{"a", "c", "d"}));
    EXPECT_TRUE(map.value("a"));
    EXPECT_FALSE(map.contains("b"));
}
