// The shipped FAQ: complete in every language of the application, and coherent: each keyword
// leads back to its own item and each chip to an answer.

#include "faq_fixture.h"

#include "core/faq/faq_router.h"
#include "core/faq/nlu_utils.h"

namespace zelvo::test {
namespace {

using FaqAsset = FaqTest;

TEST_F(FaqAsset, EveryItemSpeaksAllSevenLanguagesInItsOwnWords)
{
    const auto faq = asset();
    ASSERT_TRUE(faq);
    ASSERT_FALSE(faq->items.isEmpty());
    const QString en = QStringLiteral("en");
    int unknownItems = 0;
    for (const auto &[key, item] : faq->items) {
        const FaqResponse &r = item->response;
        // The chips of a question the FAQ does not cover: no text of its own, so that the
        // answer is the responder's apology, and nothing that matches a question.
        if (r.intent.compare(QStringLiteral("unknown"), Qt::CaseInsensitive) == 0) {
            ++unknownItems;
            EXPECT_TRUE(r.text.isEmpty() && item->keywords.isEmpty()) << key.toStdString();
            for (const QString &language : LanguagePacks::supportedLangCodes())
                EXPECT_FALSE(r.chips.value(language).isEmpty()) << key.toStdString() << " " << language.toStdString();
            continue;
        }
        for (const QString &language : LanguagePacks::supportedLangCodes()) {
            const std::string where = key.toStdString() + " " + language.toStdString();
            ASSERT_TRUE(r.text.contains(language) && item->keywords.contains(language) && r.chips.contains(language))
                << where;
            EXPECT_FALSE(r.text.value(language).trimmed().isEmpty()) << where;
            EXPECT_FALSE(item->keywords.value(language).isEmpty()) << where;
            EXPECT_FALSE(r.chips.value(language).isEmpty()) << where;
            if (language == en)
                continue;
            EXPECT_NE(r.text.value(language), r.text.value(en)) << where;
            EXPECT_NE(item->keywords.value(language), item->keywords.value(en)) << where;
            EXPECT_NE(r.chips.value(language), r.chips.value(en)) << where;
        }
    }
    EXPECT_EQ(unknownItems, 1);
}

TEST_F(FaqAsset, KeywordsLeadToTheirItemAndChipsToAnAnswer)
{
    localFaqConfig = asset();
    ASSERT_TRUE(localFaqConfig);
    for (const auto &[key, item] : localFaqConfig->items)
        for (const QString &language : LanguagePacks::supportedLangCodes()) {
            for (const QString &keyword : item->keywords.value(language)) {
                const FAQResult r = FAQRouter::shared().detect(keyword, language);
                EXPECT_EQ(r.key, key) << keyword.toStdString() << " " << language.toStdString();
                EXPECT_EQ(r.score, item->weight) << keyword.toStdString();
            }
            for (const QString &chip : item->response.chips.value(language)) {
                const FAQResult r = FAQRouter::shared().detect(chip, language);
                EXPECT_GE(r.score, 0.6) << chip.toStdString() << " " << language.toStdString();
                EXPECT_TRUE(r.key && localFaqConfig->item(*r.key)) << chip.toStdString();
            }
        }
}

} // namespace
} // namespace zelvo::test
