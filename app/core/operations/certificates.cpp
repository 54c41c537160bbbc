/*
 * Builds an enrolment certificate entirely on this device, with no remote call. Each check below
 * can end in null, in this order: the device record must load and give an id, there must be a
 * current network and user id, the expiry must be at least a minute ahead, and the user must be an
 * admin. Only then are the fields filled from AppState.
 */
#include "core/operations/certificates.h"

#include "core/state/app_state.h"
#include "core/security/identity.h"
#include "core/state/user_role.h"
#include "core/network/api_caller_operations_support.h"
#include "core/crypto/crypto_utils.h"
#include "core/base/scheduler.h"
#include "models/device.h"

QCoro::Task<ZelvoCertificatePtr> Utils::generateZelvoCertificate(qint64 expireAt, QString friendlyName,
                                                                 OrderedMap<bool> groupIDs, qint64 numberOfDevices)
{
    QString deviceID;
    try {
        // The awaited record itself is unused. A failure to load it is logged and gives null.
        co_await Device::loadThisDeviceAsync();
        deviceID = Utils::getDeviceID();
    } catch (const std::exception &e) {
        qCDebug(lcOperations) << "enrolment key: no device record:" << e.what();
        co_return ZelvoCertificatePtr();
    }
    if (deviceID.isEmpty())
        co_return ZelvoCertificatePtr();
    const auto networkID = AppState::currentNetworkID();
    if (!networkID || !zelvo::operations::has(AppState::userID))
        co_return ZelvoCertificatePtr();
    const qint64 now = zelvo::nowMsSinceEpoch();
    // Example: with now at 1,000,000 ms, the expiry must be at least 1,060,000. A value of
    // 1,059,999 gives null.
    if (expireAt < now + 60000)
        co_return ZelvoCertificatePtr();
    if (!Utils::isNetworkAdmin())
        co_return ZelvoCertificatePtr();

    auto cert = std::make_shared<ZelvoCertificate>();
    cert->certificateID = QStringLiteral("cert_") + Utils::generateSecureRandomString();
    cert->deviceID = deviceID;
    cert->networkID = *networkID;
    cert->ownerID = *AppState::userID;
    cert->friendlyName = friendlyName;
    cert->groupIDs = groupIDs;
    cert->numberOfDevices = numberOfDevices;
    // The role copied is the one AppState holds now. It is not re-checked with the backend.
    cert->role = AppState::userRole;
    // Both times are stored as the decimal text of milliseconds since the epoch.
    cert->notBeforeAt = QString::number(now);
    cert->expireAt = QString::number(expireAt);
    // A new key starts with no devices enrolled.
    cert->devicesInUse = 0;
    co_return cert;
}
