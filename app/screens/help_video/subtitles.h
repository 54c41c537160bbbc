#pragma once
// Subtitle cues of the help videos, read from SRT files in the language folders of
// "assets/subtitles". Only what the videos need: a cue's times and its first text line.

#include <QList>
#include <QString>

#include <optional>

struct Subtitle {
    qint64 startMs = 0;
    qint64 endMs = 0;
    QString text;

    bool operator==(const Subtitle &) const = default;
};

namespace Subtitles {

// "hh:mm:ss,mmm" as milliseconds; white space around each number is allowed, anything else
// gives none.
std::optional<qint64> parseDuration(const QString &text);
// The cues of an SRT text in file order. A cue with an invalid time is left out; a time line
// without its second time or without a following line ends the reading with what was found.
QList<Subtitle> parse(const QString &text);
// The subtitle folder of a locale name ("pt_BR" -> "pt"): one of es, pt, hi, vi, tr, ru, else en.
QString localeFolder(const QString &localeName);
// The cues of a subtitle file of the user's language; none when the file is missing.
QList<Subtitle> load(const QString &fileName);
// The cue shown at a position: the first whose start <= position <= end.
QString textAt(const QList<Subtitle> &cues, qint64 positionMs);

} // namespace Subtitles
