/*
 * Exposes the translation helpers to QML as one process-wide singleton. Each method forwards
 * directly to the matching Utils function.
 */
#include "shell/view_strings.h"

#include "core/utils/text_forms.h"
#include "core/utils/translations.h"

Strings *Strings::create(QQmlEngine *, QJSEngine *)
{
    // One instance for every engine that asks; CppOwnership keeps an engine from deleting it on
    // teardown.
    static Strings *strings = new Strings;
    QJSEngine::setObjectOwnership(strings, QJSEngine::CppOwnership);
    return strings;
}

QString Strings::get(const QString &key) const { return Utils::getString(key); }

QString Strings::upper(const QString &key) const { return Utils::getUpperString(key); }

QString Strings::upperText(const QString &text) const { return Utils::toUpperInSystemLanguage(text); }

QString Strings::plural(const QString &key, qint64 count) const { return Utils::getPluralString(key, count); }
