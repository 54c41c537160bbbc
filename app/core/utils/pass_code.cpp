/*
 * Checks the link form before the bare form.
 */
#include "core/utils/pass_code.h"

#include "core/base/settings.h"

#include <QStringList>
#include <QUrl>

std::optional<QString> PassCode::fromText(const QString &text)
{
    const QString domain = zelvo::settings().webDomain;
    if (!domain.isEmpty() && text.contains(domain + QStringLiteral("/bp/"))) {
        const QUrl url(text, QUrl::StrictMode);
        const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (url.isValid() && segments.size() > 1)
            return segments.last();
    }
    // A malformed link falls through to here and, since it holds "/", gives none.
    if (!text.contains(QStringLiteral("://")) && !text.contains(QLatin1Char('/')))
        return text;
    return std::nullopt;
}
