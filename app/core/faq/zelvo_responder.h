#pragma once
// Writes the assistant's answers: the item's text in the user's language, else English, else a
// fixed apology naming what the assistant can help with; every answer ends with a blank line and
// the closing line "zelvo_always_here_closure". Reads the overlay first, the local configuration
// second; holds no state.

#include "models/faq_conversations_config.h"
#include "core/faq/zelvo_intent.h"

#include <QStringList>

#include <optional>

class ZelvoResponder {
public:
    static ZelvoResponder &shared();

    // The answer for a key of FAQRouter (item keys or legacy rule keys).
    QString faq(const QString &key, const QString &languageCode) const;
    // The answer for a result of ZelvoNLU: the matched item's own text first, then the first item
    // with the intent.
    QString respond(const IntentResult &result, const QString &languageCode) const;

    QString _getIntentResponse(ZelvoIntent intent, const QString &languageCode) const;
    FaqItemPtr _findItemByIntent(ZelvoIntent intent) const;
    // Ever looser: the key, its alias, the overlay's closest key, the local key variations.
    FaqItemPtr _findFaqItemByKey(const QString &key) const;

    // Legacy rule keys to item keys in lower camel case; any other key to itself.
    static QString _aliasFaqKey(const QString &key);
    static QString _mapLegacyFaqKey(const QString &key) { return _aliasFaqKey(key); }
    static QStringList _extractSearchTerms(const QString &text);
    static QStringList _generateKeyVariations(const QString &key);
    static QString _snakeToCamel(const QString &text);
    static std::optional<QString> _textFromItem(const FaqItemPtr &item, const QString &languageCode);
    static QString _fallbackUnknown(const QString &languageCode);
};
