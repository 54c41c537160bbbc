#pragma once
// What a log line may carry of a text that came from outside (a reply's body or error, a parser's
// message quoting it): its beginning, and how long the whole was.

#include <QString>
#include <QStringView>

#include <string_view>

namespace zelvo {

inline constexpr qsizetype kLogExcerptChars = 200;

inline QString logExcerpt(QStringView text, qsizetype max = kLogExcerptChars)
{
    if (text.size() <= max)
        return text.toString();
    return text.left(max).toString() + QStringLiteral("... (%1 characters)").arg(text.size());
}

inline QString logExcerpt(std::string_view text, qsizetype max = kLogExcerptChars)
{
    if (qsizetype(text.size()) <= max)
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Cut on a character's first byte, so the excerpt stays valid UTF-8.
    qsizetype cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[std::size_t(cut)]) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(text.data(), cut) + QStringLiteral("... (%1 bytes)").arg(text.size());
}

} // namespace zelvo
