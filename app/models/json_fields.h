#pragma once
// Reading and writing a record through one table of its fields. Each field names its key, the
// member it fills and the kind of value the key holds; the reader and the writer walk the same
// table, so a key is listed once and written in the table's order.
//
// A key that is absent or null is missing: a required field fails the read, an optional one
// leaves the member as the record's default (nothing, null, or the default the record's class
// gives). A value of the wrong kind fails the read. A failed read throws ModelReadError naming
// the record and the key, and the record is not made: the read fails as a whole.

#include "models/json.h"
#include "models/model_error.h"
#include "models/ordered_map.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace zelvo::json {

[[noreturn]] void fail(const char *record, const char *key, const char *problem);

// The record itself must be a JSON object.
void requireObject(const Json &value, const char *record);

// The value of `key`, or nullptr when the key is absent or null.
const Json *present(const Json &object, const char *key);

// Text form of a value: a text stays as it is, any other value is its JSON rendering
// (an integer its decimal digits, null the text "null").
QString textForm(const Json &value);
// A decimal integer from a text form, blanks around it allowed; fails the read when the text
// is not one.
qint64 parseInteger(const QString &text, const char *record, const char *key);
// The integer a held text form stands for, or null when it is not an integer.
Json integerOrNull(const QString &text);

// Writing; the operations build their requests with these too.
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

// The kinds of value a key holds: how a present value is read (failing on the wrong kind) and
// how it is written. A record's own reading (its role, its status) is a kind of the same shape.
namespace kind {

struct Text {
    static QString read(const Json &value, const char *record, const char *key);
    static Json write(const QString &text) { return json::write(text); }
};

struct Boolean {
    static bool read(const Json &value, const char *record, const char *key);
    static Json write(bool flag) { return flag; }
};

// A JSON integer; a real number or a text of digits is the wrong kind.
struct Integer {
    static qint64 read(const Json &value, const char *record, const char *key);
    static Json write(qint64 value) { return value; }
};

// Any value, held as its text form and written as that text.
struct TextForm {
    static QString read(const Json &value, const char *, const char *) { return textForm(value); }
    static Json write(const QString &text) { return json::write(text); }
};

// A number or a text whose text form is a decimal integer; written as the integer.
struct IntegerForm {
    static qint64 read(const Json &value, const char *record, const char *key)
    {
        return parseInteger(textForm(value), record, key);
    }
    static Json write(qint64 value) { return value; }
};

// A server time held as its text form; written as the integer it stands for, or null when the
// text is not one (the text "null" of an absent time among them).
struct TimeText {
    static QString read(const Json &value, const char *, const char *) { return textForm(value); }
    static Json write(const QString &text) { return integerOrNull(text); }
};

// A map text -> boolean.
struct BoolMap {
    static OrderedMap<bool> read(const Json &value, const char *record, const char *key);
    static Json write(const OrderedMap<bool> &map) { return json::write(map); }
};

// A map text -> any, held as the JSON object it is.
struct AnyMap {
    static Json read(const Json &value, const char *record, const char *key);
    static Json write(const Json &map) { return map; }
};

void requireMap(const Json &value, const char *record, const char *key);

// A nested record; a failure inside it fails the outer read.
template <typename T>
struct Record {
    static std::shared_ptr<T> read(const Json &value, const char *record, const char *key)
    {
        requireMap(value, record, key);
        return T::fromJson(value);
    }
    static Json write(const std::shared_ptr<T> &nested) { return writeRecord(nested); }
};

// A map text -> record, in the order of the JSON object.
template <typename T>
struct RecordMap {
    static OrderedMap<std::shared_ptr<T>> read(const Json &value, const char *record, const char *key)
    {
        requireMap(value, record, key);
        OrderedMap<std::shared_ptr<T>> out;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!it.value().is_object())
                fail(record, key, "holds a value that is not a map");
            out.insert(QString::fromStdString(it.key()), T::fromJson(it.value()));
        }
        return out;
    }
    static Json write(const OrderedMap<std::shared_ptr<T>> &map) { return writeRecordMap(map); }
};

// A list of records.
template <typename T>
struct RecordList {
    static QList<std::shared_ptr<T>> read(const Json &value, const char *record, const char *key)
    {
        if (!value.is_array())
            fail(record, key, "is not a list");
        QList<std::shared_ptr<T>> out;
        for (const auto &item : value) {
            if (!item.is_object())
                fail(record, key, "holds a value that is not a map");
            out.append(T::fromJson(item));
        }
        return out;
    }
    static Json write(const QList<std::shared_ptr<T>> &list)
    {
        Json out = Json::array();
        for (const auto &item : list)
            out.push_back(writeRecord(item));
        return out;
    }
};

