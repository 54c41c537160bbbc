/*
 * Checks the translation lookup and the text forms built on it. Texts come either from
 * assets/translations.json under the set assets folder, read by initTranslations, or from a JSON
 * value given to setTranslationsMap. getString picks the current language's text, then English,
 * then the key itself. The upper-case, after-comma and plural helpers format that picked text by
 * the rules of the language it is written in. Each test overrides the locale, and the fixture
 * clears the locale, the map and the assets folder afterwards.
 */
#include "core/utils/folders.h"
#include "core/utils/text_forms.h"
#include "core/utils/translations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TranslationsTest : public ::testing::Test {
protected:
    // All three are process-wide settings, so leaving any of them set would change the results of
    // later tests.
    void TearDown() override
    {
        Utils::overrideSystemLocaleName(std::nullopt);
        Utils::setTranslationsMap(std::nullopt);
        Utils::setAssetsFolderPath(QString());
    }

    static void loadFrom(const QByteArray &contents)
    {
        // The static temporary folder lasts for the whole run, so the assets path set below stays
        // valid across calls and tests; each call rewrites the same file.
        static QTemporaryDir folder;
        QDir().mkpath(folder.path() + QStringLiteral("/assets"));
        QFile file(folder.path() + QStringLiteral("/assets/translations.json"));
        // Truncate makes a shorter text replace a longer earlier one completely.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        Utils::setAssetsFolderPath(folder.path());
        // initTranslations reads the file again from the assets folder that was just set.
        Utils::initTranslations();
    }
};

} // namespace

// Read in place from the asset, or put in place as JSON values: the same texts.
TEST_F(TranslationsTest, LanguageThenEnglishThenKey)
{
    // "given_twice" appears twice, and so does its "en"; the last case expects "really last", so
    // the last occurrence wins at both levels.
    const QByteArray texts = R"({
        "empty_turkish": {"en": "English text", "tr": ""},
        "turkish_only": {"tr": "Türkçe metin"},
        "german_only": {"de": "Deutscher Text"},
        "empty_english": {"en": "", "pt": "Texto"},
        "not_a_map": "plain",
        "bad_value": {"tr": 7, "en": "English"},
        "given_twice": {"en": "first"},
        "given_twice": {"en": "last", "en": "really last"}
    })";
    struct Case {
        const char *locale;
        const char *key;
        QString expected;
    };
    // The language is taken from the locale name, so "tr_TR" and "tr" both find "tr". An empty
    // text in the language falls back to English. A key with neither the language nor English, an
    // entry that is not an object, or a non-string text ("bad_value" has 7 in "tr" and still gives
    // the key, not its English) all give the key. Only "empty_english" under ru_RU gives an empty
    // string, because English itself is empty there.
    const Case cases[] = {
        {"tr_TR", "empty_turkish", QStringLiteral("English text")},
        {"tr_TR", "turkish_only", QStringLiteral("Türkçe metin")},
        {"tr_TR", "german_only", QStringLiteral("german_only")},
        {"tr_TR", "missing_key", QStringLiteral("missing_key")},
        {"tr_TR", "not_a_map", QStringLiteral("not_a_map")},
        {"tr_TR", "bad_value", QStringLiteral("bad_value")},
        {"tr", "turkish_only", QStringLiteral("Türkçe metin")},
        {"de_DE", "empty_turkish", QStringLiteral("English text")},
        {"ru_RU", "turkish_only", QStringLiteral("turkish_only")},
        {"ru_RU", "empty_english", QString()},
        {"pt_BR", "empty_english", QStringLiteral("Texto")},
        {"en_US", "given_twice", QStringLiteral("really last")},
    };
    // Each case runs twice, once after loading the file and once after setting the parsed map
    // directly, so both paths must agree.
    for (const bool fromAsset : {true, false}) {
        if (fromAsset)
            loadFrom(texts);
        else
            Utils::setTranslationsMap(Json::parse(texts.toStdString()));
        for (const auto &c : cases) {
            Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
            EXPECT_EQ(Utils::getString(QString::fromLatin1(c.key)), c.expected)
                << c.locale << " " << c.key << (fromAsset ? " from the asset" : " as values");
        }
    }
    Utils::overrideSystemLocaleName(QStringLiteral("pt_BR"));
    // systemLanguageCode is the part of the locale name before the underscore, "pt" for "pt_BR".
    EXPECT_EQ(Utils::systemLanguageCode(), QStringLiteral("pt"));
}

