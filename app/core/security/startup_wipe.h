#pragma once
// What the start-up check decides before it restores anything: whether the stored data is an
// older installation's (or was left by leaving the last network) and must be wiped, and whether
// the application folder takes files.

#include <QString>
#include <QVariant>

namespace zelvo::startup {

// The preference that says the wipe was done: true after it, false once the last network was left.
extern const QString encryptedFlagKey;

// Wipe when the flag is stored false, or when it says nothing (absent, another type) and the
// secure store was not written by this version. Preferences or a store that cannot be read are
// never a reason to wipe: their data may be intact.
bool olderDataToWipe();

// Stores the flag as true when it is not; false when that write failed (noted for the user).
bool markWipeDone();

// A file can be made in the folder (and is removed again); notes the failure for the user.
bool folderTakesFiles(const QString &folder);

} // namespace zelvo::startup
