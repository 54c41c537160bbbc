#pragma once
// The text form every FAQ and intent comparison works on. Nothing is stored normalised: keywords,
// chips and phrases are normalised again at every comparison.

#include <QString>
#include <QStringList>

namespace NLUUtils {

// Lower case, diacritics folded, every run of white space one blank, trimmed.
QString normalize(const QString &text);
// The fold alone: a fixed set of lower-case accented letters to plain ones; every other code
// point (apostrophes, "ş", most Cyrillic) stays.
QString _stripDiacritics(const QString &text);

} // namespace NLUUtils

namespace LanguagePacks {

// "en", "pt", "es", "hi", "vi", "tr", "ru": the position of a code is the index of its phrase
// list in every legacy rule.
QStringList supportedLangCodes();
// The hint first when it is one of them, then the others in list order.
QStringList orderedFrom(const QString &hint);

} // namespace LanguagePacks
