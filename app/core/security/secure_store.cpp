#include "core/security/secure_store.h"

#include "core/state/app_state.h"
#include "core/security/identity_hooks.h"
#include "core/security/store_file.h"
#include "core/crypto/base58.h"
#include "core/base/user_folder.h"
#include "models/json.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSecureStore, "zelvo.securestore")

namespace zelvo {

SecureStore::SecureStore(QString filePath, std::unique_ptr<platform::DataProtection> protection)
    : m_filePath(std::move(filePath)), m_protection(std::move(protection))
{
    storefile::removeLeftoverTemporaries(m_filePath);
    storefile::removeLeftoverTemporaries(backupPath());
}

SecureStore &SecureStore::shared()
{
    static SecureStore store(zelvo::userApplicationFolder()
                                 + QStringLiteral("/secure_store.dat"),
                             platform::makeUserDataProtection());
    return store;
}

SecureStore::Load SecureStore::load(QMap<QString, QString> &entries) const
{
    entries.clear();
    const auto file = storefile::read(m_filePath);
    if (file.status == storefile::ReadStatus::absent)
        return Load::absent;
    if (file.status == storefile::ReadStatus::failed)
        return Load::damaged;
    const auto plain = m_protection->unprotect(file.bytes.toStdString());
    if (!plain)
        return Load::damaged;
    const Json object = zelvo::json::parse(*plain);
    if (object.is_discarded() || !object.is_object())
        return Load::damaged;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it->is_string())
            return Load::damaged;
        entries.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
    return Load::ok;
}

bool SecureStore::restoreFromBackup()
{
    const auto backup = storefile::read(backupPath());
    if (backup.status != storefile::ReadStatus::ok) {
        qCWarning(lcSecureStore) << "The secure store cannot be read and there is no usable backup";
        return false;
    }
    if (!storefile::writeAtomically(m_filePath, backup.bytes)) {
        qCWarning(lcSecureStore) << "Restoring the secure store from its backup failed";
        return false;
    }
    qCWarning(lcSecureStore) << "The secure store was restored from its backup";
    return true;
}

std::optional<QString> SecureStore::read(const QString &key)
{
    QMap<QString, QString> entries;
    Load loaded = load(entries);
    if (loaded == Load::damaged) {
        qCWarning(lcSecureStore) << "The secure store cannot be decoded";
        if (!restoreFromBackup())
            return std::nullopt;
        loaded = load(entries);
    }
    if (loaded != Load::ok)
        return std::nullopt;
    const auto it = entries.constFind(key);
    if (it == entries.constEnd())
        return std::nullopt;
    return *it;
}

QMap<QString, QString> SecureStore::entriesForChange(bool *exists)
{
    QMap<QString, QString> entries;
    const Load loaded = load(entries);
    if (exists)
        *exists = loaded != Load::absent;
    if (loaded != Load::damaged)
        return entries;
    if (restoreFromBackup() && load(entries) == Load::ok)
        return entries;
    // Nothing of the old file can be read any more; it is replaced.
    qCWarning(lcSecureStore) << "The unreadable secure store is replaced by a new one";
    return {};
}

bool SecureStore::save(const QMap<QString, QString> &entries)
{
    Json object = Json::object();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    const auto stored = m_protection->protect(object.dump());
    if (!stored)
        return false;
    return storefile::writeAtomically(m_filePath, QByteArray::fromStdString(*stored));
}

void SecureStore::copyToBackup()
{
    const auto file = storefile::read(m_filePath);
    if (file.status != storefile::ReadStatus::ok)
        return;
    if (!storefile::writeAtomically(backupPath(), file.bytes))
        qCWarning(lcSecureStore) << "Copying the secure store to its backup failed";
}

bool SecureStore::write(const QString &key, const QString &value)
{
    auto entries = entriesForChange();
    entries.insert(key, value);
    if (!save(entries))
        return false;
    copyToBackup();
    return true;
}

bool SecureStore::remove(const QString &key)
{
    bool exists = false;
    auto entries = entriesForChange(&exists);
    if (!exists)
        return true;
    entries.remove(key);
    if (!save(entries))
        return false;
    copyToBackup();
    return true;
}

bool SecureStore::removeAll() { return storefile::remove(m_filePath); }

bool SecureStore::removeBackup() { return storefile::remove(backupPath()); }

} // namespace zelvo

namespace Utils {

namespace {

QString storeKey(const QString &name) { return base58EncodeString(name); }

} // namespace

std::optional<QString> getFromSecureStore(const QString &name)
{
    return zelvo::SecureStore::shared().read(storeKey(name));
}

bool saveToSecureStore(const QString &name, const QString &text)
{
    if (zelvo::SecureStore::shared().write(storeKey(name), text))
        return true;
    qCWarning(lcSecureStore).noquote() << "Writing the secure-store entry" << name << "failed";
    return false;
}

bool deleteFromSecureStore(const QString &name)
{
    if (zelvo::SecureStore::shared().remove(storeKey(name)))
        return true;
    qCWarning(lcSecureStore).noquote() << "Deleting the secure-store entry" << name << "failed";
    return false;
}

void cleanAllStorageIncludingEmails()
{
    zelvo::startStoppingAllTunnels();
    auto &store = zelvo::SecureStore::shared();
    if (!store.removeAll())
        qCWarning(lcSecureStore) << "Deleting the secure store failed";
    store.removeBackup();
}

void cleanStorage()
{
    zelvo::startStoppingAllTunnels();
    for (const char *name : {"networkData", "userCurveKeys", "aesUserPassword", "aesCertsForDevicePasswordKey",
                             "userNetworkMapKey", "allChatsKey2", "deviceNamesKey", "handShakeMadeKey"})
        deleteFromSecureStore(QString::fromLatin1(name));
    for (const auto &entry : *AppState::userNetworkMap)
        deleteFromSecureStore(QStringLiteral("userNetworkKey|") + entry.first);
    AppState::resetAllFields();
    zelvo::SecureStore::shared().removeBackup();
}

} // namespace Utils
