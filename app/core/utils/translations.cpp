#include "core/utils/translations.h"

#include "core/events/file_logger.h"
#include "core/utils/folders.h"

#include <QFile>
#include <QLocale>

namespace {

std::optional<Utils::TranslationsJson> &loaded()
{
    static std::optional<Utils::TranslationsJson> map;
    return map;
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
    loaded().reset();
    QFile file(assetFilePath(QStringLiteral("assets/translations.json")));
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(QStringLiteral("Translations not loaded: ") + file.errorString());
        return;
    }
    const QByteArray text = file.readAll();
    TranslationsJson map = TranslationsJson::parse(text.cbegin(), text.cend(), nullptr, false);
    if (!map.is_object()) {
        debugLog(QStringLiteral("Translations not loaded: not a JSON object"));
        return;
    }
    loaded() = std::move(map);
}

QString getString(const QString &key)
{
    const auto &map = loaded();
    if (!map)
        return key;
    const auto entry = map->find(key.toStdString());
    if (entry == map->end() || !entry->is_object())
        return key;
    const auto text = [&](const char *language) -> std::optional<QString> {
        const auto it = entry->find(language);
        if (it == entry->end())
            return std::nullopt;
        if (!it->is_string())
            throw std::invalid_argument("not a text");
        return QString::fromStdString(it->get<std::string>());
    };
    try {
        const QByteArray language = systemLanguageCode().toUtf8();
        if (auto own = text(language.constData()); own && !own->isEmpty())
            return *own;
        if (auto english = text("en"))
            return *english;
    } catch (const std::exception &) {
    }
    return key;
}

const std::optional<TranslationsJson> &translationsMap() { return loaded(); }

void setTranslationsMap(std::optional<TranslationsJson> map)
{
    if (map && !map->is_object())
        map.reset();
    loaded() = std::move(map);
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
