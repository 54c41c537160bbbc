#pragma once
// WireGuard's configuration text of a WgConfigModel (WgConfigModel::toWgConfig), and the checks
// that keep values from the backend from changing the text's lines.

#include "models/wg_config_model.h"

#include <QString>

#include <optional>

namespace zelvo::wgtext {

// Why the configuration cannot be written as text (no interface, or a written value holding a
// line break or another control character); nothing when it can.
std::optional<QString> refusal(const WgConfigModel &config);

// Whether the text holds a line break or another control character.
bool hasControlCharacter(const QString &text);

// The endpoint as the text writes it: an IPv6 address before its port goes in brackets
// ("[fd00::1]:51820"); anything else stays as it is.
QString endpointText(const QString &endpoint);

// An endpoint from an address and a port, with an IPv6 address in brackets.
QString joinEndpoint(const QString &host, const QString &port);

} // namespace zelvo::wgtext
