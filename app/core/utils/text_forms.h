#pragma once
// Translated texts shaped by their language: capitals by its rules and words by a count.

#include <QString>

namespace Utils {

// The key's text in capitals by the rules of the language it is written in ("i" becomes "İ"
// in Turkish, not "I").
QString getUpperString(const QString &key);
// A text of the user's language in capitals by that language's rules.
QString toUpperInSystemLanguage(const QString &text);
// The key's text as it goes on after a comma: its first letter in lower case by the rules of
// the language it is written in ("İ" becomes "i" in Turkish).
QString getStringAfterComma(const QString &key);
inline QString getStringAfterComma(const char *key) { return getStringAfterComma(QString::fromLatin1(key)); }
// A text with a count, its words chosen by the language's plural forms: the key's text is a
// message such as "{n, plural, one {# device} other {# devices}}", "#" standing for the count.
// A text that is no such message is given with "{n}" replaced by the count.
QString getPluralString(const QString &key, qint64 count);
inline QString getPluralString(const char *key, qint64 count) { return getPluralString(QString::fromLatin1(key), count); }

} // namespace Utils
