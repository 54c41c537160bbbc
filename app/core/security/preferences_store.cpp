/*
 * Keeps user preferences as one JSON object of texts and booleans in a single file, read whole on
 * every call and rewritten whole on every change. load() sorts the file into ok, absent,
 * unreadable or damaged, and objectForChange() turns that into the object to change: a damaged
 * file is moved aside and an unreadable one is refused. save() then writes the object back
 * atomically. The Utils functions map QVariant texts and booleans onto the shared instance.
 */
#include "core/security/preferences_store.h"

#include "core/security/store_file.h"
#include "core/base/user_folder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPreferences, "zelvo.preferences")

namespace zelvo {

PreferencesStore::PreferencesStore(QString filePath) : m_filePath(std::move(filePath))
{
    // Clears temporaries that a killed write left beside the file, before anything reads it.
    storefile::removeLeftoverTemporaries(m_filePath);
}

PreferencesStore &PreferencesStore::shared()
{
    // Built once, on the first call, in the per-user application folder.
    static PreferencesStore store(zelvo::userApplicationFolder()
                                  + QStringLiteral("/preferences.json"));
    return store;
}

PreferencesStore::Load PreferencesStore::load(Json &object) const
{
    // Reset first, so every path other than ok leaves the caller an empty object.
    object = Json::object();
    const auto file = storefile::read(m_filePath);
    switch (file.status) {
    case storefile::ReadStatus::absent:
        return Load::absent;
    case storefile::ReadStatus::unreadable:
        return Load::unreadable;
    case storefile::ReadStatus::notAFile:
        // A link or folder at the path counts as damaged, so the next change moves it aside.
        return Load::damaged;
    case storefile::ReadStatus::ok:
        break;
    }
    Json parsed = zelvo::json::parse(file.bytes.toStdString());
    if (parsed.is_discarded() || !parsed.is_object())
        return Load::damaged;
    object = std::move(parsed);
    return Load::ok;
}

bool PreferencesStore::readable() const
{
    Json object;
    const Load loaded = load(object);
    return loaded == Load::ok || loaded == Load::absent;
}

std::optional<Json> PreferencesStore::objectForChange(bool *existed) const
{
    Json object;
    const Load loaded = load(object);
    // Only a file that loaded as an object counts as existing; an absent file and one just moved
    // aside both start from an empty object.
    if (existed)
        *existed = loaded == Load::ok;
    if (loaded == Load::unreadable) {
        qCWarning(lcPreferences) << "The preferences file cannot be read; nothing is written to it";
        storefile::noteProblem(storefile::Problem::unreadable);
        return std::nullopt;
    }
    if (loaded == Load::damaged) {
        if (!storefile::moveAside(m_filePath)) {
            qCWarning(lcPreferences) << "The damaged preferences file cannot be moved aside";
            storefile::noteProblem(storefile::Problem::unwritable);
            return std::nullopt;
        }
        qCWarning(lcPreferences) << "The damaged preferences file was moved aside";
    }
    return object;
}

bool PreferencesStore::save(const Json &object)
{
    if (storefile::writeAtomically(m_filePath, QByteArray::fromStdString(object.dump())))
        return true;
    qCWarning(lcPreferences) << "Writing the preferences failed";
    storefile::noteProblem(storefile::Problem::unwritable);
    return false;
}

std::optional<Json> PreferencesStore::value(const QString &key) const
{
    Json object;
    if (load(object) != Load::ok)
        return std::nullopt;
    const auto it = object.find(key.toStdString());
    // Other JSON types under the key, such as numbers, read as absent.
    if (it == object.end() || !(it->is_string() || it->is_boolean()))
        return std::nullopt;
    return *it;
}

bool PreferencesStore::setValue(const QString &key, const Json &value)
{
    if (!value.is_string() && !value.is_boolean())
        return false;
    auto object = objectForChange();
    if (!object)
        return false;
    (*object)[key.toStdString()] = value;
    return save(*object);
}

bool PreferencesStore::remove(const QString &key)
{
    bool existed = false;
    auto object = objectForChange(&existed);
    if (!object)
        return false;
    // No write when the key was missing from a file that loaded fine; an absent or moved-aside
    // file is still written, as an empty object.
    if (object->erase(key.toStdString()) == 0 && existed)
        return true;
    return save(*object);
}

} // namespace zelvo

namespace Utils {

bool saveToUserDefaults(const QString &key, const QVariant &value)
{
    // typeId() picks the JSON type, so a QVariant holding an int or a QByteArray is refused rather
    // than converted.
    switch (value.typeId()) {
    case QMetaType::QString:
        return zelvo::PreferencesStore::shared().setValue(key, value.toString().toStdString());
    case QMetaType::Bool:
        return zelvo::PreferencesStore::shared().setValue(key, value.toBool());
    default:
        return false;
    }
}

QVariant readFromUserDefaults(const QString &key)
{
    const auto value = zelvo::PreferencesStore::shared().value(key);
    if (!value)
        return {};
    // value() returns only strings and booleans, so anything that is not boolean is a string here.
    if (value->is_boolean())
        return value->get<bool>();
    return QString::fromStdString(value->get<std::string>());
}

} // namespace Utils
