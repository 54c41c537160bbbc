/*
 * Converts channel values to QVariant and back, recursing into lists and maps. toQVariant visits
 * each alternative of the value's variant. fromQVariant switches on the QVariant's meta type id,
 * then compares against the four typed QList types, and falls back to null. Integers narrow to 32
 * bits when they fit. Unsigned 64-bit values above the signed maximum become hexadecimal text.
 */
#include "engine/qt_values.h"

#include <QByteArray>
#include <QList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>
#include <cstdio>
#include <limits>

namespace engine {

QString toQString(const std::string &utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

std::string toUtf8(const QString &text) { return text.toStdString(); }

namespace {

template<typename T>
QVariant listOf(const std::vector<T> &values)
{
    return QVariant::fromValue(QList<T>(values.begin(), values.end()));
}

// Picks the narrowest integer kind. 70000 lies within int32 and stays 32-bit, while 5000000000
// exceeds 2147483647 and becomes 64-bit.
EncodableValue integer(qint64 v)
{
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return EncodableValue(static_cast<std::int32_t>(v));
    return EncodableValue(static_cast<std::int64_t>(v));
}

// A QVariantMap or QVariantHash as a map with text keys, in the source's order.
template<typename Source>
EncodableValue mapOf(const Source &source)
{
    EncodableMap map;
    // A QVariantMap iterates in key order, so its entries come out sorted by key; a QHash has no
    // fixed iteration order.
    for (auto it = source.begin(); it != source.end(); ++it)
        map.insert(toUtf8(it.key()), fromQVariant(it.value()));
    return map;
}

} // namespace

QVariant toQVariant(const EncodableValue &value)
{
    struct Visitor {
        QVariant operator()(std::monostate) const { return {}; }
        QVariant operator()(bool v) const { return v; }
        QVariant operator()(std::int32_t v) const { return v; }
        QVariant operator()(std::int64_t v) const { return QVariant::fromValue<qint64>(v); }
        // A large integer has no QVariant counterpart, so it becomes its hex text and comes back
        // through fromQVariant as a string, not a large integer.
        QVariant operator()(const LargeInteger &v) const { return toQString(v.hex); }
        QVariant operator()(double v) const { return v; }
        QVariant operator()(const std::string &v) const { return toQString(v); }
        QVariant operator()(const std::vector<std::uint8_t> &v) const
        {
            return QByteArray(reinterpret_cast<const char *>(v.data()), qsizetype(v.size()));
        }
        QVariant operator()(const std::vector<std::int32_t> &v) const { return listOf(v); }
        QVariant operator()(const std::vector<std::int64_t> &v) const { return listOf(v); }
        QVariant operator()(const std::vector<float> &v) const { return listOf(v); }
        QVariant operator()(const std::vector<double> &v) const { return listOf(v); }
        QVariant operator()(const EncodableList &v) const
        {
            QVariantList list;
            list.reserve(qsizetype(v.size()));
            for (const auto &e : v)
                list.append(toQVariant(e));
            return list;
        }
        QVariant operator()(const EncodableMap &v) const
        {
            // An empty map counts as all-text and becomes an empty QVariantMap.
            bool textKeys = true;
            for (const auto &entry : v.entries())
                textKeys = textKeys && entry.key.is<std::string>();
            if (textKeys) {
                QVariantMap map;
                for (const auto &entry : v.entries()) {
                    const QString key = toQString(entry.key.get<std::string>());
                    // With duplicate text keys the first entry wins, because later ones are
                    // skipped.
                    if (!map.contains(key))
                        map.insert(key, toQVariant(entry.value));
                }
                return map;
            }
            // With a non-text key, {1: "a"} becomes [[1, "a"]]: a list of two-element lists that
            // fromQVariant turns back into a list, not a map.
            QVariantList pairs;
            for (const auto &entry : v.entries())
                pairs.append(QVariant(QVariantList{toQVariant(entry.key), toQVariant(entry.value)}));
            return pairs;
        }
    };
    // The cast exposes the underlying std::variant, so std::visit sees its alternatives.
    return std::visit(Visitor{}, static_cast<const EncodableVariant &>(value));
}

EncodableValue fromQVariant(const QVariant &value)
{
    // A null QString stays a text: only an invalid variant or nullptr is the null value.
    if (!value.isValid() || value.metaType().id() == QMetaType::Nullptr)
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
        // Every kind here reads through toLongLong and is then narrowed by integer(), so a UInt of
        // 4000000000 becomes a 64-bit integer.
        return integer(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // Only values above 9223372036854775807 take the large-integer form; 2^64-1, for example,
        // prints as ffffffffffffffff.
        if (v > qulonglong(std::numeric_limits<qint64>::max())) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%llx", v);
            return LargeInteger{hex};
        }
        return integer(qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return toUtf8(value.toString());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    // A QStringList goes through toList and becomes a list of texts.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        EncodableList list;
        for (const QVariant &e : value.toList())
            list.push_back(fromQVariant(e));
        return list;
    }
    case QMetaType::QVariantMap:
        return mapOf(value.toMap());
    case QMetaType::QVariantHash:
        return mapOf(value.toHash());
    // Other types fall through to the comparisons below, which match the typed QList meta types.
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QList<qint32>>()) {
        const auto list = value.value<QList<qint32>>();
        return std::vector<std::int32_t>(list.begin(), list.end());
    }
    if (value.metaType() == QMetaType::fromType<QList<qint64>>()) {
        const auto list = value.value<QList<qint64>>();
        return std::vector<std::int64_t>(list.begin(), list.end());
    }
    if (value.metaType() == QMetaType::fromType<QList<float>>()) {
        const auto list = value.value<QList<float>>();
        return std::vector<float>(list.begin(), list.end());
    }
    if (value.metaType() == QMetaType::fromType<QList<double>>()) {
        const auto list = value.value<QList<double>>();
        return std::vector<double>(list.begin(), list.end());
    }
    // Any other type, such as a QUrl, ends here as null.
    return {};
}

} // namespace engine
