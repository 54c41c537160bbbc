#pragma once
// Finds the FAQ item that best matches a message: keyword matches over the server overlay, then
// over the local configuration; the legacy phrase rules only when no keyword matches at all.
// The chat takes the FAQ route from a score of 0.6.

#include "models/faq_conversations_config.h"
#include "core/faq/zelvo_intent.h"

#include <optional>

class FAQRouter {
public:
    static FAQRouter &shared();

    // Never without an answer: no match gives no key and score 0.
    FAQResult detect(const QString &message, const QString &languageCode) const;

    // An exact keyword match scores the item's weight, a partial one (either text contains the
    // other) 0.7 of it; the best exact match wins over any partial one, the earlier item a tie.
    std::optional<FAQResult> _findBestFaqKeywordMatch(const QString &normalisedMessage, const QString &languageCode,
                                                      const FaqConversationsConfig &config, const char *label) const;
    // The given language's phrases first, then the others in list order; a later language's
    // equal score does not replace an earlier one.
    FAQResult _detectLegacyPatterns(const QString &message, const QString &languageCode) const;
};
