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
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace {

// The shipped asset, parsed once and read in place: its thousands of texts are never made into
// JSON values, which took milliseconds and most of a megabyte at every start.
struct Parsed {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // Key -> its texts by language; the last of a key given twice, as a JSON reader keeps it.
    std::unordered_map<std::string_view, simdjson::dom::element> entries;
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

std::optional<QString> textOf(simdjson::dom::element entry, const char *language)
{
    std::optional<simdjson::dom::element> found;
    for (const auto field : simdjson::dom::object(entry.get_object().value_unsafe()))
        if (field.key == language)
            found = field.value;
    if (!found)
        return std::nullopt;
    if (!found->is_string())
        throw std::invalid_argument("not a text");
    const std::string_view text = found->get_string().value_unsafe();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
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
    auto parsed = std::make_unique<Parsed>();
    if (parsed->parser.parse(text.constData(), std::size_t(text.size()), false).get(parsed->root) != simdjson::SUCCESS) {
        debugLog(QStringLiteral("Translations not loaded: not JSON"));
        return;
    }
    if (!parsed->root.is_object()) {
        debugLog(QStringLiteral("Translations not loaded: not a JSON object"));
        return;
    }
    const simdjson::dom::object entries = parsed->root.get_object().value_unsafe();
    parsed->entries.reserve(entries.size());
    for (const auto field : entries)
        parsed->entries[field.key] = field.value;
    store().parsed = std::move(parsed);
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
    if (entry == loaded.parsed->entries.end() || !entry->second.is_object())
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
