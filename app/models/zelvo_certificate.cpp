#include "models/zelvo_certificate.h"

#include "models/json_fields.h"

#include <QByteArray>

using namespace zelvo::json;

ZelvoCertificatePtr ZelvoCertificate::fromJson(const Json &json)
{
    static constexpr const char *R = "ZelvoCertificate";
    requireObject(json, R);
    auto m = std::make_shared<ZelvoCertificate>();
    m->certificateID = requireText(json, "certificateID", R);
    m->deviceID = optionalText(json, "deviceID", R);
    m->networkID = requireText(json, "networkID", R);
    m->ownerID = requireText(json, "ownerID", R);
    m->role = ZelvomeshRole::fromNameString(requireText(json, "role", R));
    m->notBeforeAt = optionalTextForm(json, "notBeforeAt").value_or(QStringLiteral("null"));
    m->expireAt = requireText(json, "expireAt", R);
    m->friendlyName = textOr(json, "friendlyName", R, QString());
    m->groupIDs = optionalBoolMap(json, "groupIDs", R).value_or(OrderedMap<bool>());
    m->numberOfDevices = optionalIntegerForm(json, "numberOfDevices", R).value_or(1);
    m->devicesInUse = optionalIntegerForm(json, "devicesInUse", R).value_or(0);
    return m;
}

Json ZelvoCertificate::toJson() const
{
    Json j = Json::object();
    j["certificateID"] = write(certificateID);
    j["deviceID"] = write(deviceID);
    j["networkID"] = write(networkID);
    j["ownerID"] = write(ownerID);
    j["role"] = write(role.toString());
    j["notBeforeAt"] = integerOrNull(notBeforeAt);
    j["expireAt"] = write(expireAt);
    j["groupIDs"] = write(groupIDs);
    j["numberOfDevices"] = numberOfDevices;
    j["friendlyName"] = write(friendlyName);
    j["devicesInUse"] = devicesInUse;
    return j;
}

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
