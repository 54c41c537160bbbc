/*
 * Matches a chat message to an FAQ key in three passes: keywords of the server overlay, then
 * keywords of the local configuration, then the fixed legacy phrase rules. Either configuration
 * may be unset, and its pass is then skipped. The keyword passes share one normalisation of the
 * message made in detect, while the legacy pass normalises the raw message again itself.
 */
#include "core/faq/faq_router.h"

#include "core/faq/faq_configs.h"
#include "core/faq/faq_rules.h"
#include "core/faq/nlu_utils.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFaqRouter, "zelvo.faq.router")

FAQRouter &FAQRouter::shared()
{
    // Built on first use; C++ guarantees a single initialisation even if the first calls race.
    static FAQRouter _instance;
    return _instance;
}

FAQResult FAQRouter::detect(const QString &message, const QString &languageCode) const
{
    const QString normalised = NLUUtils::normalize(message);
    // An overlay match returns at once, even when the local configuration would have scored
    // higher.
    if (serverFaqOverlay)
        if (auto found = _findBestFaqKeywordMatch(normalised, languageCode, *serverFaqOverlay, "server overlay"))
            return *found;
    if (localFaqConfig)
        if (auto found = _findBestFaqKeywordMatch(normalised, languageCode, *localFaqConfig, "local"))
            return *found;
    // Reached only when neither configuration gives any match; the legacy result can itself be the
    // empty answer with score 0.
    return _detectLegacyPatterns(message, languageCode);
}

std::optional<FAQResult> FAQRouter::_findBestFaqKeywordMatch(const QString &normalisedMessage,
                                                             const QString &languageCode,
                                                             const FaqConversationsConfig &config,
                                                             const char *label) const
{
    std::optional<FAQResult> exact;
    std::optional<FAQResult> partial;
    const QString english = QStringLiteral("en");
    for (const auto &[key, item] : config.items) {
        // The requested language's keywords come first; for any other language the English ones
        // are appended, so an English keyword can still match a message in another language.
        QStringList candidates = item->keywords.value(languageCode);
        if (languageCode != english)
            candidates += item->keywords.value(english);
        for (const QString &candidate : candidates) {
            const QString normalised = NLUUtils::normalize(candidate);
            if (normalised.isEmpty())
                continue;
            if (normalised == normalisedMessage) {
                // Strict comparison keeps the first item met on equal weight, in the iteration
                // order of config.items.
                if (!exact || item->weight > exact->score)
                    exact = FAQResult{key, item->weight};
            } else if (normalised.contains(normalisedMessage) || normalisedMessage.contains(normalised)) {
                // Example: an item of weight 0.9 gives a partial score of 0.63.
                const double score = item->weight * 0.7;
                if (!partial || score > partial->score)
                    partial = FAQResult{key, score};
            }
        }
    }
    // Any exact match wins over every partial one, even over a partial with a higher score, e.g.
    // exact 0.5 beats partial 0.7.
    const std::optional<FAQResult> best = exact ? exact : partial;
    if (best)
        qCDebug(lcFaqRouter) << label << (exact ? "exact" : "partial") << "match" << *best->key << best->score;
    return best;
}

FAQResult FAQRouter::_detectLegacyPatterns(const QString &message, const QString &languageCode) const
{
    const QString normalised = NLUUtils::normalize(message);
    const QStringList codes = LanguagePacks::supportedLangCodes();
    // The default result is the no-match answer, and only a strictly higher score replaces it, so
    // a message no rule touches stays at score 0.
    FAQResult best;
    for (const QString &code : LanguagePacks::orderedFrom(languageCode))
        for (const FAQRule &rule : FAQRules::rules()) {
            // The code's position in supportedLangCodes picks the rule's phrase list; orderedFrom
            // only reorders those same codes, so the index is always valid here.
            const double score = rule.score(normalised, int(codes.indexOf(code)));
            // Strict comparison means the earlier language, then the earlier rule, keeps a tie.
            if (score > best.score)
                best = FAQResult{rule.key, score};
        }
    return best;
}
