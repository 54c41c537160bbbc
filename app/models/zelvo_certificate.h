#pragma once
// The content of a network certificate, and an enrolment (Trenvik) key.

#include "models/enums.h"
#include "models/json.h"
#include "models/ordered_map.h"
#include "models/signed_zelvo_object.h"

#include <QString>

#include <memory>
#include <optional>

class ZelvoCertificate {
public:
    QString certificateID;
    std::optional<QString> deviceID;
    QString networkID;
    QString ownerID;
    ZelvomeshRole role = ZelvomeshRole::device;
    // Milliseconds since 1970 (UTC) as decimal text; "null" when absent.
    QString notBeforeAt = QStringLiteral("null");
    QString expireAt;
    QString friendlyName;
    OrderedMap<bool> groupIDs;
    qint64 numberOfDevices = 1;
    qint64 devicesInUse = 0;

    static std::shared_ptr<ZelvoCertificate> fromJson(const Json &json);
    // "role" as its display text; "notBeforeAt" as an integer (null when its text is not one).
    Json toJson() const;
};

using ZelvoCertificatePtr = std::shared_ptr<ZelvoCertificate>;

namespace Utils {
// The certificate carried in a signed object's "data" (base64 of its JSON text). The signature
// is not checked here. Throws ModelReadError when "data" does not hold a certificate.
ZelvoCertificatePtr getZelvoCertificateFromCert(const SignedZelvoObject &cert);
} // namespace Utils
