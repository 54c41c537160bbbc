/*
 * Formats time stamps with ICU in the system locale. The locale is the full name or else its
 * language. A pattern for each skeleton is generated once per locale name and cached. Each call
 * builds a formatter with a fixed-offset zone taken from Qt. When no locale data or pattern is
 * found, callers fall back to Qt's own fixed forms.
 */
#include "core/utils/time_format.h"

#include "core/utils/translations.h"

#include <QDateTime>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

bool hasLocaleData(const icu::Locale &locale)
{
    int32_t count = 0;
    const icu::Locale *available = icu::DateFormat::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        // This is an exact name match against ICU's date-format locales, so "de_DE" and "de" are
        // separate entries.
        if (std::strcmp(available[i].getName(), locale.getName()) == 0)
            return true;
    }
    return false;
}

// The locale to format with: the full name when it has data, else its language; none when
// neither has (the formatter rejects it).
std::optional<icu::Locale> formattingLocale()
{
    QString name = Utils::systemLocaleName();
    if (name.isEmpty())
        name = QStringLiteral("en_US");
    const icu::Locale full(name.toUtf8().constData());
    if (full.isBogus())
        return std::nullopt;
    if (hasLocaleData(full))
        return full;
    // For example, "de_XX" has no data of its own and formats as "de".
    const icu::Locale language(full.getLanguage());
    if (!language.isBogus() && hasLocaleData(language))
        return language;
    return std::nullopt;
}

struct Pattern {
    icu::Locale locale;
    icu::UnicodeString pattern;
};

std::optional<Pattern> findPattern(const char *skeleton)
{
    const auto locale = formattingLocale();
    if (!locale)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(*locale, status));
    if (U_FAILURE(status) || !generator)
        return std::nullopt;
    // getBestPattern turns the skeleton into the locale's own field order and separators; for
    // en_US, "yMd" becomes "M/d/y".
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return Pattern{*locale, pattern};
}

// Looking a pattern up is slow, and lists format many time stamps.
const std::optional<Pattern> &cachedPattern(const char *skeleton)
{
    // Keyed by locale name and skeleton, so an override of the locale name gets fresh patterns; a
    // failed lookup is stored as none and not retried.
    static std::map<std::pair<QString, std::string>, std::optional<Pattern>> cache;
    const auto key = std::make_pair(Utils::systemLocaleName(), std::string(skeleton));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, findPattern(skeleton)).first;
    return it->second;
}

std::optional<QString> formatSkeleton(qint64 milliseconds, const char *skeleton)
{
    const auto &found = cachedPattern(skeleton);
    if (!found)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(found->pattern, found->locale, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // The local offset is Qt's, as everywhere else in the application.
    const int offsetSeconds = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).offsetFromUtc();
    // The formatter takes ownership of the new zone.
    format.adoptTimeZone(new icu::SimpleTimeZone(offsetSeconds * 1000, icu::UnicodeString("local")));
    icu::UnicodeString out;
    format.format(static_cast<UDate>(milliseconds), out);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(out.getBuffer()), out.length());
    // Newer locale data puts narrow no-break spaces before the day period; the fonts may lack them.
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

} // namespace

namespace Utils {

QString getTimeFromUnixTimeHourFormat(qint64 milliseconds)
{
    if (auto text = formatSkeleton(milliseconds, "jm"))
        return *text;
    // The fallback keeps seconds, pads minutes and seconds but not the hour: 09:05 gives
    // "9:05:00".
    const QTime time = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).time();
    return QStringLiteral("%1:%2:%3")
        .arg(time.hour())
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString getLocalTimeFromUnix(qint64 milliseconds)
{
    if (auto text = formatSkeleton(milliseconds, "yMd"))
        return *text;
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace Utils
