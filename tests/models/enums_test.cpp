/*
 * Tests how enum values convert to and from their names, and that OrderedMap keeps insertion
 * order. ZelvomeshRole::fromNameString takes a capitalised and an all-lowercase spelling of each
 * role and turns any other text into device. toString gives the display text, while name gives the
 * stored identifier. enumName and enumFromName read stored names back exactly: the one-argument
 * form gives nullopt for a name it does not know, and the two-argument form gives its fallback.
 * OrderedMap keeps a replaced key where it was and closes the gap an erase leaves, both for small
 * maps and for maps large enough to be hashed.
 */
#include "models/enums.h"
#include "models/ordered_map.h"

#include <gtest/gtest.h>

TEST(ZelvomeshRoleNames, FromNameStringTakesOnlyTheKnownSpellings)
{
    // Each row pairs a text with the role it must give. After the eight accepted spellings, the
    // rows show that a space, camel case, all capitals or empty text all fall back to device.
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
    // The text is streamed into each failure, so a failing row names itself.
    for (const auto &row : table)
        EXPECT_EQ(ZelvomeshRole::fromNameString(row.text), row.role) << row.text;
}

TEST(ZelvomeshRoleNames, DisplayTextsAndStoredNames)
{
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::owner).toString(), "Owner");
    // toString is called both as a static on the enumerator and as a member on a wrapped value;
    // both forms must agree with the display texts.
    EXPECT_EQ(ZelvomeshRole::toString(ZelvomeshRole::hubAdmin), "Hub Admin");
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::device).toString(), "Device");
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::admin).toString(), "Admin");
    // name gives the stored identifier, which differs from the display text "Hub Admin" that
    // toString gave above.
    EXPECT_EQ(ZelvomeshRole(ZelvomeshRole::hubAdmin).name(), "hubAdmin");
}

TEST(EnumNames, StoredNamesReadBackExactly)
{
    // Every TabsEnum value, including unknown, must survive a round trip through its stored name.
    for (auto tab : {TabsEnum::home, TabsEnum::vpn, TabsEnum::settings, TabsEnum::unknown})
        EXPECT_EQ(enumFromName<TabsEnum>(enumName(tab)), tab);
    EXPECT_EQ(enumName(OnboardingState::protectMeIntroduced), "protectMeIntroduced");
    EXPECT_EQ(enumName(VpnManagerState::creatingTunnel), "creatingTunnel");
    // The lookup is case-sensitive, so "Home" is not the stored name "home" and gives nullopt
    // rather than a guess.
    EXPECT_EQ(enumFromName<TabsEnum>("Home"), std::nullopt);
}

TEST(EnumNames, AbsentOrUnknownNamesFallBack)
{
    // With a fallback, an absent name and a misspelt one ("Avatar", "chatDone") both give the
    // fallback; only the exact stored name selects its value.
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
    // The order starts b, a, c. Re-inserting a keeps its second place, d is appended, and erasing
    // b gives a, c, d.
    OrderedMap<bool> map{{"b", true}, {"a", false}, {"c", true}};
    map.insert("a", true);
    map.insert("d", false);
    map.erase("b");
    EXPECT_EQ(map.keys(), (QStringList{"a", "c", "d"}));
    EXPECT_TRUE(map.value("a"));
    EXPECT_FALSE(map.contains("b"));
}

// Past a few entries keys are found by hash: the same order and answers across that size,
// through replacing, erasing (places shift) and copying.
TEST(OrderedMapOrder, ALargeMapKeepsOrderAndFindsEveryKey)
{
    // The map is filled far past the hashed size, then shrunk below it, then grown again, so both
    // lookup modes and the switch between them are covered.
    OrderedMap<int> map;
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        // 37 and 300 share no factor, so (i*37)%300 runs through every number from 0 to 299 once:
        // 300 distinct keys in scrambled order, e.g. i=1 gives k37 and i=9 gives 333%300=33, so
        // k33.
        const QString key = QStringLiteral("k%1").arg((i * 37) % 300);
        map.insert(key, i);
        expected << key;
    }
    // k0 came from i=0, so it is the first key; it keeps the front place with value -1, and
    // expected does not change.
    map.insert(QStringLiteral("k0"), -1); // replaced in place
    // operator[] on a missing key appends it at the end.
    map[QStringLiteral("new")] = 7;
    expected << QStringLiteral("new");
    // These keys sit at the front (k0), second place (k37) and end (new), so erasing them shifts
    // the places of all the rest; erase must report true for each.
    for (const QString gone : {QStringLiteral("k37"), QStringLiteral("k0"), QStringLiteral("new")}) {
        EXPECT_TRUE(map.erase(gone));
        expected.removeOne(gone);
    }
    // After those three erasures 298 keys are left, so the loop erases 288 of them.
    while (map.size() > 10) { // back below the hashed size, from the front
        const QString first = map.keys().first();
        map.erase(first);
        expected.removeFirst();
    }
    EXPECT_EQ(map.keys(), expected);
    // The copy must find every key on its own and give the same values as the original.
    const OrderedMap<int> copy = map;
    for (const QString &key : expected) {
        ASSERT_TRUE(copy.find(key)) << key.toStdString();
        EXPECT_EQ(*copy.find(key), *map.find(key));
    }
    // Forty inserts after the erasures and the copy take the map past the hashed size again; the
    // copy must stay unchanged by them.
    for (int i = 0; i < 40; ++i)
        map.insert(QStringLiteral("again%1").arg(i), i);
    EXPECT_EQ(*map.find(QStringLiteral("again39")), 39);
    EXPECT_EQ(*map.find(expected.last()), *copy.find(expected.last()));
    EXPECT_FALSE(map.contains(QStringLiteral("k37")));
    // 10 keys are left after the shrinking, plus 40 new ones, gives 50.
    EXPECT_EQ(map.size(), qsizetype(expected.size()) + 40);
}
