#include "models/network_setup_response.h"

#include "models/json_fields.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetworkSetup, "zelvo.models.networksetup")

using namespace zelvo::json;

NetworkSetupResponsePtr NetworkSetupResponse::fromJson(const Json &json)
{
    static constexpr const char *R = "NetworkSetupResponse";
    requireObject(json, R);
    auto m = std::make_shared<NetworkSetupResponse>();
    m->deviceID = requireText(json, "deviceID", R);
    m->error = optionalTextForm(json, "error");
    m->networkID = optionalText(json, "networkID", R);
    m->ipDevice = optionalText(json, "ipDevice", R);
    m->ipNetwork = optionalText(json, "ipNetwork", R);
    m->msg = optionalText(json, "msg", R);
    m->ownerID = optionalText(json, "ownerID", R);
    m->networkMask = optionalText(json, "networkMask", R);
    m->networkName = optionalText(json, "networkName", R);
    m->edPubKey = optionalText(json, "edPubKey", R);
    m->wgPubKey = optionalText(json, "wgPubKey", R);
    m->dnsName = optionalText(json, "dnsName", R);
    m->port = optionalText(json, "port", R);
    m->wgConfig = optionalRecord<WgConfigModel>(json, "wgConfig", R);
    m->cert = optionalRecord<SignedZelvoObject>(json, "cert", R);
    m->admins = optionalBoolMap(json, "admins", R);
    return m;
}

Json NetworkSetupResponse::toJson() const
{
    Json j = Json::object();
    j["deviceID"] = write(deviceID);
    j["error"] = write(error);
    j["networkID"] = write(networkID);
    j["ipDevice"] = write(ipDevice);
    j["ipNetwork"] = write(ipNetwork);
    j["msg"] = write(msg);
    j["ownerID"] = write(ownerID);
    j["networkMask"] = write(networkMask);
    j["networkName"] = write(networkName);
    j["edPubKey"] = write(edPubKey);
    j["wgPubKey"] = write(wgPubKey);
    j["dnsName"] = write(dnsName);
    j["port"] = write(port);
    j["wgConfig"] = writeRecord(wgConfig);
    j["cert"] = writeRecord(cert);
    j["admins"] = write(admins);
    return j;
}

ZelvoCertificatePtr NetworkSetupResponse::zelvoCertificate() const
{
    if (!m_zelvoCertificate && cert) {
        try {
            m_zelvoCertificate = Utils::getZelvoCertificateFromCert(*cert);
        } catch (const std::exception &e) {
            qCWarning(lcNetworkSetup) << "Certificate of device" << deviceID
                                      << "does not decode:" << e.what();
        }
    }
    return m_zelvoCertificate;
}

Json NetworkSetupRequest::toJson() const
{
    Json j = Json::object();
    j["deviceID"] = write(deviceID);
    j["edPubKey"] = write(edPubKey);
    j["wgPubKey"] = write(wgPubKey);
    j["networkName"] = write(networkName);
    return j;
}
