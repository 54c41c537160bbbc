#include "shell/view_strings.h"

#include "core/utils/translations.h"

Strings *Strings::create(QQmlEngine *, QJSEngine *)
{
    static Strings *strings = new Strings;
    QJSEngine::setObjectOwnership(strings, QJSEngine::CppOwnership);
    return strings;
}

QString Strings::get(const QString &key) const { return Utils::getString(key); }
