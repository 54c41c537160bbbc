/*
 * Holds the shared steps of reading and writing records by table: failing a read with a message
 * that names the record and the key, finding a key's present value, turning values into text forms
 * and integers, reading the non-template kinds, and writing empty optionals as null. Each kind
 * checks the JSON value's type before converting it and throws ModelReadError through fail, so one
 * wrong value fails the whole record. The template kinds in the header call these same helpers, so
 * both share their messages.
 */
#include "models/json_fields.h"

#include <limits>
#include <string>

namespace zelvo::json {

void fail(const char *record, const char *key, const char *problem)
{
    // For example, fail("GroupModel", "groupID", "is missing") throws with the message GroupModel:
    // "groupID" is missing.
    throw ModelReadError(std::string(record) + ": \"" + key + "\" " + problem);
}

void requireObject(const Json &value, const char *record)
{
    if (!value.is_object())
        throw ModelReadError(std::string(record) + ": not a map");
}

const Json *present(const Json &object, const char *key)
{
    auto it = object.find(key);
    // A key given as null counts as absent, so a required field fails and an optional one keeps
    // its default.
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // dump renders any non-text value as JSON, so 1700000000 becomes "1700000000" and null becomes
    // "null".
    return QString::fromStdString(value.dump());
}

// A decimal integer, blanks around the digits allowed.
static std::optional<qint64> integerOf(const QString &text)
{
    bool ok = false;
    // Base-10 toLongLong fails on overflow, on "1.5" and on the text "null", so an absent time
    // gives no integer.
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

qint64 parseInteger(const QString &text, const char *record, const char *key)
{
    const auto v = integerOf(text);
    if (!v)
        fail(record, key, "is not an integer");
    return *v;
}

Json integerOrNull(const QString &text)
{
    const auto v = integerOf(text);
    return v ? Json(*v) : Json(nullptr);
}

static bool isInteger(const Json &v)
{
    // An unsigned value above the qint64 maximum is refused here, so get<qint64> below never wraps
    // it to a negative number.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max());
    return v.is_number_integer();
}

namespace kind {

QString Text::read(const Json &value, const char *record, const char *key)
{
    if (!value.is_string())
        fail(record, key, "is not a text");
    return QString::fromStdString(value.get<std::string>());
}

bool Boolean::read(const Json &value, const char *record, const char *key)
{
    if (!value.is_boolean())
        fail(record, key, "is not a boolean");
    return value.get<bool>();
}

qint64 Integer::read(const Json &value, const char *record, const char *key)
{
    if (!isInteger(value))
        fail(record, key, "is not an integer");
    return value.get<qint64>();
}

void requireMap(const Json &value, const char *record, const char *key)
{
    if (!value.is_object())
        fail(record, key, "is not a map");
}

OrderedMap<bool> BoolMap::read(const Json &value, const char *record, const char *key)
{
    requireMap(value, record, key);
    OrderedMap<bool> out;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_boolean())
            fail(record, key, "holds a value that is not a boolean");
        out.insert(QString::fromStdString(it.key()), it.value().get<bool>());
    }
    return out;
}

Json AnyMap::read(const Json &value, const char *record, const char *key)
{
    requireMap(value, record, key);
    return value;
}

} // namespace kind

Json write(const QString &text)
{
    return text.toStdString();
}

Json write(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json write(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json write(const std::optional<Json> &value)
{
    return value ? *value : Json(nullptr);
}

Json write(const OrderedMap<bool> &map)
{
    Json out = Json::object();
    // Keys go in by the map's iteration order, which the ordered JSON object keeps when written.
    for (const auto &[key, flag] : map)
        out[key.toStdString()] = flag;
    return out;
}

Json write(const std::optional<OrderedMap<bool>> &map)
{
    return map ? write(*map) : Json(nullptr);
}

} // namespace zelvo::json
