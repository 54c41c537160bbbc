/*
 * Turns the help videos' SRT subtitle files into timed cues and finds the cue for a playback
 * position. load picks the language folder from the system locale, reads the asset as UTF-8 and
 * hands the text to parse, which reads each time line through parseDuration and takes the line
 * after it as the cue text. textAt then searches the resulting list for each position.
 */
#include "screens/help_video/subtitles.h"

#include "core/utils/translations.h"
#include "shell/assets.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcSubtitles, "zelvo.subtitles")

namespace {

// Accepts digits only, with white space around them; an empty or blank text gives none, as
// toLongLong fails on it.
std::optional<qint64> number(const QString &text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // toLongLong would take a sign; a time has digits only.
    for (const QChar c : trimmed)
        if (!c.isDigit())
            return std::nullopt;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

struct ReadError {
    QString what;
};

} // namespace

namespace Subtitles {

std::optional<qint64> parseDuration(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 3)
        return std::nullopt;
    const QStringList seconds = parts[2].split(QLatin1Char(','));
    if (seconds.size() < 2)
        return std::nullopt;
    const auto h = number(parts[0]);
    const auto m = number(parts[1]);
    const auto s = number(seconds[0]);
    const auto ms = number(seconds[1]);
    if (!h || !m || !s || !ms)
        return std::nullopt;
    // Example: "01:02:03,004" gives 3,600,000 + 120,000 + 3,000 + 4 = 3,723,004 ms; colon parts
    // past the third and comma parts past the second are ignored.
    return *h * 3'600'000 + *m * 60'000 + *s * 1000 + *ms;
}

QList<Subtitle> parse(const QString &text)
{
    QList<Subtitle> cues;
    const QStringList lines = text.split(QLatin1Char('\n'));
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!lines[i].contains(QStringLiteral("-->")))
                continue;
            // The separator needs a space on each side: a line holding "-->" without them throws
            // here and ends the reading.
            const QStringList times = lines[i].split(QStringLiteral(" --> "));
            if (times.size() < 2)
                throw ReadError{QStringLiteral("time line without an end: ") + lines[i].trimmed()};
            if (i + 1 >= lines.size())
                throw ReadError{QStringLiteral("time line without text: ") + lines[i].trimmed()};
            const auto start = parseDuration(times[0]);
            const auto end = parseDuration(times[1]);
            const QString cueText = lines[i + 1].trimmed();
            if (start && end)
                cues.append({*start, *end, cueText});
            // Skips the text line, so only a cue's first text line is kept; further text lines
            // hold no "-->" and are passed over.
            ++i;
        }
    } catch (const ReadError &error) {
        qCWarning(lcSubtitles).noquote() << "Error loading subtitles: " + error.what;
    }
    return cues;
}

QString localeFolder(const QString &localeName)
{
    const QString name = localeName.toLower();
    for (const char *folder : {"es", "pt", "hi", "vi", "tr", "ru"})
        if (name.startsWith(QLatin1String(folder)))
            return QLatin1String(folder);
    return QStringLiteral("en");
}

QList<Subtitle> load(const QString &fileName)
{
    const QString asset = QStringLiteral("assets/subtitles/") + localeFolder(Utils::systemLocaleName()) + QLatin1Char('/') + fileName;
    QFile file(Assets::path(asset));
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSubtitles).noquote() << "Error loading subtitles: " + asset + ": " + file.errorString();
        return {};
    }
    return parse(QString::fromUtf8(file.readAll()));
}

QString textAt(const QList<Subtitle> &cues, qint64 positionMs)
{
    for (const Subtitle &cue : cues)
        if (cue.startMs <= positionMs && positionMs <= cue.endMs)
            return cue.text;
    return {};
}

} // namespace Subtitles
