/*
 * Turns text into the single form all FAQ matching compares: lower case, a fixed set of accented
 * letters folded to plain ASCII, and white space collapsed. It also lists the supported language
 * codes and reorders them so a hinted language comes first.
 */
#include "core/faq/nlu_utils.h"

#include <QRegularExpression>
#include <QStringView>

namespace {

const char *folded(char32_t c)
{
    // Only lower-case forms are listed, which is why normalize lowers the text before folding; "ё"
    // and "й" map to Latin letters, so a Cyrillic word can come out in mixed script.
    switch (c) {
    case U'à': case U'á': case U'â': case U'ã': case U'ä': case U'å': case U'ă': return "a";
    case U'ç': case U'č': return "c";
    case U'è': case U'é': case U'ê': case U'ë': return "e";
    case U'ì': case U'í': case U'î': case U'ï': case U'ı': return "i";
    case U'ñ': return "n";
    case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': return "o";
    case U'ù': case U'ú': case U'û': case U'ü': return "u";
    case U'ý': case U'ÿ': return "y";
    case U'š': case U'ș': return "s";
    case U'ž': return "z";
    case U'ț': return "t";
    case U'ğ': return "g";
    case U'ё': return "y";
    case U'й': return "j";
    case U'œ': return "oe";
    default: return nullptr;
    }
}

} // namespace

namespace NLUUtils {

QString _stripDiacritics(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Works by code point, so a letter outside the Basic Multilingual Plane is copied whole
    // instead of as two separate surrogates.
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (const char *plain = folded(c))
            out += QLatin1String(plain);
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString normalize(const QString &text)
{
    // With Unicode properties, \s also matches non-ASCII spaces such as the no-break space.
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Lowering first lets capital accented letters reach the fold, and trimming last removes a
    // blank left by leading or trailing white space.
    return _stripDiacritics(text.toLower()).replace(blanks, QStringLiteral(" ")).trimmed();
}

} // namespace NLUUtils

namespace LanguagePacks {

QStringList supportedLangCodes()
{
    return {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("es"), QStringLiteral("hi"),
            QStringLiteral("vi"), QStringLiteral("tr"), QStringLiteral("ru")};
}

QStringList orderedFrom(const QString &hint)
{
    QStringList codes = supportedLangCodes();
    // removeOne returns false for an unknown or empty hint, and the list then keeps its default
    // order.
    if (codes.removeOne(hint))
        codes.prepend(hint);
    return codes;
}

} // namespace LanguagePacks
