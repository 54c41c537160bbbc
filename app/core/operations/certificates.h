#pragma once
// A new enrolment (Trenvik) key of the current network, made on this device before it is saved.

#include "models/ordered_map.h"
#include "models/zelvo_certificate.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace Utils {

// A key valid until `expireAt` (milliseconds since 1970) for `numberOfDevices` devices that join
// the hubs of `groupIDs`; null when this device has no id, there is no current network or user
// id, the expiry is less than a minute ahead, or the user is neither owner nor admin. Nothing is
// sent.
QCoro::Task<ZelvoCertificatePtr> generateZelvoCertificate(qint64 expireAt, QString friendlyName,
                                                          OrderedMap<bool> groupIDs, qint64 numberOfDevices);

} // namespace Utils
