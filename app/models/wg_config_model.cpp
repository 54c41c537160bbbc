/*
 * Maps the three WireGuard records to and from JSON. Each class has one field table, which its
 * fromJson, fromDom and toJson share. The tables differ only in which keys are required: an
 * interface needs address and listenPort, and a peer needs publicKey and allowedIPs. privateKey,
 * dns, endpoint and preSharedKey may be absent.
 */
#include "models/wg_config_model.h"

#include "models/json_dom.h"

using namespace zelvo::json;

namespace {

using I = WgInterfaceModel;

constexpr auto kInterface = fields<I>("WgInterfaceModel", optional("privateKey", &I::privateKey),
                                      required("address", &I::address), required("listenPort", &I::listenPort),
                                      optional("dns", &I::dns));

using P = WgPeerModel;

constexpr auto kPeer = fields<P>("WgPeerModel", required("publicKey", &P::publicKey),
                                 optional("endpoint", &P::endpoint), required("allowedIPs", &P::allowedIPs),
                                 optional("preSharedKey", &P::preSharedKey));

// A configuration needs both its interface and its peers key; when either is missing, the whole
// configuration fails to read.
constexpr auto kConfig = fields<WgConfigModel>("WgConfigModel", required("interface", &WgConfigModel::interface),
                                               required("peers", &WgConfigModel::peers));

} // namespace

WgInterfaceModelPtr WgInterfaceModel::fromJson(const Json &json) { return kInterface.read(json); }

// Uses the same table as fromJson, applied to an already parsed document through readDom, so both
// paths expect the same keys.
WgInterfaceModelPtr WgInterfaceModel::fromDom(const simdjson::dom::element &json) { return readDom(kInterface, json); }

Json WgInterfaceModel::toJson() const { return kInterface.write(*this); }

WgPeerModelPtr WgPeerModel::fromJson(const Json &json) { return kPeer.read(json); }

WgPeerModelPtr WgPeerModel::fromDom(const simdjson::dom::element &json) { return readDom(kPeer, json); }

Json WgPeerModel::toJson() const { return kPeer.write(*this); }

WgConfigModelPtr WgConfigModel::fromJson(const Json &json) { return kConfig.read(json); }

WgConfigModelPtr WgConfigModel::fromDom(const simdjson::dom::element &json) { return readDom(kConfig, json); }

Json WgConfigModel::toJson() const { return kConfig.write(*this); }
