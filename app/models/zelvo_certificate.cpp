#include "models/zelvo_certificate.h"

#include "models/json_fields.h"

#include <QByteArray>

using namespace zelvo::json;

namespace {

// Read from its stored name and written as its display text, which is not read back the same
// way: a hub admin's "Hub Admin" reads back as a device.
struct Role {
    static ZelvomeshRole read(const Json &value, const char *record, const char *key)
    {
        return ZelvomeshRole::fromNameString(kind::Text::read(value, record, key));
    }
    static Json write(ZelvomeshRole role) { return zelvo::json::write(role.toString()); }
};

using M = ZelvoCertificate;

// The counts come as numbers or as texts; absent, they keep the class's defaults.
constexpr auto kFields = fields<M>(
    "ZelvoCertificate", required("certificateID", &M::certificateID), optional("deviceID", &M::deviceID),
    required("networkID", &M::networkID), required("ownerID", &M::ownerID), required<Role>("role", &M::role),
    optional<kind::TimeText>("notBeforeAt", &M::notBeforeAt), required("expireAt", &M::expireAt),
    optional("groupIDs", &M::groupIDs), optional<kind::IntegerForm>("numberOfDevices", &M::numberOfDevices),
    optional("friendlyName", &M::friendlyName), optional<kind::IntegerForm>("devicesInUse", &M::devicesInUse));

} // namespace

ZelvoCertificatePtr ZelvoCertificate::fromJson(const Json &json) { return kFields.read(json); }

Json ZelvoCertificate::toJson() const { return kFields.write(*this); }

namespace Utils {

ZelvoCertificatePtr getZelvoCertificateFromCert(const SignedZelvoObject &cert)
{
    const auto decoded = QByteArray::fromBase64Encoding(cert.data.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ModelReadError("ZelvoCertificate: \"data\" is not base64");
    const QString text = QString::fromUtf8(*decoded);
    const Json json = zelvo::json::parse(text.toStdString());
    if (json.is_discarded())
        throw ModelReadError("ZelvoCertificate: \"data\" is not a JSON text");
    return ZelvoCertificate::fromJson(json);
}

} // namespace Utils
