#include "core/utils/translations.h"
#include "core/utils/text_forms.h"

#include "core/events/file_logger.h"
#include "core/utils/folders.h"

#include <QFile>
#include <QLocale>

#include <simdjson.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The shipped asset's keys, languages and texts, copied out of its parse into one buffer: the
// parser's own buffers are many times the file's size and go as soon as it is read. Its
// thousands of texts are never made into JSON values, which took milliseconds and most of a
// megabyte at every start.
struct Parsed {
    struct Field {
        std::string_view language;
        std::string_view text;
        bool isText = false;
    };
    struct Entry {
        std::span<const Field> fields;
        bool isObject = false;
    };
    std::string buffer;
    std::vector<Field> fields;
    // Key -> its texts by language; the last of a key given twice, as a JSON reader keeps it.
    std::unordered_map<std::string_view, Entry> entries;
};

// Loaded from the asset (parsed), or put in place as JSON values; neither when absent.
struct Store {
    std::unique_ptr<Parsed> parsed;
    std::optional<Utils::TranslationsJson> values;
};

Store &store()
{
    static Store loaded;
    return loaded;
}

// One language's text of an entry: none when absent; throws when it is not a text.
std::optional<QString> textOf(const Utils::TranslationsJson &entry, const char *language)
{
    const auto it = entry.find(language);
    if (it == entry.end())
        return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument("not a text");
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QString> textOf(const Parsed::Entry &entry, const char *language)
{
    const Parsed::Field *found = nullptr;
    for (const Parsed::Field &field : entry.fields)
        if (field.language == language)
            found = &field;
    if (!found)
        return std::nullopt;
    if (!found->isText)
        throw std::invalid_argument("not a text");
    return QString::fromUtf8(found->text.data(), qsizetype(found->text.size()));
}

// Copies what lookups read out of the parsed document.
std::unique_ptr<Parsed> copied(simdjson::dom::object document)
{
    // Sized first, so that the views into the buffer and the fields stay valid while they fill.
    std::size_t size = 0;
    std::size_t fieldCount = 0;
    for (const auto entry : document) {
        size += entry.key.size();
        if (!entry.value.is_object())
            continue;
        for (const auto field : simdjson::dom::object(entry.value.get_object().value_unsafe())) {
            size += field.key.size() + (field.value.is_string() ? field.value.get_string().value_unsafe().size() : 0);
            ++fieldCount;
        }
    }
    auto parsed = std::make_unique<Parsed>();
    parsed->buffer.reserve(size);
    parsed->fields.reserve(fieldCount);
    parsed->entries.reserve(document.size());
    const auto keep = [&buffer = parsed->buffer](std::string_view text) {
        const std::size_t at = buffer.size();
        buffer.append(text);
        return std::string_view(buffer).substr(at, text.size());
    };
    for (const auto entry : document) {
        Parsed::Entry kept{{}, entry.value.is_object()};
        if (kept.isObject) {
            const std::size_t first = parsed->fields.size();
            for (const auto field : simdjson::dom::object(entry.value.get_object().value_unsafe())) {
                const bool isText = field.value.is_string();
                const std::string_view language = keep(field.key);
                parsed->fields.push_back({language, isText ? keep(field.value.get_string().value_unsafe()) : std::string_view(), isText});
            }
            kept.fields = std::span<const Parsed::Field>(parsed->fields).subspan(first);
        }
        parsed->entries[keep(entry.key)] = kept;
    }
    return parsed;
}

struct Resolved {
    QString text;
    // The language the text is written in; empty when the key stands for its text.
    QString language;
};

// The system language's text, else the English one, else the key.
template <typename Entry>
Resolved resolved(const Entry &entry, const QString &key)
{
    try {
        const QString system = Utils::systemLanguageCode();
        const QByteArray language = system.toUtf8();
        if (auto own = textOf(entry, language.constData()); own && !own->isEmpty())
            return {*own, system};
        if (auto english = textOf(entry, "en"))
            return {*english, QStringLiteral("en")};
    } catch (const std::exception &) {
    }
    return {key, QString()};
}

std::optional<QString> &localeOverride()
{
    static std::optional<QString> name;
    return name;
}

} // namespace

