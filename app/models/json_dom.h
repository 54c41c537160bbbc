#pragma once
// Records read straight from a parsed document, by the same field tables as from JSON values:
// a listing of thousands of devices is read this way, without building its JSON values first.
// The result is the same records, the same failures and the same messages. Where the two ways
// could part (a map giving a key twice, whose earlier values the JSON values no longer hold; a
// number whose JSON value would differ in kind), the read stops with NeedsPlainRead and the
// caller reads the JSON values instead.

#include "models/json_fields.h"

#include <simdjson.h>

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>

namespace zelvo::json {

using DomElement = simdjson::dom::element;

// Thrown where only the JSON values give the exact result.
struct NeedsPlainRead {};

// The JSON value of an element as json::parse gives it. With `exactKinds`, a number whose kind
// could differ there (a zero, which may have been "-0") gives NeedsPlainRead; records that only
// read the values need no such care. A negative zero always does.
Json valueOf(DomElement element, bool exactKinds);

namespace dom {

inline std::string_view textOf(DomElement element) { return element.get_string().value_unsafe(); }

inline QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

inline void requireObject(DomElement element, const char *record)
{
    if (!element.is_object())
        throw ModelReadError(std::string(record) + ": not a map");
}

inline void requireMap(DomElement element, const char *record, const char *key)
{
    if (!element.is_object())
        fail(record, key, "is not a map");
}

// A map that gives a key twice keeps only the last value among the JSON values: only they tell
// what is read then.
inline void requireUniqueKeys(simdjson::dom::object map)
{
    const std::size_t size = map.size();
    if (size < 2)
        return;
    if (size <= 16) {
        std::array<std::string_view, 16> seen;
        std::size_t n = 0;
        for (const auto field : map) {
            for (std::size_t i = 0; i < n; ++i)
                if (seen[i] == field.key)
                    throw NeedsPlainRead{};
            seen[n++] = field.key;
        }
        return;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(size);
    for (const auto field : map)
        if (!seen.insert(field.key).second)
            throw NeedsPlainRead{};
}

// The last value of `key` in an object (none when it is not one), as among the JSON values.
inline std::optional<DomElement> lastMember(DomElement object, std::string_view key)
{
    std::optional<DomElement> found;
    if (!object.is_object())
        return found;
    const simdjson::dom::object fields = object.get_object().value_unsafe();
    for (const auto field : fields)
        if (field.key == key)
            found = field.value;
    return found;
}

// How each kind of value is read from an element, as kind::K::read reads a JSON value.
template <typename K>
struct Kind;

template <>
struct Kind<kind::Text> {
    static QString read(DomElement value, const char *record, const char *key)
    {
        if (!value.is_string())
            fail(record, key, "is not a text");
        return qtext(textOf(value));
    }
};

template <>
struct Kind<kind::Boolean> {
    static bool read(DomElement value, const char *record, const char *key)
    {
        if (!value.is_bool())
            fail(record, key, "is not a boolean");
        return value.get_bool().value_unsafe();
    }
};

template <>
struct Kind<kind::Integer> {
    static qint64 read(DomElement value, const char *record, const char *key)
    {
        // Only the integers of 64 signed bits; a larger one comes as UINT64, a real as DOUBLE.
        if (value.type() != simdjson::dom::element_type::INT64)
            fail(record, key, "is not an integer");
        return value.get_int64().value_unsafe();
    }
};

inline QString textFormOf(DomElement value)
{
    if (value.is_string())
        return qtext(textOf(value));
    return textForm(valueOf(value, false));
}

template <>
struct Kind<kind::TextForm> {
    static QString read(DomElement value, const char *, const char *) { return textFormOf(value); }
};

template <>
struct Kind<kind::TimeText> {
    static QString read(DomElement value, const char *, const char *) { return textFormOf(value); }
};

template <>
struct Kind<kind::IntegerForm> {
    static qint64 read(DomElement value, const char *record, const char *key)
    {
        return parseInteger(textFormOf(value), record, key);
    }
};

template <>
struct Kind<kind::BoolMap> {
    static OrderedMap<bool> read(DomElement value, const char *record, const char *key)
    {
        requireMap(value, record, key);
        const simdjson::dom::object map = value.get_object().value_unsafe();
        requireUniqueKeys(map);
        OrderedMap<bool> out;
        for (const auto field : map) {
            if (!field.value.is_bool())
                fail(record, key, "holds a value that is not a boolean");
            out.insertNew(qtext(field.key), field.value.get_bool().value_unsafe());
        }
        return out;
    }
};

template <>
struct Kind<kind::AnyMap> {
    static Json read(DomElement value, const char *record, const char *key)
    {
        requireMap(value, record, key);
        return valueOf(value, true);
    }
};

template <typename T>
struct Kind<kind::Record<T>> {
    static std::shared_ptr<T> read(DomElement value, const char *record, const char *key)
    {
        requireMap(value, record, key);
        return T::fromDom(value);
    }
};

template <typename T>
struct Kind<kind::RecordMap<T>> {
    static OrderedMap<std::shared_ptr<T>> read(DomElement value, const char *record, const char *key)
    {
        requireMap(value, record, key);
        const simdjson::dom::object map = value.get_object().value_unsafe();
        requireUniqueKeys(map);
        OrderedMap<std::shared_ptr<T>> out;
        for (const auto field : map) {
            if (!field.value.is_object())
                fail(record, key, "holds a value that is not a map");
            out.insertNew(qtext(field.key), T::fromDom(field.value));
        }
        return out;
    }
};

template <typename T>
struct Kind<kind::RecordList<T>> {
    static QList<std::shared_ptr<T>> read(DomElement value, const char *record, const char *key)
    {
        if (!value.is_array())
            fail(record, key, "is not a list");
        QList<std::shared_ptr<T>> out;
        const simdjson::dom::array list = value.get_array().value_unsafe();
        for (const DomElement item : list) {
            if (!item.is_object())
                fail(record, key, "holds a value that is not a map");
            out.append(T::fromDom(item));
        }
        return out;
    }
};

template <typename R, typename M, typename K>
void readField(const Field<R, M, K> &field, R &record, const DomElement *value, const char *name)
{
    if (!field.readable)
        return;
    if (!value || value->is_null()) {
        if (field.required)
            fail(name, field.key, "is missing");
        return;
    }
    record.*field.member = Kind<K>::read(*value, name, field.key);
}

} // namespace dom

// A record from an element by its table: the object's keys are matched to the table once, the
// last of a key given twice winning as among the JSON values; then the fields are read in the
// table's order, so the first failure is the one the JSON values give.
template <typename R, typename... F>
std::shared_ptr<R> readDom(const Fields<R, F...> &table, DomElement element)
{
    constexpr std::size_t n = sizeof...(F);
    dom::requireObject(element, table.record);
    const std::array<std::string_view, n> keys = std::apply(
        [](const auto &...field) { return std::array<std::string_view, n>{std::string_view(field.key, field.length)...}; },
        table.fields);
    std::array<DomElement, n> values;
    std::array<bool, n> given{};
    // Servers write a record's keys in one order: the key after the last one found comes first.
    std::size_t next = 0;
    const simdjson::dom::object object = element.get_object().value_unsafe();
    for (const auto entry : object) {
        std::size_t at = next < n && keys[next] == entry.key ? next : n;
        for (std::size_t i = 0; at == n && i < n; ++i)
            if (keys[i] == entry.key)
                at = i;
        if (at == n)
            continue;
        values[at] = entry.value;
        given[at] = true;
        next = at + 1;
    }
    auto out = std::make_shared<R>();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (dom::readField(std::get<I>(table.fields), *out, given[I] ? &values[I] : nullptr, table.record), ...);
    }(std::make_index_sequence<n>());
    return out;
}

} // namespace zelvo::json