TEST_F(TranslationsTest, FailedLoadLeavesEveryKeyAsItIs)
{
    Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
    // Each round loads a good map first, so the check after the broken load shows that the earlier
    // texts were dropped. Both text that is not JSON and a JSON array at the top make the load
    // fail.
    for (const QByteArray &broken : {QByteArray("{not json"), QByteArray("[1, 2]")}) {
        loadFrom(R"({"a": {"en": "A"}})");
        ASSERT_EQ(Utils::getString(QStringLiteral("a")), QStringLiteral("A"));
        loadFrom(broken);
        EXPECT_FALSE(Utils::translationsLoaded());
        EXPECT_EQ(Utils::getString(QStringLiteral("a")), QStringLiteral("a"));
    }
    // A folder without the asset also leaves translations unloaded.
    Utils::setAssetsFolderPath(QDir::tempPath() + QStringLiteral("/no-such-assets-folder"));
    Utils::initTranslations();
    EXPECT_FALSE(Utils::translationsLoaded());
}

// Each key of the shipped asset has a real text in every language of the application.
TEST_F(TranslationsTest, ShippedAssetCoversEveryLanguage)
{
    // ZELVO_SOURCE_DIR is a string macro holding the root of the source tree, which contains
    // assets/translations.json.
    Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
    Utils::initTranslations();
    ASSERT_TRUE(Utils::translationsLoaded());
    QFile asset(QStringLiteral(ZELVO_SOURCE_DIR "/assets/translations.json"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    // The asset is parsed again on its own here so that each key and text can be checked directly.
    const Utils::TranslationsJson map = Utils::TranslationsJson::parse(asset.readAll().toStdString());
    ASSERT_FALSE(map.empty());
    for (const auto &[key, texts] : map.items()) {
        ASSERT_TRUE(texts.is_object()) << key;
        ASSERT_TRUE(texts.contains("en") && texts["en"].is_string()) << key;
        const std::string english = texts["en"].get<std::string>();
        int sameAsEnglish = 0;
        // Each of these six languages must have a non-empty string for every key. A text equal to
        // the English one is counted, and a count of 6 means no language has its own text.
        for (const char *language : {"pt", "es", "hi", "vi", "tr", "ru"}) {
            ASSERT_TRUE(texts.contains(language) && texts[language].is_string()) << key << " " << language;
            EXPECT_FALSE(texts[language].get<std::string>().empty()) << key << " " << language;
            sameAsEnglish += texts[language].get<std::string>() == english;
        }
        // Names and numbers may stay as they are in some languages, never in all of them.
        EXPECT_LT(sameAsEnglish, 6) << key << " is English everywhere";
    }
    Utils::overrideSystemLocaleName(QStringLiteral("ru_RU"));
    // A spot check that the loaded asset really serves Russian text.
    EXPECT_EQ(Utils::getString(QStringLiteral("copied_to_clipboard")), QStringLiteral("Скопировано в буфер обмена"));
}

// Capitals by the rules of the language a text is written in, not by ASCII rules.
TEST_F(TranslationsTest, UpperCaseFollowsTheTextsLanguage)
{
    // Only "welcome" has a Turkish text; "english_only" falls back to English under tr_TR.
    Utils::setTranslationsMap(Json::parse(R"({
        "welcome": {"en": "welcome", "tr": "hoş geldiniz"},
        "english_only": {"en": "pilot"}
    })"));
    Utils::overrideSystemLocaleName(QStringLiteral("tr_TR"));
    // Turkish rules turn "i" into the dotted capital "İ"; ASCII rules would give "I".
    EXPECT_EQ(Utils::getUpperString(QStringLiteral("welcome")), QStringLiteral("HOŞ GELDİNİZ"));
    // An English text shown in its stead keeps English capitals.
    EXPECT_EQ(Utils::getUpperString(QStringLiteral("english_only")), QStringLiteral("PILOT"));
    // toUpperInSystemLanguage applies the current locale's rules to any text, not only to
    // translations.
    EXPECT_EQ(Utils::toUpperInSystemLanguage(QStringLiteral("istanbul")), QStringLiteral("İSTANBUL"));
    Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
    // Under en_US the same key is the English text with plain English capitals.
    EXPECT_EQ(Utils::getUpperString(QStringLiteral("welcome")), QStringLiteral("WELCOME"));
}

// A text that goes on after a comma begins in lower case by its own language's rules, also when
// its first letter lies outside the first plane; a text without capitals or an empty one stays.
TEST_F(TranslationsTest, ATextAfterACommaBeginsInLowerCase)
{
    // Hindi has no letter case, so its text stays unchanged. The "astral" text begins with a
    // letter outside the Basic Multilingual Plane, which QString holds as a surrogate pair; it
    // must be lowered as one character.
    Utils::setTranslationsMap(Json::parse(R"({
        "again": {"en": "Please try again.", "tr": "İyi deneme.", "hi": "कृपया फिर से", "ru": "Попробуйте ещё раз."},
        "astral": {"en": "𐐀 starts outside the first plane"},
        "empty": {"en": ""}
    })"));
    const struct {
        const char *locale;
        const char *key;
        const char *expected;
    } cases[] = {
        {"en_US", "again", "please try again."},
        {"tr_TR", "again", "iyi deneme."},
        {"hi_IN", "again", "कृपया फिर से"},
        {"ru_RU", "again", "попробуйте ещё раз."},
        {"en_US", "astral", "𐐨 starts outside the first plane"},
        {"en_US", "empty", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.key);
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        // SCOPED_TRACE above names the locale and key in any failure from this check.
        EXPECT_EQ(Utils::getStringAfterComma(c.key), QString::fromUtf8(c.expected));
    }
}

// The words that go with a count are those of the language's plural form for that count.
TEST_F(TranslationsTest, PluralFormsByCount)
{
    // The texts use ICU-style plural patterns: {n, plural, ...} picks a branch by count and "#" is
    // replaced by the count; a text outside the pattern, like "at most ", is kept.
    Utils::setTranslationsMap(Json::parse(R"({
        "devices": {"en": "at most {n, plural, one {# device} other {# devices}}",
                    "ru": "{n, plural, one {# устройство} few {# устройства} many {# устройств} other {# устройства}}",
                    "vi": "{n, plural, other {# thiết bị}}"},
        "plain": {"en": "{n} left"},
        "broken": {"en": "{n, plural, one {# x}"}
    })"));
    struct Case {
        const char *locale;
        const char *key;
        qint64 count;
        QString expected;
    };
    // The Russian cases follow its plural rules: 1 and 21 take "one", 3 and 22 take "few", 5 and
    // 11 take "many". English puts 0 under "other". Vietnamese has only "other". Turkish has no
    // text here, so the English text with English rules is used. A plain "{n}" is replaced by the
    // count. A pattern missing its closing brace, or a missing key, gives the key.
    const Case cases[] = {
        {"en_US", "devices", 1, QStringLiteral("at most 1 device")},
        {"en_US", "devices", 0, QStringLiteral("at most 0 devices")},
        {"en_US", "devices", 5, QStringLiteral("at most 5 devices")},
        {"ru_RU", "devices", 1, QStringLiteral("1 устройство")},
        {"ru_RU", "devices", 3, QStringLiteral("3 устройства")},
        {"ru_RU", "devices", 5, QStringLiteral("5 устройств")},
        {"ru_RU", "devices", 11, QStringLiteral("11 устройств")},
        {"ru_RU", "devices", 21, QStringLiteral("21 устройство")},
        {"ru_RU", "devices", 22, QStringLiteral("22 устройства")},
        {"vi_VN", "devices", 1, QStringLiteral("1 thiết bị")},
        // A language without a text of its own counts by English rules.
        {"tr_TR", "devices", 1, QStringLiteral("at most 1 device")},
        {"en_US", "plain", 3, QStringLiteral("3 left")},
        {"en_US", "broken", 1, QStringLiteral("broken")},
        {"en_US", "missing", 1, QStringLiteral("missing")},
    };
    for (const auto &c : cases) {
        Utils::overrideSystemLocaleName(QString::fromLatin1(c.locale));
        EXPECT_EQ(Utils::getPluralString(c.key, c.count), c.expected) << c.locale << " " << c.key << " " << c.count;
    }
}
