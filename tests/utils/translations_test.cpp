#include "core/utils/folders.h"
#include "core/utils/translations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TranslationsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Utils::overrideSystemLocaleName(std::nullopt);
        Utils::setTranslationsMap(std::nullopt);
        Utils::setAssetsFolderPath(QString());
    }

    static void loadFrom(const QByteArray &contents)
    {
        static QTemporaryDir folder;
        QDir().mkpath(folder.path() + QStringLiteral("/assets"));
        QFile file(folder.path() + QStringLiteral("/assets/translations.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        Utils::setAssetsFolderPath(folder.path());
        Utils::initTranslations();
    }
};

} // namespace

// Read in place from the asset, or put in place as JSON values: the same texts.
TEST_F(TranslationsTest, LanguageThenEnglishThenKey)
{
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
    EXPECT_EQ(Utils::systemLanguageCode(), QStringLiteral("pt"));
}

TEST_F(TranslationsTest, FailedLoadLeavesEveryKeyAsItIs)
{
    Utils::overrideSystemLocaleName(QStringLiteral("en_US"));
    for (const QByteArray &broken : {QByteArray("{not json"), QByteArray("[1, 2]")}) {
        loadFrom(R"({"a": {"en": "A"}})");
        ASSERT_EQ(Utils::getString(QStringLiteral("a")), QStringLiteral("A"));
        loadFrom(broken);
        EXPECT_FALSE(Utils::translationsLoaded());
        EXPECT_EQ(Utils::getString(QStringLiteral("a")), QStringLiteral("a"));
    }
    Utils::setAssetsFolderPath(QDir::tempPath() + QStringLiteral("/no-such-assets-folder"));
    Utils::initTranslations();
    EXPECT_FALSE(Utils::translationsLoaded());
}

// Each key of the shipped asset has a real text in every language of the application.
TEST_F(TranslationsTest, ShippedAssetCoversEveryLanguage)
{
    Utils::setAssetsFolderPath(QStringLiteral(ZELVO_SOURCE_DIR));
    Utils::initTranslations();
    ASSERT_TRUE(Utils::translationsLoaded());
    QFile asset(QStringLiteral(ZELVO_SOURCE_DIR "/assets/translations.json"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const Utils::TranslationsJson map = Utils::TranslationsJson::parse(asset.readAll().toStdString());
    ASSERT_FALSE(map.empty());
    for (const auto &[key, texts] : map.items()) {
        ASSERT_TRUE(texts.is_object()) << key;
        ASSERT_TRUE(texts.contains("en") && texts["en"].is_string()) << key;
        const std::string english = texts["en"].get<std::string>();
        int sameAsEnglish = 0;
        for (const char *language : {"pt", "es", "hi", "vi", "tr", "ru"}) {
            ASSERT_TRUE(texts.contains(language) && texts[language].is_string()) << key << " " << language;
            EXPECT_FALSE(texts[language].get<std::string>().empty()) << key << " " << language;
            sameAsEnglish += texts[language].get<std::string>() == english;
        }
        // Names and numbers may stay as they are in some languages, never in all of them.
        EXPECT_LT(sameAsEnglish, 6) << key << " is English everywhere";
    }
    Utils::overrideSystemLocaleName(QStringLiteral("ru_RU"));
    EXPECT_EQ(Utils::getString(QStringLiteral("copied_to_clipboard")), QStringLiteral("Скопировано в буфер обмена"));
}