// The kind a member's type stands for when a field names none.
template <typename V>
struct For;
template <>
struct For<QString> {
    using type = Text;
};
template <>
struct For<bool> {
    using type = Boolean;
};
template <>
struct For<qint64> {
    using type = Integer;
};
template <>
struct For<OrderedMap<bool>> {
    using type = BoolMap;
};
template <>
struct For<Json> {
    using type = AnyMap;
};
template <typename T>
struct For<std::shared_ptr<T>> {
    using type = Record<T>;
};
template <typename T>
struct For<OrderedMap<std::shared_ptr<T>>> {
    using type = RecordMap<T>;
};
template <typename T>
struct For<QList<std::shared_ptr<T>>> {
    using type = RecordList<T>;
};

} // namespace kind

namespace detail {

template <typename M>
struct Unwrapped {
    using type = M;
    static constexpr bool isOptional = false;
};
template <typename V>
struct Unwrapped<std::optional<V>> {
    using type = V;
    static constexpr bool isOptional = true;
};

template <typename K, typename M>
struct KindOfField {
    using type = K;
};
template <typename M>
struct KindOfField<void, M> {
    using type = typename kind::For<typename Unwrapped<M>::type>::type;
};

template <typename K, typename M>
using KindOf = typename KindOfField<K, M>::type;

} // namespace detail

// One key read on its own, by the same kinds and the same rule as a table's optional field:
// nothing when absent or null, a failed read on the wrong kind. For records read by hand.
template <typename K>
auto optionalValue(const Json &object, const char *key, const char *record)
    -> std::optional<decltype(K::read(object, record, key))>
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    return K::read(*value, record, key);
}

inline std::optional<QString> optionalText(const Json &object, const char *key, const char *record)
{
    return optionalValue<kind::Text>(object, key, record);
}
inline QString textOr(const Json &object, const char *key, const char *record, const QString &fallback)
{
    return optionalText(object, key, record).value_or(fallback);
}
inline std::optional<qint64> optionalInteger(const Json &object, const char *key, const char *record)
{
    return optionalValue<kind::Integer>(object, key, record);
}
inline std::optional<Json> optionalObject(const Json &object, const char *key, const char *record)
{
    return optionalValue<kind::AnyMap>(object, key, record);
}

// One key of a record: read into `member` and written from it as the kind K says.
template <typename R, typename M, typename K>
struct Field {
    const char *key;
    M R::*member;
    bool required = false;
    bool readable = true;
    bool writable = true;
    std::size_t length = 0; // of the key, for readers that match keys themselves

    // Left alone by the reader: a key the record writes but never takes from its input.
    constexpr Field neverRead() const
    {
        Field f = *this;
        f.readable = false;
        return f;
    }
    // Left out by the writer.
    constexpr Field neverWritten() const
    {
        Field f = *this;
        f.writable = false;
        return f;
    }

    void read(R &record, const Json &object, const char *name) const
    {
        if (!readable)
            return;
        const Json *value = present(object, key);
        if (!value) {
            if (required)
                fail(name, key, "is missing");
            return;
        }
        record.*member = K::read(*value, name, key);
    }

    void write(const R &record, Json &object) const
    {
        if (!writable)
            return;
        const M &value = record.*member;
        if constexpr (detail::Unwrapped<M>::isOptional)
            object[key] = value ? K::write(*value) : Json(nullptr);
        else
            object[key] = K::write(value);
    }
};

// A key the record cannot do without. K names the kind when the member's type does not say it.
template <typename K = void, typename R, typename M>
constexpr Field<R, M, detail::KindOf<K, M>> required(const char *key, M R::*member)
{
    return {key, member, true, true, true, std::char_traits<char>::length(key)};
}

// A key that may be absent or null: the member then keeps its default.
template <typename K = void, typename R, typename M>
constexpr Field<R, M, detail::KindOf<K, M>> optional(const char *key, M R::*member)
{
    return {key, member, false, true, true, std::char_traits<char>::length(key)};
}

// A record's table of fields, under the record's name that failed reads give.
template <typename R, typename... F>
struct Fields {
    const char *record;
    std::tuple<F...> fields;

    std::shared_ptr<R> read(const Json &json) const
    {
        requireObject(json, record);
        auto out = std::make_shared<R>();
        std::apply([&](const auto &...field) { (field.read(*out, json, record), ...); }, fields);
        return out;
    }

    Json write(const R &value) const
    {
        Json out = Json::object();
        std::apply([&](const auto &...field) { (field.write(value, out), ...); }, fields);
        return out;
    }
};

template <typename R, typename... F>
constexpr Fields<R, F...> fields(const char *record, F... field)
{
    return {record, std::tuple<F...>(field...)};
}

} // namespace zelvo::json
