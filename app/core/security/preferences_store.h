#pragma once
// The preferences store: the user's choices as texts and booleans under plain keys, in one JSON
// file ("preferences.json" in the per-user application-data folder). A damaged file is moved
// aside by the next write, never destroyed; one that cannot be read at all is not written.

#include "models/json.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace zelvo {

class PreferencesStore {
public:
    explicit PreferencesStore(QString filePath);

    static PreferencesStore &shared();

    QString filePath() const { return m_filePath; }

    // The stored text or boolean; absent when there is none or the file cannot be read.
    std::optional<Json> value(const QString &key) const;
    // Only texts and booleans are stored.
    bool setValue(const QString &key, const Json &value);
    // True also when there was no such entry.
    bool remove(const QString &key);
    // False when the file exists but cannot be read as preferences: an absent value then says
    // nothing about what was stored.
    bool readable() const;

private:
    enum class Load { ok, absent, unreadable, damaged };
    Load load(Json &object) const;
    bool save(const Json &object);
    // The stored object, a new one when there is none or the damaged file was moved aside, or
    // nothing when the file cannot be read or moved.
    std::optional<Json> objectForChange(bool *existed = nullptr) const;

    QString m_filePath;
};

} // namespace zelvo

namespace Utils {

// A QString is stored as text, a bool as boolean; any other value is refused (false).
bool saveToUserDefaults(const QString &key, const QVariant &value);
// The stored QString or bool; an invalid QVariant when there is none or on failure.
QVariant readFromUserDefaults(const QString &key);

} // namespace Utils
