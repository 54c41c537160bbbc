#pragma once
// Reading and writing the fields of a record. Every reader names its record, so a failed read
// says which record and key were at fault.

#include "models/json.h"
#include "models/model_error.h"
#include "models/ordered_map.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelvo::json {

[[noreturn]] void fail(const char *record, const char *key, const char *problem);

// The record itself must be a JSON object.
void requireObject(const Json &value, const char *record);

// The value of `key`, or nullptr when the key is absent or null.
const Json *present(const Json &object, const char *key);

// Text form of a value: a text stays as it is, any other value is its JSON rendering
// (an integer its decimal digits, null the text "null").
QString textForm(const Json &value);
// A decimal integer from a text form; fails the read when the text is not one.
qint64 parseInteger(const QString &text, const char *record, const char *key);
// The integer a held text form stands for, or null when it is not an integer.
Json integerOrNull(const QString &text);

QString requireText(const Json &object, const char *key, const char *record);
std::optional<QString> optionalText(const Json &object, const char *key, const char *record);
QString textOr(const Json &object, const char *key, const char *record, const QString &fallback);

bool requireBool(const Json &object, const char *key, const char *record);
bool boolOr(const Json &object, const char *key, const char *record, bool fallback);

qint64 requireInteger(const Json &object, const char *key, const char *record);
std::optional<qint64> optionalInteger(const Json &object, const char *key, const char *record);

// A value of any kind, held as its text form; nothing when absent or null.
std::optional<QString> optionalTextForm(const Json &object, const char *key);
// A value of any kind, its text form parsed as a decimal integer.
std::optional<qint64> optionalIntegerForm(const Json &object, const char *key, const char *record);

// A map text -> any, held as the JSON object it is.
std::optional<Json> optionalObject(const Json &object, const char *key, const char *record);
std::optional<OrderedMap<bool>> optionalBoolMap(const Json &object, const char *key,
                                                const char *record);

// A nested record: read only when present and not null.
template <typename T>
std::shared_ptr<T> optionalRecord(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        return nullptr;
    if (!v->is_object())
        fail(record, key, "is not a map");
    return T::fromJson(*v);
}

template <typename T>
std::shared_ptr<T> requireRecord(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        fail(record, key, "is missing");
    if (!v->is_object())
        fail(record, key, "is not a map");
    return T::fromJson(*v);
}

// A map text -> record, in the order of the JSON object.
template <typename T>
std::optional<OrderedMap<std::shared_ptr<T>>> optionalRecordMap(const Json &object, const char *key,
                                                                const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        fail(record, key, "is not a map");
    OrderedMap<std::shared_ptr<T>> out;
    for (auto it = v->begin(); it != v->end(); ++it) {
        if (!it.value().is_object())
            fail(record, key, "holds a value that is not a map");
        out.insert(QString::fromStdString(it.key()), T::fromJson(it.value()));
    }
    return out;
}

// Writing.
Json write(const QString &text);
Json write(const std::optional<QString> &text);
Json write(const std::optional<qint64> &value);
Json write(const std::optional<Json> &value);
Json write(const OrderedMap<bool> &map);
Json write(const std::optional<OrderedMap<bool>> &map);

template <typename T>
Json writeRecord(const std::shared_ptr<T> &record)
{
    return record ? record->toJson() : Json(nullptr);
}

template <typename T>
Json writeRecordMap(const OrderedMap<std::shared_ptr<T>> &map)
{
    Json out = Json::object();
    for (const auto &[key, record] : map)
        out[key.toStdString()] = writeRecord(record);
    return out;
}

} // namespace zelvo::json
