#pragma once
// Every user-visible text is a translation key resolved at display time through getString.

#include "models/json.h"

#include <QString>
#include <optional>

namespace Utils {

// Loads "assets/translations.json" from the assets folder (Utils::assetFilePath). Any failure
// leaves the translations absent, so every lookup gives its key.
void initTranslations();
// The key's text in the system language, else its English text, else the key itself.
QString getString(const QString &key);
inline QString getString(const char *key) { return getString(QString::fromLatin1(key)); }

// Whether translations are there: false until loaded and for good when loading failed. The
// asset is read in place.
bool translationsLoaded();
// Replaces the loaded translations with these JSON values (no key order; nullopt: absent).
using TranslationsJson = nlohmann::json;
void setTranslationsMap(std::optional<TranslationsJson> map);

// The system locale name, such as "pt_BR"; a test may put another in its place.
QString systemLocaleName();
void overrideSystemLocaleName(std::optional<QString> name);
// The locale name up to its first "_" (all of it when it has none): "pt" for "pt_BR".
QString systemLanguageCode();

} // namespace Utils