namespace Utils {

void initTranslations()
{
    store() = Store();
    QFile file(assetFilePath(QStringLiteral("assets/translations.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("Translations not loaded: ") + file.errorString());
        return;
    }
    // Read with the room the parser may read past the end, so that it needs no copy of its own.
    QByteArray text;
    text.reserve(file.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    text.resize(file.size());
    if (file.read(text.data(), text.size()) != text.size()) {
        debugLog(QStringLiteral("Translations not loaded: ") + file.errorString());
        return;
    }
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.constData(), std::size_t(text.size()), false).get(root) != simdjson::SUCCESS) {
        debugLog(QStringLiteral("Translations not loaded: not JSON"));
        return;
    }
    if (!root.is_object()) {
        debugLog(QStringLiteral("Translations not loaded: not a JSON object"));
        return;
    }
    store().parsed = copied(root.get_object().value_unsafe());
}

static Resolved lookUp(const QString &key)
{
    const Store &loaded = store();
    if (loaded.values) {
        const auto entry = loaded.values->find(key.toStdString());
        if (entry == loaded.values->end() || !entry->is_object())
            return {key, QString()};
        return resolved(*entry, key);
    }
    if (!loaded.parsed)
        return {key, QString()};
    const QByteArray name = key.toUtf8();
    const auto entry = loaded.parsed->entries.find(std::string_view(name.constData(), std::size_t(name.size())));
    if (entry == loaded.parsed->entries.end() || !entry->second.isObject)
        return {key, QString()};
    return resolved(entry->second, key);
}

QString getString(const QString &key) { return lookUp(key).text; }

QString getUpperString(const QString &key)
{
    const Resolved found = lookUp(key);
    const QString language = found.language.isEmpty() ? systemLanguageCode() : found.language;
    return QLocale(language).toUpper(found.text);
}

QString toUpperInSystemLanguage(const QString &text) { return QLocale(systemLanguageCode()).toUpper(text); }

QString getStringAfterComma(const QString &key)
{
    const Resolved found = lookUp(key);
    if (found.text.isEmpty())
        return found.text;
    const QString language = found.language.isEmpty() ? systemLanguageCode() : found.language;
    // The first character as a whole code point, so a surrogate pair is never split.
    const qsizetype first = found.text.at(0).isHighSurrogate() && found.text.size() > 1 ? 2 : 1;
    return QLocale(language).toLower(found.text.left(first)) + found.text.mid(first);
}

QString getPluralString(const QString &key, qint64 count)
{
    const Resolved found = lookUp(key);
    if (!found.text.contains(QLatin1String("plural,")))
        return QString(found.text).replace(QLatin1String("{n}"), QString::number(count));
    const QString language = found.language.isEmpty() ? systemLanguageCode() : found.language;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern(reinterpret_cast<const UChar *>(found.text.utf16()), int32_t(found.text.size()));
    icu::MessageFormat format(pattern, icu::Locale(language.toUtf8().constData()), status);
    const icu::UnicodeString names[] = {icu::UnicodeString(u"n")};
    const icu::Formattable values[] = {icu::Formattable(int64_t(count))};
    icu::UnicodeString out;
    if (U_SUCCESS(status))
        format.format(names, values, 1, out, status);
    if (U_FAILURE(status))
        return key;
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

bool translationsLoaded()
{
    const Store &loaded = store();
    return loaded.parsed || loaded.values;
}

void setTranslationsMap(std::optional<TranslationsJson> map)
{
    if (map && !map->is_object())
        map.reset();
    store() = Store{nullptr, std::move(map)};
}

QString systemLocaleName()
{
    if (localeOverride())
        return *localeOverride();
    return QLocale::system().name();
}

void overrideSystemLocaleName(std::optional<QString> name) { localeOverride() = std::move(name); }

QString systemLanguageCode()
{
    const QString name = systemLocaleName();
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    return underscore < 0 ? name : name.left(underscore);
}

} // namespace Utils
