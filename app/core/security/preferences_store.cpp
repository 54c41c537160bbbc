#include "core/security/preferences_store.h"

#include "core/security/store_file.h"
#include "core/base/user_folder.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPreferences, "zelvo.preferences")

namespace zelvo {

PreferencesStore::PreferencesStore(QString filePath) : m_filePath(std::move(filePath))
{
    storefile::removeLeftoverTemporaries(m_filePath);
}

PreferencesStore &PreferencesStore::shared()
{
    static PreferencesStore store(zelvo::userApplicationFolder()
                                  + QStringLiteral("/preferences.json"));
    return store;
}

std::optional<Json> PreferencesStore::load() const
{
    return storefile::readJsonObject(m_filePath);
}

bool PreferencesStore::readable() const
{
    return !QFileInfo::exists(m_filePath) || load().has_value();
}

Json PreferencesStore::objectForChange(bool *readable) const
{
    auto object = load();
    if (readable)
        *readable = object.has_value();
    if (object)
        return *object;
    qCWarning(lcPreferences) << "The unreadable preferences file is replaced by a new one";
    return Json::object();
}

bool PreferencesStore::save(const Json &object)
{
    if (storefile::writeAtomically(m_filePath, QByteArray::fromStdString(object.dump())))
        return true;
    qCWarning(lcPreferences) << "Writing the preferences failed";
    return false;
}

std::optional<Json> PreferencesStore::value(const QString &key) const
{
    const auto object = load();
    if (!object)
        return std::nullopt;
    const auto it = object->find(key.toStdString());
    if (it == object->end() || !(it->is_string() || it->is_boolean()))
        return std::nullopt;
    return *it;
}

bool PreferencesStore::setValue(const QString &key, const Json &value)
{
    if (!value.is_string() && !value.is_boolean())
        return false;
    Json object = objectForChange();
    object[key.toStdString()] = value;
    return save(object);
}

bool PreferencesStore::remove(const QString &key)
{
    bool readable = false;
    Json object = objectForChange(&readable);
    if (object.erase(key.toStdString()) == 0 && readable)
        return true;
    return save(object);
}

} // namespace zelvo

namespace Utils {

bool saveToUserDefaults(const QString &key, const QVariant &value)
{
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
    if (value->is_boolean())
        return value->get<bool>();
    return QString::fromStdString(value->get<std::string>());
}

} // namespace Utils
