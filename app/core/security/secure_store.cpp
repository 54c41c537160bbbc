/*
 * Keeps secrets as texts under string keys in one protected file, with a byte-for-byte copy as its
 * backup. load() reads one file, unprotects it and sorts it into ok, empty, absent, unreadable or
 * damaged. current() weighs the file against the backup, restores the backup over a file that is
 * not ok, and decides whether writes are allowed. write() and remove() go through save(), which
 * adds the version mark, protects and writes atomically; copyToBackup() then copies the new bytes.
 * The Utils wrappers key entries by the base58 of their name.
 */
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
    // The file and its backup may each have temporaries left by a killed write; both are cleared
    // before the first read.
    storefile::removeLeftoverTemporaries(m_filePath);
    storefile::removeLeftoverTemporaries(backupPath());
}

SecureStore &SecureStore::shared()
{
    // Created on the first call, with the platform's user-data protection.
    static SecureStore store(zelvo::userApplicationFolder()
                                 + QStringLiteral("/secure_store.dat"),
                             platform::makeUserDataProtection());
    return store;
}

const QString SecureStore::versionMarkKey = QStringLiteral("#store");

namespace {

// The version of the store's file format that the mark names.
const QString kVersionMark = QStringLiteral("3");

} // namespace

SecureStore::Loaded SecureStore::load(const QString &path) const
{
    Loaded loaded;
    auto file = storefile::read(path);
    switch (file.status) {
    case storefile::ReadStatus::absent:
        loaded.state = Load::absent;
        return loaded;
    case storefile::ReadStatus::unreadable:
        loaded.state = Load::unreadable;
        return loaded;
    case storefile::ReadStatus::notAFile:
        loaded.state = Load::damaged;
        return loaded;
    case storefile::ReadStatus::ok:
        break;
    }
    // Set before decoding, so every failure from here on returns damaged while keeping the raw
    // bytes, which current() copies over the file when this is the backup.
    loaded.state = Load::damaged;
    loaded.bytes = std::move(file.bytes);
    const auto plain = m_protection->unprotect(loaded.bytes.toStdString());
    if (!plain)
        return loaded;
    const Json object = zelvo::json::parse(*plain);
    if (object.is_discarded() || !object.is_object())
        return loaded;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not a text makes the whole file damaged, not just that entry.
        if (!it->is_string()) {
            loaded.entries.clear();
            return loaded;
        }
        loaded.entries.insert(QString::fromStdString(it.key()), QString::fromStdString(it->get<std::string>()));
    }
    // A valid object with no entries, such as {}, is empty: it exists, but a good backup is still
    // preferred over it.
    loaded.state = loaded.entries.isEmpty() ? Load::empty : Load::ok;
    return loaded;
}

SecureStore::Current SecureStore::current()
{
    // The cases, in order: a good file wins; an unreadable file or backup blocks writes; a damaged
    // file that cannot be moved aside blocks writes; a good backup is written back over the file;
    // otherwise the store starts empty.
    Loaded file = load(m_filePath);
    if (file.state == Load::ok)
        return {std::move(file.entries), true, true};
    const Loaded backup = load(backupPath());
    if (file.state == Load::unreadable || backup.state == Load::unreadable) {
        // Its bytes may be whole: nothing is written over it, and the user is told.
        qCWarning(lcSecureStore) << "The secure store cannot be read; nothing is written to it";
        storefile::noteProblem(storefile::Problem::unreadable);
        // The backup's entries are served only when the file itself is unreadable and the backup
        // is good; otherwise the file's entries are served, which are empty on every path that
        // reaches here.
        return {file.state == Load::unreadable && backup.state == Load::ok ? backup.entries : file.entries, false,
                true};
    }
    if (file.state == Load::damaged && !storefile::moveAside(m_filePath)) {
        qCWarning(lcSecureStore) << "The damaged secure store cannot be moved aside; nothing is written to it";
        storefile::noteProblem(storefile::Problem::unwritable);
        // Entries are served from the backup while writing stays blocked; they are empty when the
        // backup is not good.
        return {backup.entries, false, true};
    }
    if (file.state == Load::damaged)
        qCWarning(lcSecureStore) << "The damaged secure store was moved aside";
    if (backup.state == Load::ok) {
        if (storefile::writeAtomically(m_filePath, backup.bytes)) {
            qCWarning(lcSecureStore) << "The secure store was restored from its backup";
        } else {
            qCWarning(lcSecureStore) << "Restoring the secure store from its backup failed";
            storefile::noteProblem(storefile::Problem::unwritable);
        }
        // Served as writable even when the restore failed, since the next write replaces the file
        // anyway.
        return {backup.entries, true, true};
    }
    if (backup.state == Load::damaged && storefile::moveAside(backupPath()))
        qCWarning(lcSecureStore) << "The damaged backup of the secure store was moved aside";
    // exists stays false for an absent or moved-aside file with no good backup, which lets
    // remove() succeed without creating a file.
    return {file.state == Load::empty ? file.entries : QMap<QString, QString>(), true, file.state == Load::empty};
}

