/*
 * Decides at start-up whether stored data must be wiped, records that the wipe was done, and
 * checks that the application folder accepts files. Stores that cannot be read always lead to no
 * wipe.
 */
#include "core/security/startup_wipe.h"

#include "core/security/preferences_store.h"
#include "core/security/secure_store.h"
#include "core/security/store_file.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartupWipe, "zelvo.startup")

namespace zelvo::startup {

const QString encryptedFlagKey = QStringLiteral("isEncryptedApp3");

namespace {

std::optional<bool> storedFlag()
{
    // Only a stored boolean counts; a text such as "true" reads as no flag.
    const QVariant value = Utils::readFromUserDefaults(encryptedFlagKey);
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace

bool olderDataToWipe()
{
    // Checked before the flag, because a flag that cannot be read would look absent and fall
    // through to the version mark.
    if (!PreferencesStore::shared().readable()) {
        qCWarning(lcStartupWipe) << "The preferences cannot be read: nothing is wiped";
        return false;
    }
    SecureStore &store = SecureStore::shared();
    if (!store.readable()) {
        qCWarning(lcStartupWipe) << "The secure store cannot be read: nothing is wiped";
        return false;
    }
    if (const auto flag = storedFlag())
        return !*flag;
    return !store.writtenByThisVersion();
}

bool markWipeDone()
{
    // Nothing is decided for a store that cannot be read: the next start asks it again.
    if (!SecureStore::shared().readable())
        return false;
    if (storedFlag() == true)
        return true;
    // Read back after the write, so the flag counts as stored only when it loads as true.
    if (Utils::saveToUserDefaults(encryptedFlagKey, true) && storedFlag() == true)
        return true;
    qCWarning(lcStartupWipe) << "The start-up flag could not be stored";
    storefile::noteProblem(storefile::Problem::unwritable);
    return false;
}

bool folderTakesFiles(const QString &folder)
{
    // An empty probe file is written atomically and then removed; if either step fails, the check
    // fails.
    const QString probe = folder + QStringLiteral("/.write-check");
    if (storefile::writeAtomically(probe, QByteArray()) && storefile::remove(probe))
        return true;
    qCWarning(lcStartupWipe) << "The application folder takes no files";
    storefile::noteProblem(storefile::Problem::unwritable);
    return false;
}

} // namespace zelvo::startup
