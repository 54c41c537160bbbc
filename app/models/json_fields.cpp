#include "models/json_fields.h"

#include <limits>
#include <string>

namespace zelvo::json {

void fail(const char *record, const char *key, const char *problem)
{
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
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

qint64 parseInteger(const QString &text, const char *record, const char *key)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        fail(record, key, "is not an integer");
    return v;
}

Json integerOrNull(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    return ok ? Json(v) : Json(nullptr);
}

static bool isInteger(const Json &v)
{
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max());
    return v.is_number_integer();
}

QString requireText(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        fail(record, key, "is missing");
    if (!v->is_string())
        fail(record, key, "is not a text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QString> optionalText(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(record, key, "is not a text");
    return QString::fromStdString(v->get<std::string>());
}

QString textOr(const Json &object, const char *key, const char *record, const QString &fallback)
{
    return optionalText(object, key, record).value_or(fallback);
}

bool requireBool(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        fail(record, key, "is missing");
    if (!v->is_boolean())
        fail(record, key, "is not a boolean");
    return v->get<bool>();
}

bool boolOr(const Json &object, const char *key, const char *record, bool fallback)
{
    const Json *v = present(object, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        fail(record, key, "is not a boolean");
    return v->get<bool>();
}

qint64 requireInteger(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        fail(record, key, "is missing");
    if (!isInteger(*v))
        fail(record, key, "is not an integer");
    return v->get<qint64>();
}

std::optional<qint64> optionalInteger(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!isInteger(*v))
        fail(record, key, "is not an integer");
    return v->get<qint64>();
}

std::optional<QString> optionalTextForm(const Json &object, const char *key)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    return textForm(*v);
}

std::optional<qint64> optionalIntegerForm(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    return parseInteger(textForm(*v), record, key);
}

std::optional<Json> optionalObject(const Json &object, const char *key, const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        fail(record, key, "is not a map");
    return *v;
}

std::optional<OrderedMap<bool>> optionalBoolMap(const Json &object, const char *key,
                                                const char *record)
{
    const Json *v = present(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        fail(record, key, "is not a map");
    OrderedMap<bool> out;
    for (auto it = v->begin(); it != v->end(); ++it) {
        if (!it.value().is_boolean())
            fail(record, key, "holds a value that is not a boolean");
        out.insert(QString::fromStdString(it.key()), it.value().get<bool>());
    }
    return out;
}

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
    for (const auto &[key, flag] : map)
        out[key.toStdString()] = flag;
    return out;
}

Json write(const std::optional<OrderedMap<bool>> &map)
{
    return map ? write(*map) : Json(nullptr);
}

} // namespace zelvo::json
