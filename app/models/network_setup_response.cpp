/*
 * Reads and writes this device's membership record, and writes the network-creation request, each
 * through its own field table. NetworkSetupResponse also decodes its signed certificate on demand
 * into a cached field, logging a failed decode instead of passing it on. The request has only a
 * write path.
 */
#include "models/network_setup_response.h"

#include "models/json_fields.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNetworkSetup, "zelvo.models.networksetup")

using namespace zelvo::json;

namespace {

using M = NetworkSetupResponse;

// Only deviceID is declared required here; every other key is optional.
constexpr auto kFields = fields<M>(
    "NetworkSetupResponse", required("deviceID", &M::deviceID),
    // The server's error, of any kind, as its text form.
    optional<kind::TextForm>("error", &M::error), optional("networkID", &M::networkID),
    optional("ipDevice", &M::ipDevice), optional("ipNetwork", &M::ipNetwork), optional("msg", &M::msg),
    optional("ownerID", &M::ownerID), optional("networkMask", &M::networkMask),
    optional("networkName", &M::networkName), optional("edPubKey", &M::edPubKey),
    optional("wgPubKey", &M::wgPubKey), optional("dnsName", &M::dnsName), optional("port", &M::port),
    optional("wgConfig", &M::wgConfig), optional("cert", &M::cert), optional("admins", &M::admins));

using Q = NetworkSetupRequest;

// All four request keys are required, and this table is used only by NetworkSetupRequest::toJson.
constexpr auto kRequestFields = fields<Q>("NetworkSetupRequest", required("deviceID", &Q::deviceID),
                                          required("edPubKey", &Q::edPubKey),
                                          required("wgPubKey", &Q::wgPubKey),
                                          required("networkName", &Q::networkName));

} // namespace

NetworkSetupResponsePtr NetworkSetupResponse::fromJson(const Json &json) { return kFields.read(json); }

Json NetworkSetupResponse::toJson() const { return kFields.write(*this); }

ZelvoCertificatePtr NetworkSetupResponse::zelvoCertificate() const
{
    // Decoding runs only while the cache is empty and a cert is present. A failed decode leaves
    // the cache null, so the next call tries again; a record without cert returns null without
    // trying.
    if (!m_zelvoCertificate && cert) {
        try {
            m_zelvoCertificate = Utils::getZelvoCertificateFromCert(*cert);
        } catch (const std::exception &e) {
            // Errors derived from std::exception are logged with the device id and the result
            // stays null, so a certificate that does not decode does not fail the caller.
            qCWarning(lcNetworkSetup) << "Certificate of device" << deviceID
                                      << "does not decode:" << e.what();
        }
    }
    return m_zelvoCertificate;
}

Json NetworkSetupRequest::toJson() const { return kRequestFields.write(*this); }
