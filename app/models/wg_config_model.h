#pragma once
// A WireGuard configuration as a record: one interface and its peers. "allowedIPs" and "dns"
// hold comma-separated lists in one text.

#include "models/json.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class WgInterfaceModel {
public:
    std::optional<QString> privateKey;
    QString address;
    qint64 listenPort = 0;
    std::optional<QString> dns;

    static std::shared_ptr<WgInterfaceModel> fromJson(const Json &json);
    // The same from a parsed document (json_dom.h).
    static std::shared_ptr<WgInterfaceModel> fromDom(const simdjson::dom::element &json);
    Json toJson() const;
};

class WgPeerModel {
public:
    QString publicKey;
    std::optional<QString> endpoint;
    QString allowedIPs;
    std::optional<QString> preSharedKey;

    static std::shared_ptr<WgPeerModel> fromJson(const Json &json);
    static std::shared_ptr<WgPeerModel> fromDom(const simdjson::dom::element &json);
    Json toJson() const;
};

using WgInterfaceModelPtr = std::shared_ptr<WgInterfaceModel>;
using WgPeerModelPtr = std::shared_ptr<WgPeerModel>;

class WgConfigModel {
public:
    WgInterfaceModelPtr interface;
    QList<WgPeerModelPtr> peers;

    static std::shared_ptr<WgConfigModel> fromJson(const Json &json);
    static std::shared_ptr<WgConfigModel> fromDom(const simdjson::dom::element &json);
    Json toJson() const;

    // The configuration as WireGuard's text (written by the tunnels library); the empty text
    // when there is no interface or a value could change the text's lines.
    QString toWgConfig() const;
};

using WgConfigModelPtr = std::shared_ptr<WgConfigModel>;
