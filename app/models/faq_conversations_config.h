#pragma once
// The assistant's FAQ configuration: items with keywords and suggestion chips per language, an
// intent name and an answer text per language. The same JSON document comes from the asset, the
// backend and the cache. A read fails as a whole (ModelReadError) on a value of the wrong kind or
// an item without a response.

#include "models/json.h"
#include "models/ordered_map.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Language code -> texts.
using FaqTextLists = OrderedMap<QStringList>;

class FaqResponse {
public:
    QString id;
    // Compared without regard to case when items are found by intent.
    QString intent = QStringLiteral("unknown");
    OrderedMap<QString> text;
    FaqTextLists chips;
    std::optional<Json> action;
    double responseBoost = 0.0;

    static FaqResponse fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const FaqResponse &) const = default;
};

class FaqItem {
public:
    // The score of a keyword match.
    double weight = 1.0;
    FaqTextLists keywords;
    // Carried, not used for matching.
    FaqTextLists negatives;
    FaqResponse response;
    std::optional<Json> metadata;

    static std::shared_ptr<FaqItem> fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const FaqItem &) const = default;

    // The language's texts, else the English ones, else none.
    static const QStringList *forLanguageOrEnglish(const FaqTextLists &lists, const QString &code);
    // Language code -> list of texts; null or absent gives an empty map.
    static FaqTextLists _parseStringListMap(const Json *value, const char *record, const char *key);
};

using FaqItemPtr = std::shared_ptr<FaqItem>;

class FaqConversationsConfig {
public:
    std::optional<QString> version;
    // Carried, cached and sent back as "since"; nothing expires by it.
    std::optional<qint64> ttlSeconds;
    // In the order of the JSON object; every lookup walks them so and the first wins a tie.
    OrderedMap<FaqItemPtr> items;

    // The body is the member "faqConversations" when it is there and not null, else the root.
    static std::shared_ptr<FaqConversationsConfig> fromJson(const Json &json);
    // Always the wrapped form.
    Json toJson() const;
    bool operator==(const FaqConversationsConfig &other) const;

    FaqItemPtr item(const QString &key) const { return items.value(key); }
    // The first item (in order) whose response intent equals `intent` without regard to case.
    FaqItemPtr firstWithIntent(const QString &intent) const;
};

using FaqConversationsConfigPtr = std::shared_ptr<FaqConversationsConfig>;