std::optional<QString> SecureStore::read(const QString &key)
{
    // Nothing is cached: each read loads and unprotects the file again, and may restore the
    // backup.
    const Current store = current();
    const auto it = store.entries.constFind(key);
    if (it == store.entries.constEnd())
        return std::nullopt;
    return *it;
}

bool SecureStore::readable()
{
    // Only the unreadable status blocks writes; a damaged file or a link counts as readable,
    // because it can be moved aside.
    return storefile::read(m_filePath).status != storefile::ReadStatus::unreadable
        && storefile::read(backupPath()).status != storefile::ReadStatus::unreadable;
}

bool SecureStore::writtenByThisVersion() { return current().entries.value(versionMarkKey) == kVersionMark; }

bool SecureStore::save(QMap<QString, QString> entries)
{
    // Added on every write, so an older store gains the mark the first time anything is written to
    // it.
    entries.insert(versionMarkKey, kVersionMark);
    Json object = Json::object();
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        object[it.key().toStdString()] = it.value().toStdString();
    // A failed protect and a failed write both end in the unwritable note.
    const auto stored = m_protection->protect(object.dump());
    if (stored && storefile::writeAtomically(m_filePath, QByteArray::fromStdString(*stored)))
        return true;
    storefile::noteProblem(storefile::Problem::unwritable);
    return false;
}

void SecureStore::copyToBackup()
{
    // Copies the bytes just written rather than encoding them again; a failed copy is only logged,
    // and the write still counts as done.
    const auto file = storefile::read(m_filePath);
    if (file.status != storefile::ReadStatus::ok)
        return;
    if (!storefile::writeAtomically(backupPath(), file.bytes))
        qCWarning(lcSecureStore) << "Copying the secure store to its backup failed";
}

bool SecureStore::write(const QString &key, const QString &value)
{
    Current store = current();
    if (!store.writable)
        return false;
    store.entries.insert(key, value);
    if (!save(std::move(store.entries)))
        return false;
    // The backup is taken only after the file was written, so a crash between the two steps leaves
    // the previous copy as the backup.
    copyToBackup();
    return true;
}

bool SecureStore::remove(const QString &key)
{
    Current store = current();
    if (!store.writable)
        return false;
    // There is nothing on disk to remove from; returning here avoids writing a file that holds
    // only the version mark.
    if (!store.exists)
        return true;
    store.entries.remove(key);
    if (!save(std::move(store.entries)))
        return false;
    copyToBackup();
    return true;
}

// A file that cannot be read may be the only copy of the account: it is never deleted either.
bool SecureStore::removeAll() { return readable() && storefile::remove(m_filePath); }

bool SecureStore::removeBackup() { return readable() && storefile::remove(backupPath()); }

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
    // removeBackup() also checks readable(), so when removeAll() was refused the backup is kept as
    // well.
    store.removeBackup();
}

void cleanStorage()
{
    zelvo::startStoppingAllTunnels();
    for (const char *name : {"networkData", "userCurveKeys", "aesUserPassword", "aesCertsForDevicePasswordKey",
                             "userNetworkMapKey", "allChatsKey2", "deviceNamesKey", "handShakeMadeKey"})
        deleteFromSecureStore(QString::fromLatin1(name));
    // The per-network keys are read from AppState::userNetworkMap, so they are deleted before
    // resetAllFields() runs.
    for (const auto &entry : *AppState::userNetworkMap)
        deleteFromSecureStore(QStringLiteral("userNetworkKey|") + entry.first);
    AppState::resetAllFields();
    // This runs last, so the backup copies left by each delete above are removed too.
    zelvo::SecureStore::shared().removeBackup();
}

} // namespace Utils
