/*
 * Reads and writes the assistant's FAQ configuration between nlohmann JSON and
 * FaqConversationsConfig, its FaqItems and their FaqResponse. A config read picks its body, then
 * reads each item, which reads its keyword, negative and chip maps through _parseStringListMap and
 * then its response. Each type check ends in fail, so one bad value rejects the whole document.
 * Two fields also accept a snake_case spelling on read but are always written in camelCase, and
 * writing wraps the body in "faqConversations".
 */
#include "models/faq_conversations_config.h"

#include "models/json_fields.h"

using namespace zelvo::json;

namespace {

// A number field: absent or null gives the fallback, any other non-number fails the read, and
// integers come back as double.
double numberOr(const Json &object, const char *key, const char *record, double fallback)
{
    const Json *v = present(object, key);
    if (!v)
        return fallback;
    if (!v->is_number())
        fail(record, key, "is not a number");
    return v->get<double>();
}

// The first of two spellings that is present and not null.
const char *spelling(const Json &object, const char *key, const char *alternative)
{
    // Example: with only "response_boost" present this gives the alternative; with both or neither
    // present it gives key, so an absent pair reaches numberOr as an absent key and yields its
    // fallback.
    return present(object, key) || !present(object, alternative) ? key : alternative;
}

Json writeLists(const FaqTextLists &lists)
{
    Json out = Json::object();
    // Each language becomes an array of its texts, in map order.
    for (const auto &[code, texts] : lists) {
        Json array = Json::array();
        for (const QString &t : texts)
            array.push_back(t.toStdString());
        out[code.toStdString()] = std::move(array);
    }
    return out;
}

} // namespace

FaqResponse FaqResponse::fromJson(const Json &json)
{
    static constexpr const char *R = "FaqResponse";
    requireObject(json, R);
    FaqResponse r;
    r.id = textOr(json, "id", R, QString());
    // A missing intent becomes "unknown", the same as the member default.
    r.intent = textOr(json, "intent", R, QStringLiteral("unknown"));
    if (const Json *text = present(json, "text")) {
        if (!text->is_object())
            fail(R, "text", "is not a map");
        // Every value must be a text; the first one that is not fails the whole response.
        for (auto it = text->begin(); it != text->end(); ++it) {
            if (!it.value().is_string())
                fail(R, "text", "holds a value that is not a text");
            r.text.insert(QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
        }
    }
    r.chips = FaqItem::_parseStringListMap(present(json, "chips"), R, "chips");
    r.action = optionalObject(json, "action", R);
    r.responseBoost = numberOr(json, spelling(json, "responseBoost", "response_boost"), R, 0.0);
    return r;
}

Json FaqResponse::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["intent"] = intent.toStdString();
    Json texts = Json::object();
    for (const auto &[code, t] : text)
        texts[code.toStdString()] = t.toStdString();
    j["text"] = std::move(texts);
    j["chips"] = writeLists(chips);
    if (action)
        j["action"] = *action;
    // Always written under the camelCase name, so a response_boost input comes back as
    // responseBoost.
    j["responseBoost"] = responseBoost;
    return j;
}

FaqTextLists FaqItem::_parseStringListMap(const Json *value, const char *record, const char *key)
{
    FaqTextLists out;
    if (!value)
        return out;
    if (!value->is_object())
        fail(record, key, "is not a map");
    for (auto it = value->begin(); it != value->end(); ++it) {
        if (!it.value().is_array())
            fail(record, key, "holds a value that is not a list");
        QStringList texts;
        for (const Json &t : it.value()) {
            if (!t.is_string())
                fail(record, key, "holds a list with a value that is not a text");
            texts << QString::fromStdString(t.get<std::string>());
        }
        out.insert(QString::fromStdString(it.key()), std::move(texts));
    }
    return out;
}

// Example: with keys "en" and "pt", code "pt" gives the Portuguese list and "de" the English one;
// without "en", "de" gives a null pointer.
const QStringList *FaqItem::forLanguageOrEnglish(const FaqTextLists &lists, const QString &code)
{
    if (const QStringList *own = lists.find(code))
        return own;
    return lists.find(QStringLiteral("en"));
}

FaqItemPtr FaqItem::fromJson(const Json &json)
{
    static constexpr const char *R = "FaqItem";
    requireObject(json, R);
    auto item = std::make_shared<FaqItem>();
    item->weight = numberOr(json, "weight", R, 1.0);
    item->keywords = _parseStringListMap(present(json, "keywords"), R, "keywords");
    item->negatives = _parseStringListMap(present(json, "negatives"), R, "negatives");
    const Json *response = present(json, "response");
    // Only response is required; every other member falls back to its default.
    if (!response)
        fail(R, "response", "is missing");
    item->response = FaqResponse::fromJson(*response);
    item->metadata = optionalObject(json, "metadata", R);
    return item;
}

Json FaqItem::toJson() const
{
    Json j = Json::object();
    j["weight"] = weight;
    j["keywords"] = writeLists(keywords);
    j["negatives"] = writeLists(negatives);
    j["response"] = response.toJson();
    if (metadata)
        j["metadata"] = *metadata;
    return j;
}

FaqConversationsConfigPtr FaqConversationsConfig::fromJson(const Json &json)
{
    static constexpr const char *R = "FaqConversationsConfig";
    requireObject(json, R);
    const Json *wrapped = present(json, "faqConversations");
    // Example: {"faqConversations": {"items": {}}} and {"items": {}} read alike; whichever body is
    // chosen must still be an object.
    const Json &body = wrapped ? *wrapped : json;
    requireObject(body, R);
    auto config = std::make_shared<FaqConversationsConfig>();
    config->version = optionalText(body, "version", R);
    config->ttlSeconds = optionalInteger(body, spelling(body, "ttlSeconds", "ttl_seconds"), R);
    if (const Json *items = present(body, "items")) {
        if (!items->is_object())
            fail(R, "items", "is not a map");
        // Items keep the JSON object's order, and both firstWithIntent and equality depend on it.
        for (auto it = items->begin(); it != items->end(); ++it)
            config->items.insert(QString::fromStdString(it.key()), FaqItem::fromJson(it.value()));
    }
    return config;
}

Json FaqConversationsConfig::toJson() const
{
    Json body = Json::object();
    if (version)
        body["version"] = version->toStdString();
    if (ttlSeconds)
        body["ttlSeconds"] = *ttlSeconds;
    body["items"] = writeRecordMap(items);
    return Json{{"faqConversations", std::move(body)}};
}

bool FaqConversationsConfig::operator==(const FaqConversationsConfig &other) const
{
    // Items are compared pairwise in order, so the same items in another order are unequal.
    if (version != other.version || ttlSeconds != other.ttlSeconds || items.size() != other.items.size())
        return false;
    auto theirs = other.items.begin();
    for (const auto &[key, item] : items) {
        const auto &[otherKey, otherItem] = *theirs++;
        // Two null items count as equal and a null never equals a set one; items are dereferenced
        // only when both are set.
        if (key != otherKey || !item != !otherItem || (item && !(*item == *otherItem)))
            return false;
    }
    return true;
}

FaqItemPtr FaqConversationsConfig::firstWithIntent(const QString &intent) const
{
    // Example: an intent of "Billing" matches "billing"; the first such item in order wins.
    for (const auto &[key, item] : items)
        if (item->response.intent.compare(intent, Qt::CaseInsensitive) == 0)
            return item;
    return nullptr;
}
