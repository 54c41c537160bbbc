#pragma once
// The secure store: one per-user file holding a JSON object of texts, protected by the
// platform (the user's data-protection API on Windows, owner-only modes elsewhere), with a
// byte-for-byte backup copy beside it (the file's path followed by ".bkp"). The backup stands in
// whenever the file is not a readable store (absent, empty, damaged, a link, a folder); what is
// damaged is moved aside, never destroyed, and while either file cannot be read at all (its mode,
// a read error) neither is written. Every file this version writes carries a mark, so that the
// start-up can tell its own store from an older version's.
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

    // The entry under `key` (keys are stored as given), from the backup when the file is not a
    // readable store (the backup then replaces it); absent when neither holds it.
    std::optional<QString> read(const QString &key);
    // Writes the whole file with the entry set, then copies it to the backup. False, with nothing
    // written, while the file or its backup cannot be read.
    bool write(const QString &key, const QString &value);
    // Deletes the entry (true also when there was none), then copies the file to the backup.
    bool remove(const QString &key);
    // False while the file or its backup cannot be read: the store then takes no writes.
    bool readable();
    // The store holds entries, and this version wrote them.
    bool writtenByThisVersion();
    // Deletes every entry at once, without a backup copy. Both refuse while the file or its
    // backup cannot be read.
    bool removeAll();
    // Deletes the backup file; true also when there was none.
    bool removeBackup();

    // The entry that marks a file written by this version; no base58 key can take its name.
    static const QString versionMarkKey;

private:
    enum class Load { ok, empty, absent, unreadable, damaged };
    struct Loaded {
        Load state = Load::absent;
        QByteArray bytes;
        QMap<QString, QString> entries;
    };
    struct Current {
        QMap<QString, QString> entries;
        bool writable = true;
        bool exists = false;
    };
    Loaded load(const QString &path) const;
    // The store as it stands: the file's entries, else the backup's (restored over the file).
    Current current();
    bool save(QMap<QString, QString> entries);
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
