#pragma once
// The secure store: one per-user file holding a JSON object of texts, protected by the
// platform (the user's data-protection API on Windows, owner-only modes elsewhere), with a
// byte-for-byte backup copy beside it (the file's path followed by ".bkp") that a damaged file
// is restored from.
//
// Store operations here and in the other stores are synchronous: the files are small and local.

#include "core/security/data_protection.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace zelvo {

class SecureStore {
public:
    SecureStore(QString filePath, std::unique_ptr<platform::DataProtection> protection);

    // The process's store: "secure_store.dat" in the per-user application-data folder.
    static SecureStore &shared();

    QString filePath() const { return m_filePath; }
    // Replaces the platform's protection (tests put in one that fails or transforms).
    void setProtection(std::unique_ptr<platform::DataProtection> protection) { m_protection = std::move(protection); }
    QString backupPath() const { return m_filePath + QStringLiteral(".bkp"); }

    // The entry under `key` (keys are stored as given). A file that cannot be read or decoded
    // is replaced by the backup, when there is one, and read again; otherwise the entry is absent.
    std::optional<QString> read(const QString &key);
    // Writes the whole file with the entry set, then copies it to the backup.
    bool write(const QString &key, const QString &value);
    // Deletes the entry (true also when there was none), then copies the file to the backup.
    bool remove(const QString &key);
    // Deletes every entry at once, without a backup copy.
    bool removeAll();
    // Deletes the backup file; true also when there was none.
    bool removeBackup();

private:
    enum class Load { ok, absent, damaged };
    Load load(QMap<QString, QString> &entries) const;
    // The entries to change: the file's, the backup's after a restore, or none when both fail.
    QMap<QString, QString> entriesForChange(bool *exists = nullptr);
    bool restoreFromBackup();
    bool save(const QMap<QString, QString> &entries);
    void copyToBackup();

    QString m_filePath;
    std::unique_ptr<platform::DataProtection> m_protection;
};

} // namespace zelvo

namespace Utils {

// Entries under the base58 of their name's UTF-8 bytes.
std::optional<QString> getFromSecureStore(const QString &name);
// True after the value was written (the backup copy is taken after it); false, and logged, when
// the write failed.
bool saveToSecureStore(const QString &name, const QString &text);
// False when the delete failed.
bool deleteFromSecureStore(const QString &name);

// Stops every tunnel without waiting, deletes every entry at once and then the backup file.
void cleanAllStorageIncludingEmails();
// Stops every tunnel without waiting, deletes the device's keys, networks, nicknames and
// handshake flag one by one (each with its backup copy), empties the process-wide state and
// deletes the backup file. Keeps the account, the device id, the certificates and the full name.
void cleanStorage();

} // namespace Utils
