#pragma once
// The profile: this installation's whole identity (account, key pair, device AES password,
// device id, current network and network map) sealed under a password the user chooses, to
// move it to another installation. The format is fixed: profiles of other installations open.
//
// Outer form {"password", "payload"}: "password" is the inner password AES-encrypted under the
// transfer key (the first 32 characters of the hexadecimal SHA-256 of the user's password);
// "payload" the JSON text of the inner map AES-encrypted under the inner password.

#include "models/curve_key_model.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace Utils {

// The inner map's values after opening.
struct OpenedProfile {
    QString userEmail;
    QString userPassword;
    CurveKeyModelPtr curveKeys;
    QString deviceAESPass;
    std::optional<QString> deviceID;
    std::optional<QString> networkB64;
    std::optional<QString> userNetworkDataB64;
};

// The profile as JSON text; null after a "Failed:" step, each step written to the file log.
// Failures of the secure store or of the file log reach the caller.
QCoro::Task<std::optional<QString>> generateEncryptedProfileWithPassword(QString transferPassword);

// Null for a wrong password, a text that is not a profile, or a damaged one.
std::optional<OpenedProfile> decryptEncryptedProfileWithPassword(const QString &profileText,
                                                                 const QString &transferPassword);

// False, with nothing changed, when the profile does not open. An opened profile that lacks a
// value or holds one that cannot be used throws std::runtime_error, also before anything is
// written. Otherwise the stores and the process-wide state take the profile's identity, the
// account logs in again, and the import completes 4 s later with true.
QCoro::Task<bool> importUserProfile(QString profileText, QString transferPassword);

} // namespace Utils
